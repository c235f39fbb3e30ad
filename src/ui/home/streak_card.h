#pragma once

// The home page's streak card: the flame beating while a streak runs, the days of the streak, the
// streak freezes held and the forecast of the next days; pressed, it opens the regularity
// calendar.

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;
class QWidget;

namespace korvane {

class HomePage;
class HoverFrame;
class Theme;

class StreakCard {
 public:
  explicit StreakCard(HomePage& page);

  void build_streak(const Theme& th, QHBoxLayout* head);
  // The streak, the freezes and the forecast of the page's refresh.
  void show(int streak, int gels, const QString& forecast_line);

  QLabel* flame = nullptr;
  QLabel* streak_text = nullptr;
  QLabel* gel_text = nullptr;
  QLabel* forecast = nullptr;

  // The card itself, and the flame's beat while it runs (none at rest).
  const QWidget* card() const;
  const QVariantAnimation* flame_beat() const;

 private:
  friend class HomePage;
  friend class ExamCard;
  friend class TodayList;
  friend class ContinueCard;

  void _animate_flame(bool on);
  void _stop_flame();
  QPointer<QVariantAnimation> _flame_anim;
  HoverFrame* _streak = nullptr;

  HomePage& page;
};

}  // namespace korvane

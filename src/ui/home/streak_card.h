#pragma once

// The home page's streak card: the flame beating while a streak runs, the days of the streak, the
// streak freezes held and the forecast of the next days; pressed, it opens the regularity
// calendar.

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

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
  void _animate_flame(bool on);
  void _stop_flame();

  QPointer<QVariantAnimation> _flame_anim;
  QLabel* flame = nullptr;
  QLabel* streak_text = nullptr;
  QLabel* gel_text = nullptr;
  QLabel* forecast = nullptr;
  HoverFrame* _streak = nullptr;

 private:
  HomePage& page;
};

}  // namespace korvane

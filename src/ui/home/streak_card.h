#pragma once

// The home page's streak card: the flame beating while a streak runs, the days of the streak, the
// streak freezes held and the forecast of the next days; pressed, it opens the regularity
// calendar.

#include <QPointer>

#include "core/test_seam.h"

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

  QLabel* flame = nullptr;
  QLabel* streak_text = nullptr;
  QLabel* gel_text = nullptr;
  QLabel* forecast = nullptr;

 private:
  friend struct TestSeam<StreakCard>;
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

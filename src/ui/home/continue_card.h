#pragma once

// The home page's card of the module in progress: its name, the button choosing another one, and
// the review, the free exploration and the multiple-choice practice of that module.

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

class HomePage;
class Theme;

class ContinueCard {
 public:
  explicit ContinueCard(HomePage& page);

  void build(const Theme& th, QVBoxLayout* body);

  QLabel* mod_name = nullptr;
  QPushButton* mod_btn = nullptr;
  QPushButton* btn_srs = nullptr;
  QWidget* cont_card = nullptr;

 private:
  friend class HomePage;
  friend class StreakCard;
  friend class ExamCard;
  friend class TodayList;

  void _show_module();
  void _pick_module();
  // The menu _pick_module shows, built but not run (the caller owns it).
  QMenu* _module_menu();

  HomePage& page;
};

}  // namespace korvane

#pragma once

// The dashboard's header: the path and the title of the current module (pressed, they open the
// module switcher), the line of figures, the badges and the action buttons, on one row beside the
// title when the page is wide enough, below it otherwise.

#include <functional>
#include <string>

#include "core/dashboard/browse.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace korvane {

class Dashboard;
class FlowRow;

class DashboardHeader {
 public:
  explicit DashboardHeader(Dashboard& page);

  // The title block, then, once the drawer's buttons exist, the action buttons.
  void build_title(QFrame* panel);
  void build_actions(QFrame* panel);

  void set_module_title();

  QBoxLayout* header = nullptr;
  QLabel* crumb = nullptr;
  QLabel* title = nullptr;
  QLabel* stats_line = nullptr;
  QWidget* badge_strip = nullptr;
  // The action buttons, on as many lines as a narrow page needs.
  FlowRow* actions_row = nullptr;
  QWidget* actions_box = nullptr;
  QPushButton* btn_keyword = nullptr;
  QPushButton* btn_browse = nullptr;
  QPushButton* btn_ai = nullptr;
  QPushButton* btn_qcm = nullptr;
  QPushButton* btn_srs = nullptr;

 private:
  friend class Dashboard;
  friend class DashboardSidebar;
  friend class FichesBlock;
  friend class FormDrawer;
  friend class ModuleSwitcher;

  void _fit_header();
  void _update_stats(const ViewCards& pairs, const std::string& today);
  void _keyword_button();
  std::function<void()> _refresh_badges;

  Dashboard& page;
};

}  // namespace korvane

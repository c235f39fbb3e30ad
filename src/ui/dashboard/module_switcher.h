#pragma once

// The menu of every module, opened from the dashboard's title: folders, modules and their course
// folders as submenus, each module with its card count; choosing one makes it current.

#include <optional>

class QMenu;

namespace korvane {

class Dashboard;

class ModuleSwitcher {
 public:
  explicit ModuleSwitcher(Dashboard& page);

  // The menu, parented to the page and not shown; null when there is no module.
  QMenu* build_module_switcher();
  void show_module_switcher();
  // A press on the title just after the menu closed is the press that closed it: no reopening.
  bool may_reopen() const;

 private:
  friend class Dashboard;
  friend class DashboardSidebar;
  friend class DashboardHeader;
  friend class FichesBlock;
  friend class FormDrawer;

  std::optional<double> _switcher_closed;  // monotonic seconds at the switcher's last closing

  Dashboard& page;
};

}  // namespace korvane

#pragma once

// The dashboard's sidebar: the brand row, the module search and the module tree. Pinned, it lies
// over its slot at the page's left; unpinned, it waits off the page and slides in over it when the
// pointer reaches the page's edge, and slides out again once the pointer has left it.

#include <QString>
#include <string>
#include <tuple>
#include <vector>

#include "core/dashboard/browse.h"
#include "core/state/state.h"
#include "core/test_seam.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvane {

class Dashboard;
class ModuleTree;
class SideHandle;
class SideShadow;

class DashboardSidebar {
 public:
  explicit DashboardSidebar(Dashboard& page);

  // Builds the sidebar's frame over the page and the slot it lies on; then, once the rest of the
  // page stands, the timer that hides it and its first placing.
  void build();
  void arm();

  void toggle_pin();
  void reveal_sidebar();
  void hide_sidebar();
  bool pinned() const { return _pinned; }
  // Unpinned and slid in over the page (or sliding there).
  bool is_out() const { return _side_open; }

  QFrame* sidebar = nullptr;
  SideShadow* shadow = nullptr;  // the shade it casts on the page while it floats
  SideHandle* side_slot = nullptr;
  QPushButton* pin_btn = nullptr;
  QLineEdit* module_search = nullptr;
  QPushButton* more_btn = nullptr;
  ModuleTree* tree = nullptr;

 private:
  friend struct TestSeam<DashboardSidebar>;
  friend class Dashboard;
  friend class DashboardHeader;
  friend class FichesBlock;
  friend class FormDrawer;
  friend class ModuleSwitcher;

  void _apply_sidebar_mode();
  std::tuple<int, int, int> _sidebar_rect(bool opened) const;
  void _place_sidebar();
  void _maybe_hide_sidebar();
  // The tree rebuilt from the state: names, due counts, folders and the search as typed.
  void _rebuild_tree();
  // Opens the row of `key` at the next rebuild of the tree.
  void _open_in_tree(const std::string& key);
  void _on_module_search(const QString& text);
  void _save_sections();
  void _save_folds();
  bool _pinned = false;
  bool _side_open = false;
  QTimer* _hide_timer = nullptr;
  std::vector<FolderRecord> _all_folders;
  NameSet _virtual_folders;  // the pack folders shown: read-only
  // The due counts of the last rebuild, for the next to count again only what changed.
  KeptCounts _kept_counts;

  QFrame* _build_sidebar();

  Dashboard& page;
};

}  // namespace korvane

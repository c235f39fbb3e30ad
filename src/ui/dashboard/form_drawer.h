#pragma once

// The dashboard's "Nouvelle fiche" drawer: the panel sliding open at the right of the card table,
// the buttons of the toolbar that open it or the big form, and the link button that keeps the
// panel's height on the table's bottom. The form itself is a neighbour's, made on first need.

#include <memory>

#include "ui/dashboard/dashboard_host.h"

class QFrame;
class QHBoxLayout;
class QPushButton;

namespace korvane {

class Dashboard;
class Drawer;

class FormDrawer {
 public:
  explicit FormDrawer(Dashboard& page);
  ~FormDrawer();

  // The toolbar's two buttons, then the drawer itself at the end of the body.
  void build_buttons(QFrame* panel);
  void build_drawer(QHBoxLayout* body);

  void ensure_built();
  void toggle_form_panel();
  void open_form_panel();
  bool panel_synced() const;
  // The panel open beside the table (or opening).
  bool is_open() const { return _panel_open; }
  void toggle_panel_sync();
  void open_big_form();

  QPushButton* panel_toggle = nullptr;
  QPushButton* side_btn = nullptr;
  QPushButton* sync_btn = nullptr;
  std::unique_ptr<DraftPanel> form_panel;
  Drawer* drawer = nullptr;

 private:
  friend class Dashboard;
  friend class DashboardSidebar;
  friend class DashboardHeader;
  friend class FichesBlock;
  friend class ModuleSwitcher;

  void _layout_form_panel();
  void _drawer_closed();
  void _style_sync_btn();
  void _sync_panel();
  void _sync_panel_now();
  bool _panel_open = false;
  bool _built = false;

  Dashboard& page;
};

}  // namespace korvane

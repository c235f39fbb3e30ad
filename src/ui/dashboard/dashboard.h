#pragma once

// The dashboard page ("Mes modules"): the sidebar with the module tree, pinned at the left or
// hidden at the page's edge and slid in on demand (DashboardSidebar); the main panel with the
// header (DashboardHeader), the card table whose height the student drags and the sky showing
// below a shortened table (FichesBlock), the "Nouvelle fiche" drawer sliding open beside it
// (FormDrawer) and the footer; and the menu of every module under the title (ModuleSwitcher).
// The page owns its parts, wires them together and keeps the entry points the controller calls.
//
// The sidebar, the drawer's panel and the sky float over the page: layout work that follows their
// geometry is never run inside the event that caused it, but posted on zero-delay timers bound to
// the page, so that a page rebuilt in between never runs a dead page's call.

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/dashboard/browse.h"
#include "core/dashboard/fiche_rows.h"
#include "core/dashboard/switcher.h"
#include "core/state/state.h"
#include "ui/dashboard/dashboard_host.h"
#include "ui/dashboard/dashboard_page_host.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/keyword_dialog.h"
#include "ui/dashboard/module_switcher.h"
#include "ui/dashboard/page_header.h"
#include "ui/dashboard/sidebar.h"

class QBoxLayout;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace korvane {

class Dashboard : public QWidget, public DashboardPageHost {
  Q_OBJECT
 public:
  Dashboard(DashboardHost& app, DashboardNeighbours neighbours, QWidget* parent = nullptr);
  ~Dashboard() override;

  // ---- its parts
  DashboardSidebar& side() const { return *side_part; }
  DashboardHeader& head() const { return *head_part; }
  FichesBlock& block() const { return *block_part; }
  FormDrawer& form() const { return *form_part; }
  ModuleSwitcher& switcher() const { return *switcher_part; }

  // ---- construction and refresh
  // Builds what only the shown page needs, once: the drawer's "Nouvelle fiche" form and its
  // height button. The page's first showing calls it, and so does every path that needs the form;
  // until then the drawer has no form nor link button, so that a page built behind the start-up's
  // home page costs little.
  void ensure_built();
  bool built() const;
  void refresh();
  void sync_music_button();
  bool eventFilter(QObject* obj, QEvent* event) override;
  // The drawer's form, null until the page is built.
  DraftPanel* form_panel() const;
  PageBackground* sky() const;

  // ---- the pieces of the frame (DashboardPageHost)
  void reveal_sidebar() override;
  bool pinned() const override;
  int table_rows() const override;
  int row_h() const override;
  int max_table_rows() const override;
  void apply_table_rows(std::optional<int> rows = std::nullopt) override;
  void drag_table_to(int h) override;
  void save_table_rows() override;
  bool panel_synced() const override;
  void toggle_sky(bool on);
  void open_form_panel();

  // ---- browsing: the sidebar list, the current module, the table and the header's figures
  void update_module_list();
  void reset_folds();
  // Every folder of the tree closed, for the next rebuild.
  void fold_all();
  void on_module_select(const std::string& name, bool force = false);
  void update_fiches_list();
  void update_keyword_button();
  // The due counts of the sidebar and the header's figures, made again at once.
  void refresh_counts();
  // The same, owed until the page next shows or is refreshed: behind a window over the page (a
  // review), the counts walk the collection for figures nobody sees.
  void refresh_counts_when_shown();
  bool counts_owed() const { return _counts_owed; }
  // The sidebar, the table and the header once cards changed behind the page (a window over it
  // closed), the current module kept.
  void refresh_cards();
  // The cards the table shows (identities) and its filter label, when the table narrows the module.
  struct TableFilter {
    std::optional<std::vector<const Fiche*>> ids;
    std::optional<std::string> label;
  };
  TableFilter table_filter(const std::string& module) const;

  // ---- modules: create, rename, move, reorder, delete and their statistics
  void add_module();
  void rename_module();
  void move_module();
  void move_module_step(int delta);
  void module_stats();
  void delete_module();

  // ---- course folders inside a module
  void add_module_folder(const std::string& module);
  void rename_module_folder(const std::string& module, const std::string& old);
  void delete_module_folder(const std::string& module, const std::string& name);
  void file_submodule(const std::string& sub);

  // ---- folders of modules
  void rename_folder(const std::string& old);
  void delete_folder(const std::string& name);
  void move_folder(const std::string& name);
  void file_module();

  // ---- the sidebar's menus and drops, card actions and the tools popup
  void show_module_actions_menu();
  void show_tools_menu();
  void add_sub_module(const std::optional<std::string>& parent = std::nullopt,
                      const std::optional<std::string>& mfolder = std::nullopt);
  void add_folder(const std::optional<std::string>& inside = std::nullopt,
                  const std::optional<std::string>& section = std::nullopt);

  // ---- card actions (dashboard_actions.cpp)
  // `at`: where on screen the module picker opens; under the anchor when none.
  void send_fiches(std::optional<std::string> mode = std::nullopt, QWidget* anchor = nullptr,
                   std::optional<QPoint> at = std::nullopt);
  void edit_fiche();
  void delete_fiche();
  void open_selected_fiche();
  void open_keyword_review();
  void open_qcm();
  void translate_module();

  // ---- DashboardPageHost
  Json& config() override;
  void save_config() override;
  const Theme& theme() const override;

  DashboardHost& app;
  DashboardNeighbours neighbours;

  QPushButton* music_btn = nullptr;
  QWidget* corner = nullptr;
  QPushButton* tools_btn = nullptr;

  // Runs a context menu or the switcher at a global point and returns when it has closed; tests
  // answer it themselves.
  std::function<void(QMenu*, const QPoint&)> exec_menu;
  // The module picker of a copy or a move, and the keyword window; tests answer them themselves.
  struct PickPlace {
    QWidget* anchor;
    QPoint at;             // on screen
    std::string not_here;  // the module the cards would not leave, "" for none
  };
  std::function<void(const PickPlace& place, std::function<void(const std::string&)> choose)> pick_target;
  std::function<std::optional<KeywordChoice>(const std::string& module)> run_keyword_dialog;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QFrame* _build_main();
  ViewCards _visible_pairs() const;
  // The current module, or none after the warning `msg` (no module, the favourites, a stale name).
  std::optional<std::string> _need_module(
      const QString& msg = QStringLiteral("Veuillez d'abord sélectionner un module."));
  // True, after the read-only notice, when `module` or a module below it comes from a pack.
  bool _pack_guard(const std::string& module);
  void _mfolder_step(const std::string& module, const std::string& name, int delta);
  // The filing menu of `sub`'s siblings, parented to the page and not shown.
  QMenu* _file_submodule_menu(const std::string& sub);
  void _folder_step(const std::string& name, int delta);
  void _folder_section(const std::string& name, const std::optional<std::string>& section);
  // Marks `folder` and every folder above it as opened.
  void _unfold(const std::optional<std::string>& folder);
  void _srs_module_action(QMenu* m, const std::string& name);
  void _srs_folder_action(QMenu* m, const std::string& name);
  void _set_srs_off(const std::string& kind, const std::string& name, bool off);
  void _after_srs_change(bool off, int days);
  QMenu* _module_menu();
  QMenu* _header_menu(const QString& section);
  QMenu* _mfolder_menu(const QString& module, const QString& folder);
  QMenu* _folder_menu(const QString& folder);
  void _on_modules_dropped(const QStringList& names, const QString& folder);
  void _on_folder_dropped(const QString& folder, const QString& target);
  void _on_submodules_dropped(const QStringList& names, const QString& module, const QString& folder);
  void _open_module_view(const QString& module);
  void _cycle_type_filter();
  void _fav_selected();
  // The menus are built apart from their showing, so that tests read them; null when none opens.
  QMenu* _build_srs_menu();
  void _srs_selected_menu();
  void _set_fiches_srs(bool on);
  void _after_new_fiche();
  QMenu* _build_send_menu(QWidget* anchor);
  void _send_to(const std::string& mode, const std::string& target);
  QMenu* _build_fiche_menu(const QPoint& pos);
  void _fiche_menu(const QPoint& pos);
  std::optional<bool> _narrow;
  bool _counts_owed = false;
  QFrame* _main_panel = nullptr;
  // The row of the "Menu & outils" button that ends the main panel, under the card block.
  QHBoxLayout* _bottom_row = nullptr;
  // The height the main panel keeps under its body: the gap, that row and the panel's margin.
  int _below_body() const;
  QFrame* _body_host = nullptr;
  // The rows of a copy or a move while its target is applied (those of the picker's opening).
  std::optional<FicheRows> _send_rows;

  friend class DashboardSidebar;
  friend class DashboardHeader;
  friend class FichesBlock;
  friend class FormDrawer;
  friend class ModuleSwitcher;

  // Posts a call of this page on the event loop; dropped with the page.
  void defer(std::function<void()> fn);
  void _run_menu(QMenu* menu, const QPoint& global);
  void _add_srs_entry(QMenu* m, const SrsEntry& e);

  std::unique_ptr<DashboardSidebar> side_part;
  std::unique_ptr<DashboardHeader> head_part;
  std::unique_ptr<FichesBlock> block_part;
  std::unique_ptr<FormDrawer> form_part;
  std::unique_ptr<ModuleSwitcher> switcher_part;
};

// Texts of QMenu entries: an ampersand shows as itself.
QString menu_text(const QString& text);

}  // namespace korvane

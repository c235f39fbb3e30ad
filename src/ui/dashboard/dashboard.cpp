/*
 * Assembles the dashboard page from its parts (sidebar, header, card block, form drawer, module
 * switcher) and carries changes between them. The module on show lives in the application state:
 * on_module_select writes it there, then has the title, table and keyword button redrawn. After
 * wider changes, refresh rebuilds the module list and goes through that same path. Geometry is
 * kept in step by resizeEvent and by one event filter watching several child widgets, which often
 * put work off to the next turn of the event loop. Count updates can also wait until the page is
 * next shown.
 */
#include "ui/dashboard/dashboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/config/settings.h"
#include "core/dashboard/browse.h"
#include "core/dashboard/constants.h"
#include "core/review/keys.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/grips.h"
#include "ui/dashboard/module_switcher.h"
#include "ui/dashboard/module_tree.h"
#include "ui/dashboard/page_header.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/anim.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/footer.h"
#include "ui/kit/music_button.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Between the card block and the row of the "Menu & outils" button.
constexpr int BOTTOM_GAP = 8;

}  // namespace

// Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so "R&D" must be
// given as "R&&D" to show whole.
QString menu_text(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// ---------------------------------------------------------------- construction

Dashboard::Dashboard(DashboardHost& app_, DashboardNeighbours neighbours_, QWidget* parent)
    : QWidget(parent),
      app(app_),
      neighbours(std::move(neighbours_)),
      side_part(std::make_unique<DashboardSidebar>(*this)),
      head_part(std::make_unique<DashboardHeader>(*this)),
      block_part(std::make_unique<FichesBlock>(*this)),
      form_part(std::make_unique<FormDrawer>(*this)),
      switcher_part(std::make_unique<ModuleSwitcher>(*this)) {
  // Replaceable, so a menu can be handled without opening it. The default blocks until the menu
  // closes, and _run_menu counts on that before it disposes of the menu.
  exec_menu = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
  const int gap = app.theme().panel_gap();
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(gap, gap, gap, gap);
  root->setSpacing(gap);

  // The sidebar is built first because its slot is put in the layout on the next line; arm() waits
  // until the main panel exists too.
  side_part->build();
  root->addWidget(side_part->side_slot);
  root->addWidget(_build_main(), 1);
  side_part->arm();
  // No width is known yet. An empty value differs from both true and false, so the first
  // resizeEvent arranges the toolbar whatever the width.
  _narrow.reset();
  form_part->_panel_open = false;

  // A setting that gives no usable key falls back to Ctrl+Return, so the shortcut is not left
  // empty.
  QString key = tk_to_qt_key(settings::SAVE_SHORTCUT.read(config()));
  if (key.isEmpty()) key = QStringLiteral("Ctrl+Return");
  auto* save = new QShortcut(QKeySequence(key), this);
  // The shortcut belongs to the whole page, hence the test: with the drawer closed, or no form
  // made yet, it does nothing.
  connect(save, &QShortcut::activated, this, [this] {
    if (form_part->_panel_open && form_part->form_panel) form_part->form_panel->save_current();
  });
}

Dashboard::~Dashboard() {
  // The children would go after this object's own members: they go first, so that nothing they
  // emit on their way reaches a page already half gone.
  form_part->form_panel.reset();
  // Nor does what they send reach this page's filter (a shown sidebar's leaving would start a timer
  // already deleted).
  for (QObject* watched :
       {static_cast<QObject*>(side_part->sidebar), static_cast<QObject*>(head_part->title),
        static_cast<QObject*>(head_part->crumb), static_cast<QObject*>(_main_panel),
        static_cast<QObject*>(block_part->_fiches_card), static_cast<QObject*>(form_part->drawer)})
    if (watched) watched->removeEventFilter(this);
  // Direct children are enough, as each one deletes its own descendants.
  qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

QFrame* Dashboard::_build_main() {
  const Theme& th = app.theme();
  auto* panel = new QFrame(this);
  panel->setObjectName("MainPanel");
  // Its sheet set while it is still empty: set later, it would restyle every widget below it.
  panel->setStyleSheet(main_panel_sheet(block_part->_sky_on()));
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(24, 18, 24, 18);
  lay->setSpacing(0);

  // Header: the title block, then the action buttons.
  head_part->build_title(panel);
  // The form's buttons are made between the title and the actions; the header layout is added once
  // all three steps have run.
  form_part->build_buttons(panel);
  head_part->build_actions(panel);
  lay->addLayout(head_part->header);
  lay->addSpacing(14);

  // Body: the card block over the sky's spacer, and the drawer at the right.
  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  block_part->build(panel);

  // The button joins no layout here: the corner bar made further down takes it through
  // add_before_time, when it offers that.
  music_btn = new QPushButton(panel);
  music_btn->setCursor(Qt::PointingHandCursor);
  music_btn->setFixedSize(34, 30);
  music_btn->setFont(korvane::font(13));
  music_btn->setFocusPolicy(Qt::NoFocus);
  // The state is toggled first, then this button and the home page's are redrawn from it, so both
  // show the same thing.
  connect(music_btn, &QPushButton::clicked, this, [this] {
    app.music_toggle();
    sync_music_button();
    app.sync_home_music();
  });
  music_btn->setVisible(app.music_available());
  sync_music_button();

  block_part->build_spacer(panel, body);

  _main_panel = panel;
  form_part->build_drawer(body);
  lay->addLayout(body, 1);

  auto [row, menu_btn] = bottom_bar(
      th, [this] { show_tools_menu(); }, neighbours.legal);
  tools_btn = menu_btn;
  lay->addSpacing(BOTTOM_GAP);
  lay->addLayout(row);
  _bottom_row = row;

  block_part->apply_sky_visibility();
  // Turns on the filter's branch for the panel's own resize, which stays off while this is null,
  // so rows are not fitted from there during the build.
  _body_host = panel;

  if (neighbours.make_corner_bar) {
    CornerBarParts bar = neighbours.make_corner_bar(panel);
    corner = bar.widget;
    if (bar.add_before_time) bar.add_before_time(music_btn);
  }

  // The sky calls this back when it needs to know what lies over it, so the page is held by a
  // guarded pointer and a page already gone gives an empty list. The form panel may not exist yet,
  // and hidden widgets are left out.
  QPointer<Dashboard> self(this);
  block_part->sky->covers = [self] {
    std::vector<QWidget*> out;
    if (!self) return out;
    DraftPanel* form = self->form_panel();
    QWidget* panel_w = form ? form->widget() : nullptr;
    for (QWidget* w : {static_cast<QWidget*>(self->block()._fiches_card), panel_w,
                       static_cast<QWidget*>(self->side().sidebar)})
      if (w && w->isVisible()) out.push_back(w);
    return out;
  };
  return panel;
}

void Dashboard::ensure_built() {
  form_part->ensure_built();
}

bool Dashboard::built() const {
  return form_part->_built;
}

DraftPanel* Dashboard::form_panel() const {
  return form_part->form_panel.get();
}

PageBackground* Dashboard::sky() const {
  return block_part->sky;
}

void Dashboard::showEvent(QShowEvent* event) {
  // The form is built before the page appears. Counts put off by refresh_counts_when_shown are
  // settled last, and refresh_counts clears the debt, so a later show does not repeat the work.
  ensure_built();
  QWidget::showEvent(event);
  if (_counts_owed) refresh_counts();
}

void Dashboard::defer(std::function<void()> fn) {
  // The page is the timer's context: a call still queued when the page goes is dropped with it.
  QTimer::singleShot(0, this, std::move(fn));
}

void Dashboard::_run_menu(QMenu* menu, const QPoint& global) {
  // Takes over the menu, null being allowed. Deletion is left to the event loop, so the menu
  // outlives whatever its chosen action is still doing.
  if (!menu) return;
  exec_menu(menu, global);
  menu->deleteLater();
}

// ---------------------------------------------------------------- refresh and the music button

void Dashboard::refresh() {
  sync_music_button();
  AppState& st = app.state();
  // A current module that has left the data is dropped before anything is drawn from it. FAV_KEY
  // is exempt, being accepted without a lookup in the data.
  if (st.current_module && *st.current_module != FAV_KEY && !st.data.contains(*st.current_module))
    st.current_module.reset();
  block_part->_rows_view.reset();
  if (head_part->_refresh_badges) head_part->_refresh_badges();
  // Cleared here because the list, title and table are all read again below.
  _counts_owed = false;
  update_module_list();
  // Passing the current module back makes the choice equal to the state, so on_module_select
  // redraws while keeping the search and filters the user had set.
  on_module_select(st.current_module.value_or(std::string()), true);
}

void Dashboard::sync_music_button() {
  if (music_btn) show_music_state(music_btn, app.theme(), app.music_on());
}

// ---------------------------------------------------------------- the event filter

bool Dashboard::eventFilter(QObject* obj, QEvent* event) {
  // The first branch does not return, so a sidebar event that repaints the sky still reaches the
  // later ones. Returning false lets the widget handle its event as usual; true, in the switcher
  // branch, consumes it.
  const QEvent::Type type = event->type();
  DashboardSidebar& side = *side_part;
  FichesBlock& block = *block_part;
  QObject* sidebar = side.sidebar;
  QObject* drawer = form_part->drawer;
  QObject* card = block._fiches_card;
  // A. The floating pieces moved: the sky shades under them.
  if ((obj == sidebar || (drawer && obj == drawer)) &&
      (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) &&
      block.sky)
    block.sky->update();
  // B. The main panel resized.
  if (_body_host && obj == _body_host && type == QEvent::Resize) {
    // Put off because the panel's layout has not yet placed its children when the filter sees the
    // resize.
    defer([this] { block_part->_apply_table_rows(); });
    return false;
  }
  // C. The table card.
  if (card && obj == card) {
    if (type == QEvent::Resize || type == QEvent::Move) {
      if (block.table_grip) block.table_grip->place();
      if (block.sky) block.sky->update();
      // A mere move changes no room, so placing the grip and repainting the sky is enough; the
      // panel and the filters are fitted again on a resize.
      if (type == QEvent::Resize) {
        defer([this] { form_part->_sync_panel(); });
        // The filters follow the room the card's first row really has.
        defer([this] { block_part->_arrange_toolbar(_narrow.value_or(false) && form_part->_panel_open); });
      }
    } else if (type == QEvent::LayoutRequest) {
      defer([this] { block_part->_apply_table_rows(); });
    }
    return false;
  }
  // D. The pointer left the floating sidebar.
  if (obj == sidebar && type == QEvent::Leave && !side._pinned) {
    side._hide_timer->start();
    return QWidget::eventFilter(obj, event);
  }
  // E. The module switcher from the header.
  QLabel* title = head_part->title;
  QLabel* crumb = head_part->crumb;
  if (((title && obj == title) || (crumb && obj == crumb)) && type == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      auto* lbl = static_cast<QLabel*>(obj);
      // The label can be wider than its text, so a press in the blank to the right is let through.
      // With a size hint of 120, x = 126 still opens the switcher and x = 127 does not.
      if (press->position().x() > lbl->sizeHint().width() + 6) return false;
      // The press is consumed even when the switcher declines to reopen, so the label never sees
      // it.
      if (switcher_part->may_reopen()) switcher_part->show_module_switcher();
      return true;
    }
  }
  // F.
  return QWidget::eventFilter(obj, event);
}

// ---------------------------------------------------------------- header and toolbar fitting

void Dashboard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  block_part->_fit_sky();
  defer([this] { side_part->_place_sidebar(); });
  defer([this] { block_part->_apply_table_rows(); });
  const int width = event->size().width();
  // Fitted at once to avoid a frame with the old header, then again when the child layouts have
  // settled at the new width.
  head_part->_fit_header();
  defer([this] { head_part->_fit_header(); });
  const bool narrow = dashboard::is_narrow(width);
  // The toolbar is arranged again when the narrow limit is crossed, not at every pixel; an empty
  // `_narrow` counts as a crossing.
  if (_narrow != narrow) {
    _narrow = narrow;
    block_part->_arrange_toolbar(*_narrow && form_part->_panel_open);
  }
}

// ---------------------------------------------------------------- the frame's pieces

void Dashboard::reveal_sidebar() {
  side_part->reveal_sidebar();
}

bool Dashboard::pinned() const {
  return side_part->pinned();
}

int Dashboard::table_rows() const {
  return block_part->table_rows();
}

int Dashboard::row_h() const {
  return block_part->_row_h();
}

int Dashboard::max_table_rows() const {
  return block_part->_max_table_rows();
}

void Dashboard::apply_table_rows(std::optional<int> rows) {
  block_part->_apply_table_rows(rows);
}

void Dashboard::drag_table_to(int h) {
  block_part->drag_table_to(h);
}

void Dashboard::save_table_rows() {
  block_part->save_table_rows();
}

bool Dashboard::panel_synced() const {
  return form_part->panel_synced();
}

void Dashboard::toggle_sky(bool on) {
  block_part->toggle_sky(on);
}

void Dashboard::open_form_panel() {
  form_part->open_form_panel();
}

// ---------------------------------------------------------------- browsing: the sidebar list

int Dashboard::_below_body() const {
  // Height taken under the body: the gap, the button row and the panel's bottom margin. With a row
  // of 40 that is 8 + 40 + 18 = 66. Before the panel is built the answer is 0.
  if (!_main_panel || !_bottom_row) return 0;
  return BOTTOM_GAP + _bottom_row->sizeHint().height() + _main_panel->layout()->contentsMargins().bottom();
}

void Dashboard::update_module_list() {
  side_part->_rebuild_tree();
  // A folder deleted, moved or given new modules can take the shown cards into review or out of
  // it: the table's marks and the header's figures are then read again.
  const std::optional<NameSet>& shown = block_part->_excluded;
  // With no set recorded there is nothing to compare, and the table is left alone.
  if (shown && *shown != app.state().due_rules().srs_excluded_modules()) update_fiches_list();
}

void Dashboard::reset_folds() {
  // Folding just empties the set of open keys; the rebuild that follows is what makes it visible.
  fold_all();
  update_module_list();
}

void Dashboard::fold_all() {
  side_part->tree->expanded_keys.clear();
}

ViewCards Dashboard::_visible_pairs() const {
  return visible_pairs(app.state(), app.state().current_module);
}

// ---------------------------------------------------------------- the current module and the title

void Dashboard::on_module_select(const std::string& name, bool) {
  AppState& st = app.state();
  // An empty name stands for no module and is stored as an empty optional, never as "".
  std::optional<std::string> chosen;
  if (!name.empty()) chosen = name;
  // Search and filters belong to the module being left, so they are reset on a real change and
  // survive a plain redraw of the same one.
  if (st.current_module != chosen) {
    app.view().fiche_filter = "all";
    app.view().fiche_query.clear();
    block_part->_type_filter.reset();
    {
      // The query was already cleared by hand. Without the blocker, emptying the field would
      // signal a change while the state still names the old module.
      const QSignalBlocker quiet(block_part->fiche_search);
      block_part->fiche_search->clear();
    }
    // The button is found by its label, so renaming it where it is made means changing this text
    // too.
    for (QAbstractButton* b : block_part->filter_group->buttons())
      b->setChecked(b->text() == QStringLiteral("Toutes"));
    if (auto it = st.pack_modules.find(name);
        it != st.pack_modules.end() && std::find(ANATOMY_PACKS.begin(), ANATOMY_PACKS.end(),
                                                 std::string_view(it->second)) != ANATOMY_PACKS.end())
      toast(this,
            QStringLiteral(
                "🦴  Anatomie\u00a0: des changements arriveront prochainement sur l'ensemble du contenu "
                "d'anatomie."),
            6000);
  }
  // Stored after the comparison above, which needs the old value, and before the redraws, which
  // are not handed the module.
  st.current_module = chosen;
  head_part->set_module_title();
  block_part->_fill_table();
  head_part->_keyword_button();
}

// ---------------------------------------------------------------- the card table

void Dashboard::update_fiches_list() {
  block_part->_fill_table();
}

Dashboard::TableFilter Dashboard::table_filter(const std::string& module) const {
  BrowseFilter f = browse_filter(app.view(), module);
  return {std::move(f.ids), std::move(f.label)};
}

// ---------------------------------------------------------------- the header's figures

void Dashboard::refresh_counts() {
  // Lighter than refresh_cards: the tree and the header's figures are read again, but the table is
  // refilled by neither line. Without a current module there are no figures to update.
  _counts_owed = false;
  side_part->_rebuild_tree();
  AppState& st = app.state();
  if (st.current_module) head_part->_update_stats(_visible_pairs(), st.clock().today_str());
}

void Dashboard::refresh_cards() {
  // The table is refilled explicitly, since update_module_list does so just when the set of
  // excluded modules has changed.
  _counts_owed = false;
  update_module_list();
  update_fiches_list();
  update_keyword_button();
}

void Dashboard::refresh_counts_when_shown() {
  // Records the debt without drawing; the next showEvent pays it, unless a full refresh comes
  // first.
  _counts_owed = true;
}

void Dashboard::update_keyword_button() {
  head_part->_keyword_button();
}

// ---------------------------------------------------------------- review on and off

void Dashboard::_add_srs_entry(QMenu* m, const SrsEntry& e) {
  QAction* act = m->addAction(menu_text(e.text));
  if (!e.enabled) {
    act->setEnabled(false);
    return;
  }
  // The entry is captured by copy: the caller's may be a temporary, gone by the time the action is
  // triggered.
  connect(act, &QAction::triggered, this, [this, e] { _set_srs_off(e.kind, e.name, e.off); });
}

void Dashboard::_srs_module_action(QMenu* m, const std::string& name) {
  // Some modules have no entry, and then the menu gains no line; a folder always gets one.
  if (std::optional<SrsEntry> e = srs_module_entry(app.state(), name)) _add_srs_entry(m, *e);
}

void Dashboard::_srs_folder_action(QMenu* m, const std::string& name) {
  _add_srs_entry(m, srs_folder_entry(app.state(), name));
}

void Dashboard::_set_srs_off(const std::string& kind, const std::string& name, bool off) {
  // The state is changed first and returns the number of days, which the message after the redraw
  // is worded from.
  const int days = app.state().due_rules().set_srs_off(kind, name, off, this);
  _after_srs_change(off, days);
}

void Dashboard::_after_srs_change(bool off, int days) {
  update_module_list();
  update_fiches_list();
  const ToastText t = srs_toast(off, days, app.state().due_rules().spread_per_day());
  toast(this, t.text, t.ms);
}

// ---------------------------------------------------------------- arriving with their units

void Dashboard::translate_module() {
  neighbours.translate_module(app.state().current_module.value_or(std::string()));
}

// ---------------------------------------------------------------- what the frame widgets read

Json& Dashboard::config() {
  // Hands out the state's own object, so an edit takes effect in place; save_config is a separate
  // call that the editor must make.
  return app.state().config;
}

void Dashboard::save_config() {
  app.state().save_config(this);
}

const Theme& Dashboard::theme() const {
  return app.theme();
}

}  // namespace korvane

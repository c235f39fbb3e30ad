/*
 * Builds the sidebar, moves it between its pinned and floating states, and fills the module tree
 * from the application state. build has to come before arm, because applying a mode touches the
 * slot, the pin button, the shadow and the hide timer. Two flags, _pinned and _side_open, decide
 * where the frame lies and whether the timer runs. What the student does in the tree or the search
 * field is passed on to the page, while _rebuild_tree carries the state back into the tree.
 */
#include "ui/dashboard/sidebar.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/settings.h"
#include "core/dashboard/browse.h"
#include "core/dashboard/constants.h"
#include "core/text/codepoints.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

void mark_plain(QPushButton* b) {
  b->setProperty("plain", true);
  // A button not polished yet takes the property at its first polish.
  if (!b->testAttribute(Qt::WA_WState_Polished)) return;
  // Style sheet rules that test a property are matched when a widget is polished, so a button
  // already polished must go through it again to pick up the new value.
  b->style()->unpolish(b);
  b->style()->polish(b);
}

}  // namespace

DashboardSidebar::DashboardSidebar(Dashboard& page_) : page(page_) {}

void DashboardSidebar::build() {
  _pinned = settings::SIDEBAR_PINNED.read(page.config());
  _side_open = false;
  sidebar = _build_sidebar();
  sidebar->installEventFilter(&page);
  shadow = new SideShadow(sidebar, &page);
  side_slot = new SideHandle(page, &page);
}

// The timer repeats, since _maybe_hide_sidebar polls the pointer, but it is not started here:
// reveal_sidebar does that.
void DashboardSidebar::arm() {
  _hide_timer = new QTimer(&page);
  _hide_timer->setInterval(450);
  QObject::connect(_hide_timer, &QTimer::timeout, &page, [this] { _maybe_hide_sidebar(); });
  _apply_sidebar_mode();
}

QFrame* DashboardSidebar::_build_sidebar() {
  const Theme& th = page.app.theme();
  // Made inside the page: a finished subtree given a parent afterwards has its style walked again.
  auto* frame = new QFrame(&page);
  frame->setObjectName("Sidebar");
  frame->setFixedWidth(SIDEBAR_W);
  auto* lay = new QVBoxLayout(frame);
  lay->setContentsMargins(16, 18, 14, 16);
  lay->setSpacing(0);

  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(2, 0, 0, 0);
  brand->setSpacing(6);
  auto* logo = new QLabel(frame);
  logo->setPixmap(logo_pixmap(th.logo_stops(), 34));
  logo->setToolTip(QStringLiteral("Sollvanta — espace de révision"));
  brand->addWidget(logo);
  brand->addStretch(1);
  struct Icon {
    const char* text;
    int size;
    std::function<void()> act;
    const char* tip;
  };
  // The order matters: the buttons are picked out by index below. The pin has no tip here because
  // _apply_sidebar_mode sets its text and tip for each mode.
  const Icon icons[] = {
      {"🏠", 15, [this] { page.app.show_home(); }, "Retour à l'accueil"},
      {"⛶", 15, [this] { page.app.toggle_fullscreen(); }, "Plein écran (F11)"},
      {"📌", 14, [this] { toggle_pin(); }, ""},
  };
  std::vector<QPushButton*> made;
  for (const Icon& ic : icons) {
    QPushButton* b = ghost_button(QString::fromUtf8(ic.text),
                                  {.on_click = ic.act, .height = 34, .size = ic.size, .parent = frame});
    b->setFixedSize(40, 34);
    b->setStyleSheet(GHOST_UNPADDED);
    mark_plain(b);
    b->setToolTip(QString::fromUtf8(ic.tip));
    brand->addWidget(b);
    made.push_back(b);
  }
  pin_btn = made[2];
  page.app.register_fullscreen_button(made[1], true);
  lay->addLayout(brand);
  lay->addSpacing(14);

  module_search = new QLineEdit(frame);
  // The kept filter is put in before textChanged is connected. The other way round, restoring it
  // would call _on_module_search and ask the page to update the list while the tree is still null.
  module_search->setText(text::qstr(page.app.view().module_filter));
  module_search->setPlaceholderText(QStringLiteral("🔎  Rechercher un module"));
  module_search->setMinimumHeight(36);
  QObject::connect(module_search, &QLineEdit::textChanged, &page,
                   [this](const QString& text) { _on_module_search(text); });
  lay->addWidget(module_search);
  lay->addSpacing(16);

  auto* head = new QHBoxLayout;
  head->setContentsMargins(2, 0, 0, 0);
  head->setSpacing(3);
  head->addWidget(label(QStringLiteral("MES MODULES"),
                        {.size = 11, .weight = "bold", .color = th.role("fg_muted"), .parent = frame}));
  head->addStretch(1);
  auto small = [&](const char* text, const char* tip, std::function<void()> act, const char* sheet) {
    QPushButton* b = ghost_button(QString::fromUtf8(text),
                                  {.on_click = std::move(act), .height = 28, .size = 11, .parent = frame});
    b->setFixedSize(30, 28);
    b->setStyleSheet(QString::fromUtf8(sheet));
    b->setToolTip(QString::fromUtf8(tip));
    head->addWidget(b);
    return b;
  };
  small(
      "▲", "Monter le module", [this] { page.move_module_step(-1); }, GHOST_UNPADDED);
  small(
      "▼", "Descendre le module", [this] { page.move_module_step(1); }, GHOST_UNPADDED);
  more_btn = small(
      "⋯", "Actions sur le module", [this] { page.show_module_actions_menu(); },
      "QPushButton#Ghost { padding: 0px; font-size: 15px; font-weight: bold; }");

  QPushButton* plus = color_button(QStringLiteral("＋"), th.role("accent"),
                                   {.on_click = [this] { page.add_module(); },
                                    .height = 28,
                                    .radius = 8,
                                    .size = 14,
                                    .parent = frame,
                                    .padding = "0px"});
  plus->setFixedSize(30, 28);
  plus->setToolTip(QStringLiteral("Nouveau module"));
  head->addWidget(plus);
  lay->addLayout(head);
  lay->addSpacing(4);

  tree = new ModuleTree(th, frame);
  QObject::connect(tree, &ModuleTree::module_selected, &page,
                   [this](const QString& key) { page.on_module_select(key.toStdString()); });
  // The module name in the signal is dropped, as _module_menu takes no argument; the folder and
  // header menus are given theirs.
  QObject::connect(tree, &ModuleTree::context_requested, &page,
                   [this](const QString&, const QPoint& at) { page._run_menu(page._module_menu(), at); });
  QObject::connect(tree, &ModuleTree::fold_changed, &page, [this] { _save_folds(); });
  QObject::connect(
      tree, &ModuleTree::folder_context_requested, &page,
      [this](const QString& folder, const QPoint& at) { page._run_menu(page._folder_menu(folder), at); });
  tree->hidden_sections.clear();
  // The stored value is checked before use: anything but an array hides no section, and entries
  // that are not strings are skipped.
  const Json hidden = settings::SIDEBAR_SECTIONS_HIDDEN.read(page.config());
  if (hidden.is_array())
    for (const Json& s : hidden)
      if (s.is_string()) tree->hidden_sections.insert(s.get<std::string>());
  QObject::connect(tree, &ModuleTree::sections_changed, &page, [this] { _save_sections(); });
  QObject::connect(tree, &ModuleTree::modules_dropped, &page, &Dashboard::_on_modules_dropped);
  QObject::connect(tree, &ModuleTree::folder_dropped, &page, &Dashboard::_on_folder_dropped);
  QObject::connect(tree, &ModuleTree::module_opened, &page, &Dashboard::_open_module_view);
  QObject::connect(tree, &ModuleTree::mfolder_context_requested, &page,
                   [this](const QString& module, const QString& folder, const QPoint& at) {
                     page._run_menu(page._mfolder_menu(module, folder), at);
                   });
  QObject::connect(tree, &ModuleTree::submodules_dropped, &page, &Dashboard::_on_submodules_dropped);
  QObject::connect(
      tree, &ModuleTree::header_context_requested, &page,
      [this](const QString& section, const QPoint& at) { page._run_menu(page._header_menu(section), at); });
  lay->addWidget(tree, 1);
  lay->addSpacing(6);
  return frame;
}

// The choice is saved at once. Clearing _side_open means that unpinning sends the sidebar off the
// page immediately, without a slide, even with the pointer over it.
void DashboardSidebar::toggle_pin() {
  _pinned = !_pinned;
  settings::SIDEBAR_PINNED.write(page.config(), _pinned);
  page.save_config();
  _side_open = false;
  _apply_sidebar_mode();
}

void DashboardSidebar::_apply_sidebar_mode() {
  side_slot->setFixedWidth(dashboard::sidebar_slot_width(_pinned));
  pin_btn->setText(_pinned ? QStringLiteral("📌") : QStringLiteral("📍"));
  pin_btn->setToolTip(_pinned ? QStringLiteral("Détacher\u00a0: la barre se cache et réapparaît au survol")
                              : QStringLiteral("Épingler la barre (toujours visible)"));
  pin_btn->setStyleSheet(QStringLiteral("QPushButton#Ghost { padding: 0px; ") +
                         (_pinned ? QStringLiteral("border: 1px solid ") + page.app.theme().role("accent") +
                                        QStringLiteral("; }")
                                  : QStringLiteral("}")));
  // Neither mode begins with the timer running: a pinned sidebar does not hide, and an unpinned
  // one begins hidden until reveal_sidebar starts the timer again.
  _hide_timer->stop();
  side_slot->update();
  _place_sidebar();
  shadow->set_floating(!_pinned);
}

// Gives the left, top and height; the width is fixed at SIDEBAR_W. Hidden, the frame's right side
// ends 12 px beyond the page's left edge: were SIDEBAR_W 260, x would be -272 and the right side
// at -12. Pinned, `opened` makes no difference.
std::tuple<int, int, int> DashboardSidebar::_sidebar_rect(bool opened) const {
  const QRect slot = side_slot->geometry();
  const int x = _pinned || opened ? slot.left() : -SIDEBAR_W - 12;
  return {x, slot.top(), slot.height()};
}

// Jumps to the place without animation. The height is kept to at least 1 px for a slot that has
// none, and raising the frame keeps it above its sibling widgets.
void DashboardSidebar::_place_sidebar() {
  auto [x, y, h] = _sidebar_rect(_side_open);
  sidebar->setGeometry(x, y, SIDEBAR_W, std::max(1, h));
  sidebar->raise();
}

// Does nothing when pinned or already out, so repeated calls do not restart the slide.
void DashboardSidebar::reveal_sidebar() {
  if (_pinned || _side_open) return;
  _side_open = true;
  auto [x, y, h] = _sidebar_rect(true);
  // The top and height are taken afresh from the slot, which may have changed while the sidebar
  // was hidden. The current x is kept so that the slide begins where the frame is, even partway
  // through hiding.
  sidebar->setGeometry(sidebar->x(), y, SIDEBAR_W, std::max(1, h));
  sidebar->raise();
  slide_pos(page.app.link(), sidebar, QPoint(x, y));
  _hide_timer->start();
}

// The flag drops before the slide is over, so a reveal during the slide is accepted and turns the
// frame back.
void DashboardSidebar::hide_sidebar() {
  if (_pinned || !_side_open) return;
  _side_open = false;
  _hide_timer->stop();
  auto [x, y, h] = _sidebar_rect(false);
  (void)h;
  slide_pos(page.app.link(), sidebar, QPoint(x, y));
}

// Runs at each 450 ms tick and hides at the first one that finds the pointer outside and nothing
// busy. If the pointer leaves 100 ms after a tick, hiding starts about 350 ms later. While the
// pointer is inside or something is busy the timer keeps going, so the question is asked again.
void DashboardSidebar::_maybe_hide_sidebar() {
  if (_pinned || !_side_open) {
    _hide_timer->stop();
    return;
  }
  // rect() is in the sidebar's own coordinates, so the global pointer position has to be mapped
  // into them first.
  const bool inside = sidebar->rect().contains(sidebar->mapFromGlobal(QCursor::pos()));
  // A menu, a dialog or a drag from the tree keeps the sidebar out until it is over.
  const bool busy =
      QApplication::activePopupWidget() || QApplication::activeModalWidget() || tree->current_drag;
  if (inside || busy) return;
  hide_sidebar();
}

// tree_arguments works out everything from the state and today's date, with _kept_counts carried
// from one rebuild to the next. Fields moved out of the result are not read again; set_modules
// uses the others.
void DashboardSidebar::_rebuild_tree() {
  AppState& st = page.app.state();
  TreeArguments a = tree_arguments(st, st.clock().today_str(), &_kept_counts);
  tree->icons = std::move(a.icons);
  tree->paused = std::move(a.paused);
  _virtual_folders = std::move(a.pack_folders);
  _all_folders = std::move(a.folders);
  // The tree's own open rows are passed back in, so that folds outlive the rebuild.
  tree->set_modules(a.names, a.due, tree->expanded(), st.current_module,
                    text::qstr(page.app.view().module_filter), a.folder_records, a.favorites,
                    a.module_folders);
}

// The filter is kept in the application's view, not here: _rebuild_tree reads it as the query, and
// _build_sidebar puts it back in the field.
void DashboardSidebar::_on_module_search(const QString& text) {
  page.app.view().module_filter = text.toStdString();
  page.update_module_list();
}

// Writes the whole set each time, in the array form that _build_sidebar reads; with every section
// shown, that is an empty array.
void DashboardSidebar::_save_sections() {
  Json hidden = Json::array();
  for (const std::string& s : tree->hidden_sections) hidden.push_back(s);  // a sorted set
  settings::SIDEBAR_SECTIONS_HIDDEN.write(page.config(), std::move(hidden));
  page.save_config();
}

void DashboardSidebar::_save_folds() {}

// Only the set of keys changes here, so a caller that wants the row open now must rebuild the tree
// afterwards. A key already in the set is left as it is.
void DashboardSidebar::_open_in_tree(const std::string& key) {
  tree->expanded_keys.insert(key);
}

}  // namespace korvane

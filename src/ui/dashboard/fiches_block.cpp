/*
 * Builds and drives the dashboard's card area: a toolbar over a table, with the sky behind the
 * page. The toggles write their setting, save, then call apply_sky_visibility, which derives one
 * of three modes and leaves the row height to a deferred call. Rows arrive by two routes, a whole
 * fill in _fill_table or a search cut into parts by _search_step, and both end in _show_fill. A
 * fill drops a search under way, and a new search replaces the one before it. build must run
 * before build_spacer, and needs the drawer's two toolbar buttons to exist already.
 */
#include "ui/dashboard/fiches_block.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/config/settings.h"
#include "core/dashboard/browse.h"
#include "core/dashboard/constants.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/grips.h"
#include "ui/dashboard/page_header.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Cards of the view a search looks at between two turns of the event loop (fewer when their
// searchable texts are made for the first time).
constexpr size_t SEARCH_PART = 16384;

}  // namespace

QString main_panel_sheet(bool sky_on) {
  return sky_on ? QStringLiteral("QFrame#MainPanel { background: transparent; border: none; }") : QString();
}

FichesBlock::FichesBlock(Dashboard& page_) : page(page_) {}

void FichesBlock::build(QFrame* panel) {
  const Theme& th = page.app.theme();
  _fiches_card = new Card(panel);
  auto* card_lay = new QVBoxLayout(_fiches_card);
  card_lay->setContentsMargins(1, 1, 1, 1);
  card_lay->setSpacing(0);
  _toolbar_box = new QVBoxLayout;
  _toolbar_box->setContentsMargins(12, 10, 12, 10);
  _toolbar_box->setSpacing(0);
  _toolbar_row1 = new QHBoxLayout;
  _toolbar_row1->setSpacing(8);
  _toolbar_row2 = new QHBoxLayout;
  _toolbar_row2->setSpacing(8);
  _toolbar_row2->setAlignment(Qt::AlignLeft);
  _filter_btns.clear();

  fiche_search = new QLineEdit(_fiches_card);
  // The kept query goes in before textChanged is connected, so restoring it starts no search.
  fiche_search->setText(text::qstr(page.app.view().fiche_query));
  fiche_search->setPlaceholderText(QStringLiteral("🔎  Filtrer les fiches"));
  fiche_search->setMinimumHeight(34);
  // Never narrower than its placeholder: a crowded row sends the filters down first.
  fiche_search->setMinimumWidth(
      std::max(110, fiche_search->fontMetrics().horizontalAdvance(fiche_search->placeholderText()) + 30));
  QObject::connect(fiche_search, &QLineEdit::textChanged, &page,
                   [this](const QString& text) { _on_fiche_search(text); });
  _toolbar_row1->addWidget(fiche_search, 1);

  filter_group = new QButtonGroup(&page);
  filter_group->setExclusive(true);
  const std::pair<const char*, const char*> filters[] = {
      {"all", "Toutes"}, {"due", "À réviser"}, {"new", "Nouvelles"}, {"fav", "⭐ Favoris"}};
  for (const auto& [key, text] : filters) {
    auto* b = new QPushButton(QString::fromUtf8(text), _fiches_card);
    b->setObjectName("Filter");
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setChecked(page.app.view().fiche_filter == key);
    const std::string k = key;
    // clicked comes from a press and not from setChecked, so restoring the checked button above
    // does not run the filter again.
    QObject::connect(b, &QPushButton::clicked, &page, [this, k] { set_fiche_filter(k); });
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    filter_group->addButton(b);
    _toolbar_row1->addWidget(b);
    _filter_btns.push_back(b);
  }
  page.form().panel_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(page.form().panel_toggle);
  _toolbar_row1->addWidget(page.form().side_btn);
  expand_btn = ghost_button(
      {},
      {.on_click = [this] { toggle_table_expanded(); }, .height = 34, .size = 12, .parent = _fiches_card});
  expand_btn->setCheckable(true);
  expand_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(expand_btn);
  hide_btn = ghost_button(
      {}, {.on_click = [this] { toggle_table_hidden(); }, .height = 34, .size = 12, .parent = _fiches_card});
  hide_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _toolbar_row1->addWidget(hide_btn);
  _toolbar_box->addLayout(_toolbar_row1);
  _toolbar_box->addLayout(_toolbar_row2);
  _toolbar_compact = false;
  card_lay->addLayout(_toolbar_box);

  const std::vector<FicheAction> actions = {
      {QStringLiteral("📤  Copier / déplacer"), [this] { page.send_fiches(); }, BLUE},
      {QStringLiteral("⭐  Favori"), [this] { page._fav_selected(); }, "#CA8A04"},
      {QStringLiteral("⏸  Révision"), [this] { page._srs_selected_menu(); }, SLATE},
      {QStringLiteral("✏  Modifier"), [this] { page.edit_fiche(); }, AMBER, true},
      {QStringLiteral("🗑  Supprimer"), [this] { page.delete_fiche(); }, th.role("danger")},
  };
  table = new FicheTable(th, actions, _fiches_card);
  QObject::connect(table, &FicheTable::open_requested, &page, &Dashboard::open_selected_fiche);
  _type_filter.reset();
  QObject::connect(table, &FicheTable::kind_clicked, &page, &Dashboard::_cycle_type_filter);
  table->view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(table->view, &QWidget::customContextMenuRequested, &page, &Dashboard::_fiche_menu);
  QObject::connect(table, &FicheTable::star_toggled, &page,
                   [this](const FicheRowRef& row) { _on_star(row); });
  card_lay->addWidget(table, 1);

  _left = new QVBoxLayout;
  _left->setSpacing(0);
  _left->addWidget(_fiches_card, 0);

  if (page.neighbours.make_backdrop) sky = page.neighbours.make_backdrop(&page);
  if (!sky) sky = new PageBackground(&page);
  sky->lower();

  panel->installEventFilter(&page);
  table_grip = new TableGrip(page, _fiches_card);
  _fiches_card->installEventFilter(&page);
}

// The spacer has stretch 1 against the card's 0, so it takes the height a shortened table leaves
// free and the card stays at the top.
void FichesBlock::build_spacer(QFrame* panel, QHBoxLayout* body) {
  sky_spacer = new QWidget(panel);
  sky_spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
  _left->addWidget(sky_spacer, 1);
  body->addLayout(_left, 1);
}

FichesBlock::Shown FichesBlock::shown() const {
  return {_table_mode(), _type_filter, _drag_rows, _rows_view};
}

const QWidget& FichesBlock::card() const {
  return *_fiches_card;
}

FichesBlock::Toolbar FichesBlock::toolbar() const {
  const auto widgets = [](const QHBoxLayout* row) {
    std::vector<const QWidget*> out;
    for (int i = 0; i < row->count(); ++i)
      if (const QWidget* w = row->itemAt(i)->widget()) out.push_back(w);
    return out;
  };
  return {widgets(_toolbar_row1), widgets(_toolbar_row2), _toolbar_box->spacing()};
}

// Adds up the first row as if the filters were all in it, wherever they are now, so moving them
// down does not change the answer. With a search field of 200, four filters of 90 and two visible
// buttons of 100, the gaps of 8 give 200 + 4 × 98 + 2 × 108 = 808. A card 820 wide offers 820 - 24
// - 2 = 794, so it is crowded.
bool FichesBlock::_toolbar_crowded() const {
  const int gap = _toolbar_row1->spacing();
  int need = fiche_search->minimumWidth();
  for (QPushButton* b : _filter_btns) need += gap + b->sizeHint().width();
  for (QWidget* w :
       {static_cast<QWidget*>(page.form().panel_toggle), static_cast<QWidget*>(page.form().side_btn),
        static_cast<QWidget*>(expand_btn), static_cast<QWidget*>(hide_btn)})
    if (w && !w->isHidden()) need += gap + w->sizeHint().width();
  const QMargins m = _toolbar_box->contentsMargins();
  const QMargins card = _fiches_card->layout()->contentsMargins();
  return _fiches_card->width() - m.left() - m.right() - card.left() - card.right() < need;
}

// Asking for one row is only a wish: false still gives two rows when _toolbar_crowded says so. The
// buttons move only when the result differs from the present arrangement.
void FichesBlock::_arrange_toolbar(bool compact) {
  // A row too short for every button sends the filters down too, or the buttons would be cut.
  compact = compact || _toolbar_crowded();
  if (compact == _toolbar_compact) return;
  _toolbar_compact = compact;
  for (size_t i = 0; i < _filter_btns.size(); ++i) {
    QPushButton* b = _filter_btns[i];
    if (compact) {
      _toolbar_row1->removeWidget(b);
      _toolbar_row2->addWidget(b);
    } else {
      _toolbar_row2->removeWidget(b);
      // Slot 0 is the search field, so filter i goes back to slot i + 1: the filters return in
      // their order, ahead of the drawer's buttons.
      _toolbar_row1->insertWidget(static_cast<int>(i) + 1, b);
    }
  }
  _toolbar_box->setSpacing(compact ? 8 : 0);
}

int FichesBlock::table_rows() const {
  return settings::TABLE_ROWS.read(page.app.state().config);
}

int FichesBlock::_row_h() const {
  return table->view->verticalHeader()->defaultSectionSize();
}

// The height the card takes besides its rows (toolbar, header, margins), measured as the gap
// between two laid-out heights. It is right only once the layouts have run.
int FichesBlock::_table_extra() const {
  return _fiches_card->height() - table->view->viewport()->height();
}

int FichesBlock::_card_room() const {
  // The card ends above the menu's row: the rows asked for never push it under that row.
  return page.height() - page.layout()->contentsMargins().bottom() - page._below_body() -
         _fiches_card->mapTo(&page, QPoint(0, 0)).y();
}

// How many whole rows fit in the room left. With a room of 600, an extra of 130 and rows of 36,
// 470 / 36 = 13.05 gives 13. The row height is raised to at least 1 so that the division cannot be
// by zero.
int FichesBlock::_max_table_rows() const {
  const int diff = _card_room() - _table_extra();
  const int row_h = std::max(1, _row_h());
  // Rounded down, so a room smaller than the card's extra height also ends at 1.
  return std::max(1, static_cast<int>(std::floor(static_cast<double>(diff) / row_h)));
}

// Hidden wins over everything else. Without the sky there is nothing to show under a shortened
// table, so the mode is full whatever the expanded setting says.
std::string FichesBlock::_table_mode() const {
  const Json& cfg = page.app.state().config;
  if (settings::TABLE_HIDDEN.read(cfg)) return "hidden";
  if (!_sky_on() || settings::TABLE_EXPANDED.read(cfg)) return "full";
  return "rows";
}

void FichesBlock::_apply_table_rows(std::optional<int> rows) {
  _apply_table_rows_now(rows);
}

// Sets the card's height for a count of rows, the stored one when none is given. Outside the rows
// mode, or while the table is not visible, it does nothing and leaves the height to
// apply_sky_visibility.
void FichesBlock::_apply_table_rows_now(std::optional<int> rows) {
  if (!table_grip) return;
  if (_table_mode() != "rows" || !table->isVisible()) return;
  int n = rows.value_or(table_rows());
  // The room wins over the floor here: fewer than TABLE_ROWS_MIN rows show when no more fit.
  n = std::min(std::max(TABLE_ROWS_MIN, n), _max_table_rows());
  // Ten rows of 36 with an extra of 130 give 130 + 360 + 2 = 492.
  int h = _table_extra() + n * _row_h() + 2;
  h = std::min(h, std::max(120, _card_room()));
  if (_fiches_card->minimumHeight() != h || _fiches_card->maximumHeight() != h)
    _fiches_card->setFixedHeight(h);
  page.form()._sync_panel();
}

// Called by the drawer's grip while the two heights are linked: a height in pixels becomes a count
// of rows, applied at once but kept in _drag_rows until save_table_rows.
void FichesBlock::drag_table_to(int h) {
  Json& cfg = page.config();
  // The expanded setting has to go first: while it is on the mode is full and _apply_table_rows
  // would return without doing anything.
  if (settings::TABLE_EXPANDED.read(cfg) && _sky_on()) {
    settings::TABLE_EXPANDED.write(cfg, false);  // written by the save that ends the drag
    apply_sky_visibility();
  }
  // Here the floor wins: the count kept is never below TABLE_ROWS_MIN.
  const int n = dashboard::rows_for_height(h, _table_extra(), _row_h(), _max_table_rows());
  if (_drag_rows != n) {
    _drag_rows = n;
    _apply_table_rows(n);
  }
}

// One save stores both the dragged count and the expanded setting that drag_table_to may have
// turned off. After a press without movement _drag_rows is empty, and the stored count stays as it
// was.
void FichesBlock::save_table_rows() {
  if (_drag_rows) settings::TABLE_ROWS.write(page.config(), *_drag_rows);
  page.save_config();
  _drag_rows.reset();
}

void FichesBlock::toggle_table_hidden() {
  settings::TABLE_HIDDEN.write(page.config(), !settings::TABLE_HIDDEN.read(page.config()));
  page.save_config();
  apply_sky_visibility();
}

void FichesBlock::toggle_table_expanded() {
  settings::TABLE_EXPANDED.write(page.config(), !settings::TABLE_EXPANDED.read(page.config()));
  page.save_config();
  apply_sky_visibility();
}

// ---------------------------------------------------------------- sky

void FichesBlock::_fit_sky() {
  if (!sky) return;
  sky->setGeometry(page.rect());
  sky->lower();
}

bool FichesBlock::_sky_on() const {
  return settings::SHOW_SKY.read(page.app.state().config);
}

// Must run after each change of the settings it reads, and after the drawer opens or closes,
// because an open drawer shortens the labels.
void FichesBlock::apply_sky_visibility() {
  const Json& cfg = page.app.state().config;
  const bool hidden = settings::TABLE_HIDDEN.read(cfg);
  const bool short_labels = page.form()._panel_open;
  const bool sky_on = _sky_on();
  hide_btn->setText(hidden ? (short_labels ? QStringLiteral("⊞") : QStringLiteral("▴  Afficher le tableau"))
                           : (short_labels ? QStringLiteral("⊟") : QStringLiteral("▾  Masquer")));
  hide_btn->setToolTip(hidden ? QStringLiteral("Réafficher le tableau des fiches")
                              : QStringLiteral("Masquer complètement le tableau des fiches"));
  fiche_search->setVisible(!hidden);
  for (QPushButton* b : _filter_btns) b->setVisible(!hidden);
  table->setVisible(!hidden);
  sky->setVisible(sky_on);
  const QString sheet = main_panel_sheet(sky_on);
  if (page._main_panel->styleSheet() != sheet) page._main_panel->setStyleSheet(sheet);
  soften_cards({_fiches_card, page.side().sidebar}, sky_on);
  const std::string mode = _table_mode();
  // Lifts the height fixed for an earlier mode: without this a card going to the full mode would
  // stay at its old size. The rows mode gets its height back from the deferred call below.
  _fiches_card->setMinimumHeight(0);
  _fiches_card->setMaximumHeight(QWIDGETSIZE_MAX);
  _left->setStretchFactor(_fiches_card, mode == "full" ? 1 : 0);
  sky_spacer->setVisible(mode != "full");
  // The table and the filters were hidden above, and hidden widgets take no room in a layout, so
  // the size hint comes down to what is left of the toolbar.
  if (mode == "hidden") _fiches_card->setFixedHeight(_fiches_card->sizeHint().height());
  table_grip->setVisible(mode == "rows");
  expand_btn->setVisible(!hidden && sky_on);
  const bool expanded = settings::TABLE_EXPANDED.read(cfg);
  expand_btn->setChecked(expanded);
  expand_btn->setText(expanded ? (short_labels ? QStringLiteral("▾") : QStringLiteral("▾  Réduire"))
                               : (short_labels ? QStringLiteral("▴") : QStringLiteral("▴  Agrandir")));
  expand_btn->setToolTip(expanded
                             ? QStringLiteral("Revenir à ") + QString::number(table_rows()) +
                                   QStringLiteral(" fiches (le ciel se voit dessous)")
                             : QStringLiteral("Agrandir le tableau sur toute la hauteur\n(ou tirer la petite "
                                              "barre sous le tableau)"));
  // Deferred because the row count is worked out from laid-out heights, and the changes above
  // reach those only when the layouts run.
  page.defer([this] { _apply_table_rows(); });
  // _apply_table_rows returns before its own panel sync in the full and hidden modes, so the panel
  // is synced here as well.
  page.defer([this] { page.form()._sync_panel(); });
}

void FichesBlock::toggle_sky(bool on) {
  settings::SHOW_SKY.write(page.config(), on);
  page.save_config();
  apply_sky_visibility();
}

void FichesBlock::_fill_table() {
  _search.reset();  // a fill of its own supersedes a search under way
  // Every change of cards ends in a fill: the searches typed after it compare each card's fields
  // with those of its kept text once.
  _haystacks.cards_changed();
  AppState& st = page.app.state();
  ViewCards pairs = page._visible_pairs();
  const std::string today = st.clock().today_str();
  // The header reads the pairs before they are moved into the fill below.
  page.head()._update_stats(pairs, today);
  const TableQuery q{page.app.view().fiche_filter, page.app.view().fiche_query, _type_filter};
  _excluded = st.due_rules().srs_excluded_modules();
  _show_fill(fill_table(st.current_module, std::move(pairs), q, today, *_excluded, &_haystacks));
}

void FichesBlock::_show_fill(TableFill fill) {
  const std::optional<std::string>& name = page.app.state().current_module;
  table->set_kind_header(_type_filter);
  const std::tuple view{name, page.app.view().fiche_filter, page.app.view().fiche_query, _type_filter};
  // The flag is true only when the module, the filter, the search and the kind all match the last
  // fill; an emptied _rows_view matches nothing. The new view is recorded after the comparison, or
  // it would always match.
  table->set_rows(std::move(fill.rows), fill.empty_text, _rows_view == view);
  _rows_view = view;
  page.app.view().table_view = {name, std::move(fill.shown)};
}

void FichesBlock::_start_search() {
  AppState& st = page.app.state();
  const TableQuery q{page.app.view().fiche_filter, page.app.view().fiche_query, _type_filter};
  _search = std::make_unique<TableSearch>(st, st.current_module, q, st.clock().today_str(), &_haystacks);
  // A timer left by the search before carries the old number. If it was set in round 5 and a key
  // starts round 6, it finds 5 against 6 and does nothing, so two timers never step the same
  // search.
  ++_search_round;
  _search_step();
}

void FichesBlock::_search_step() {
  // _fill_table drops the search without changing the round, so a timer still pending passes its
  // own test and has to stop here.
  if (!_search) return;
  // A part at a time, the keys typed meanwhile handled between the parts; a key starts the
  // search again, so only the last text typed is searched to the end.
  if (!_search->step(SEARCH_PART)) {
    // For 40000 cards the parts end at 16384, 32768 and 40000 at best, so the search takes at
    // least three steps. With the page as context, the timer is dropped if the page is destroyed.
    QTimer::singleShot(0, &page, [this, round = _search_round] {
      if (round == _search_round) _search_step();
    });
    return;
  }
  TableFill fill = _search->take();
  _search.reset();
  _show_fill(std::move(fill));
}

bool FichesBlock::searching() const {
  return _search != nullptr;
}

void FichesBlock::set_fiche_filter(const std::string& key) {
  page.app.view().fiche_filter = key;
  // Forgetting the last view makes the next fill count as a new one, even when the same filter is
  // pressed again.
  _rows_view.reset();
  page.update_fiches_list();
}

void FichesBlock::_on_fiche_search(const QString& text) {
  page.app.view().fiche_query = text.toStdString();
  _rows_view.reset();
  // The header's figures follow the view's cards, which a search leaves as they were.
  _start_search();
}

void FichesBlock::_on_star(const FicheRowRef& row) {
  if (!row || !row->fiche) return;
  // The mark is changed on the row the table handed over, so refreshing that one row is enough and
  // no fill is started here.
  row->fav = page.app.state().toggle_favorite(row->fiche, &page);
  table->refresh_row(row);
  if (row->fav) table->pop_star(page.app.link(), row);
  page.update_module_list();
}

}  // namespace korvane

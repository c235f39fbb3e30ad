/*
 * The card table: a view whose selection serves as the ticks, a text laid over an empty list, and
 * a footer. Presses and drags in the tick column write to the selection model, and its
 * selectionChanged leads to _update_footer, which works out the counts, the buttons shown and the
 * header's tick sign again. Opening a row, clicking a star and clicking the type header change
 * nothing here: they leave as signals. set_rows refreshes the footer itself, because a model reset
 * clears the selection without that signal.
 */
#include "ui/dashboard/fiche_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dashboard/fiche_delegate.h"
#include "ui/kit/anim.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

constexpr int ROW_H = 50;
// Pixels scrolled for each mouse move while a tick drag is outside the viewport; the view scrolls
// per pixel, so the bar's value counts pixels.
constexpr int EDGE_SCROLL = 24;
constexpr int NARROW_W = 640;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view

FicheView::FicheView(QWidget* parent) : QTableView(parent) {}

// The two ends may come in either order: an anchor at 9 and a press on 4 cover rows 4 to 9. The
// range goes to the selection model in one call, so the footer is not worked out again for each
// row.
void FicheView::_set_rows(int a, int b, bool on) {
  const int last = model()->columnCount() - 1;
  const QItemSelection range(model()->index(std::min(a, b), 0), model()->index(std::max(a, b), last));
  selectionModel()->select(
      range, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void FicheView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && event->button() == Qt::LeftButton) {
    if (index.column() == C_STAR) {
      // Returning without the base class keeps a click on the star from changing the ticks.
      emit star_clicked(index.row());
      return;
    }
    if (index.column() == C_CHECK) {
      const int row = index.row();
      // A Shift press ticks the range and never unticks it. With no earlier press to start from,
      // it acts as a plain one.
      if ((event->modifiers() & Qt::ShiftModifier) && _last_check) {
        // The anchor may come from a longer list than the one shown now.
        const int anchor = std::min(*_last_check, model()->rowCount() - 1);
        // An anchor of 12 in a list that now has 5 rows has become 4 here.
        _set_rows(anchor, row, true);
      } else {
        // The first box decides for the whole drag: pressed on a ticked row, it unticks. The
        // ticked rows are noted before _set_rows changes this one, because the drag works from the
        // state before the press.
        const bool on = !selectionModel()->isRowSelected(row, {});
        std::set<int> before;
        for (const QModelIndex& r : selectionModel()->selectedRows()) before.insert(r.row());
        _check_drag = CheckDrag{row, on, std::move(before)};
        _set_rows(row, row, on);
      }
      _last_check = row;
      // Moves the current cell here for the keyboard, while NoUpdate leaves the ticks as they were
      // just set.
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

void FicheView::mouseMoveEvent(QMouseEvent* event) {
  if (!_check_drag || !(event->buttons() & Qt::LeftButton)) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  // Above or below the viewport the list scrolls. indexAt would find the rows scrolled out of sight
  // there, and the drag would tick rows the student cannot see instead of bringing them in.
  QScrollBar* bar = verticalScrollBar();
  if (pos.y() < 0) {
    // setValue stays within the bar's range, so the scrolling stops by itself at the first row. No
    // tick changes until the pointer is back over the rows.
    bar->setValue(bar->value() - EDGE_SCROLL);
    return;
  }
  if (pos.y() > viewport()->height()) {
    bar->setValue(bar->value() + EDGE_SCROLL);
    return;
  }
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return;
  const int reached = index.row();
  const int last = model()->columnCount() - 1;
  // The wanted ticks are worked out at each move from the rows ticked before the press, the row
  // pressed and the row reached, not from what the previous move left.
  QItemSelection wanted;
  for (const auto& [first, end] :
       tick_drag_runs(_check_drag->before, _check_drag->row, reached, _check_drag->on))
    wanted.select(model()->index(first, 0), model()->index(end, last));
  // Replacing the whole selection in one call also removes the ticks that an earlier move set and
  // this one no longer wants.
  selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // A later Shift press starts its range where the drag ended.
  _last_check = reached;
}

void FicheView::mouseReleaseEvent(QMouseEvent* event) {
  _check_drag.reset();
  QTableView::mouseReleaseEvent(event);
}

void FicheView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter joins the double-click here: both end in the table's own open_requested.
    emit open_requested();
    return;
  }
  QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The table

FicheTable::FicheTable(const Theme& theme_, const std::vector<FicheAction>& actions, QWidget* parent)
    : QFrame(parent), theme(theme_) {
  const QString bg_panel = theme.role("bg_panel");
  const QString fg_muted = theme.role("fg_muted");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  model = new FicheModel(this);
  view = new FicheView(this);
  view->setModel(model);
  view->setItemDelegate(new FicheDelegate(this));

  // Selecting whole rows is what lets selectedRows() count ticks, since it lists only rows
  // selected in every column.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setShowGrid(false);
  // Moves then arrive with no button held too, so the hover can follow the pointer.
  view->setMouseTracking(true);
  QHeaderView* vertical = view->verticalHeader();
  vertical->hide();
  // Every row the same height, never measured: a refill of thousands of rows asks nothing per row.
  vertical->setSectionResizeMode(QHeaderView::Fixed);
  vertical->setDefaultSectionSize(ROW_H);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->verticalScrollBar()->setSingleStep(24);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFocusPolicy(Qt::StrongFocus);

  QHeaderView* header = view->horizontalHeader();
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionResizeMode(QHeaderView::Fixed);
  // The question takes what the five fixed columns leave. They add up to 426, so a viewport 1000
  // wide gives it 574, and no horizontal scroll bar is needed.
  header->setSectionResizeMode(C_TEXT, QHeaderView::Stretch);
  header->resizeSection(C_CHECK, 44);
  header->resizeSection(C_STAR, 34);
  header->resizeSection(C_NUM, 86);
  header->resizeSection(C_KIND, 112);
  header->resizeSection(C_DUE, 150);
  header->setFixedHeight(36);

  connect(header, &QHeaderView::sectionClicked, this, &FicheTable::_on_head_click);
  connect(view, &QAbstractItemView::doubleClicked, this, [this] { emit open_requested(); });
  connect(view, &FicheView::open_requested, this, &FicheTable::open_requested);
  connect(view, &FicheView::star_clicked, this, [this](int r) {
    if (r >= 0 && r < model->rowCount()) emit star_toggled(model->row(static_cast<size_t>(r)));
  });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _update_footer(); });
  layout->addWidget(view, 1);

  empty = label({}, {.size = 13, .color = fg_muted, .wrap = true});
  empty->setAlignment(Qt::AlignCenter);
  // As a child of the viewport and in no layout, the text lies over the rows' area; _place_empty
  // sets its geometry by hand.
  empty->setParent(view->viewport());
  empty->hide();

  auto* footer = new QFrame(this);
  footer->setStyleSheet(
      QStringLiteral("QFrame { background: ") + blend(bg_panel, theme.role("bg_main"), 0.6) +
      QStringLiteral("; border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(14, 6, 8, 6);
  count_label = label({}, {.size = 12, .color = fg_muted});
  row->addWidget(count_label);
  all_btn = ghost_button({}, {.on_click = [this] { select_all(true); }, .height = 28, .size = 11});
  none_btn = ghost_button(QStringLiteral("✕  Désélectionner"),
                          {.on_click = [this] { select_all(false); }, .height = 28, .size = 11});
  all_btn->hide();
  none_btn->hide();
  row->addWidget(all_btn);
  row->addWidget(none_btn);
  // The actions keep their texts whole on a narrow card: they go on a second line instead. Their
  // box takes the rest of the row and keeps them at its right edge.
  auto* actions_box = new QWidget(footer);
  actions_box->setAttribute(Qt::WA_TranslucentBackground);
  auto* actions_row = new FlowRow(actions_box, row->spacing(), true);
  row->addWidget(actions_box, 1);
  for (const FicheAction& action : actions) {
    QPushButton* btn = color_button(action.text, action.color,
                                    {.on_click = action.callback,
                                     .height = 30,
                                     .radius = 8,
                                     .size = 12,
                                     .padding = QStringLiteral("4px 14px")});
    btn->hide();
    // Kept on the button so that _update_footer can tell the two kinds apart without the list of
    // actions.
    btn->setProperty("_single", action.single);
    action_btns.push_back(btn);
    actions_row->addWidget(btn);
  }
  layout->addWidget(footer);
}

void FicheTable::set_rows(LazyFicheRows rows, const QString& empty_text, bool keep_scroll) {
  QScrollBar* bar = view->verticalScrollBar();
  const int was = bar->value();
  // Read before the rows are moved into the model.
  const bool none = rows.empty();
  model->set_rows(std::move(rows), empty_text);
  if (keep_scroll) {
    // The layout is done at once, because the bar's maximum still belongs to the old rows until
    // then. A position of 900 with a new maximum of 600 ends at 600.
    view->doItemsLayout();
    bar->setValue(std::min(was, bar->maximum()));
  } else {
    view->scrollToTop();
  }
  empty->setText(empty_text);
  empty->setVisible(none);
  _place_empty();
  _update_footer();
}

void FicheTable::refresh_row(const FicheRowRef& row) {
  // A row never made was never painted: there is nothing to repaint.
  const std::optional<size_t> found = model->listing().find(row.get());
  if (!found) return;
  const int r = static_cast<int>(*found);
  // The range covers the whole row, so the tint, the star and the texts are all painted again from
  // the record.
  emit model->dataChanged(model->index(r, 0), model->index(r, model->columnCount() - 1));
}

void FicheTable::pop_star(const AppLink* app, const FicheRowRef& row) {
  // The callback holds the record, so its address stays its own while the entry exists.
  auto set_scale = [this, row](double v) {
    // The scale is stored before the repaint is asked for, so that the delegate finds it.
    star_scale[row.get()] = v;
    refresh_row(row);
    // At exactly 1.0 the entry can go, as the delegate takes a missing one for 1. The map thus
    // keeps only stars still away from their normal size.
    if (v == 1.0) star_scale.erase(row.get());
  };
  pulse(app, set_scale, 1.6, 300, this);
}

std::vector<int> FicheTable::selected_row_numbers() const {
  std::vector<int> out;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) out.push_back(index.row());
  // selectedRows() promises no order, so the numbers are sorted into the order shown.
  std::sort(out.begin(), out.end());
  return out;
}

FicheRows FicheTable::selected_rows() const {
  FicheRows out;
  for (int r : selected_row_numbers())
    if (r < model->rowCount()) out.push_back(model->row(static_cast<size_t>(r)));
  return out;
}

// These are the records' own indexes, not row numbers in the view. They are sorted again because
// the list may show the records in another order.
std::vector<long long> FicheTable::curselection() const {
  std::vector<long long> out;
  for (const FicheRowRef& row : selected_rows()) out.push_back(row->index);
  std::sort(out.begin(), out.end());
  return out;
}

void FicheTable::select_all(bool state) {
  if (state)
    view->selectAll();
  else
    view->clearSelection();
}

void FicheTable::set_kind_header(const std::optional<QString>& kind) {
  if (model->head_kind == kind) return;
  model->head_kind = kind;
  emit model->headerDataChanged(Qt::Horizontal, C_KIND, C_KIND);
}

void FicheTable::_on_head_click(int section) {
  if (section == C_KIND) {
    emit kind_clicked();
  } else if (section == C_CHECK) {
    const int total = model->rowCount();
    const auto n = static_cast<int>(view->selectionModel()->selectedRows().size());
    // With 3 of 10 rows ticked the click ticks them all; only a full selection is cleared. An
    // empty list has 0 of 0 and must not pass for fully ticked.
    if (total > 0 && n == total)
      view->clearSelection();
    else
      view->selectAll();
  }
}

void FicheTable::_update_footer() {
  const int total = model->rowCount();
  const auto n = static_cast<long long>(view->selectionModel()->selectedRows().size());
  const FooterState s = footer_state(n, total);
  count_label->setText(s.count_text);
  for (QPushButton* btn : action_btns)
    btn->setVisible(btn->property("_single").toBool() ? s.single_visible : s.other_visible);
  all_btn->setText(s.all_text);
  all_btn->setVisible(s.all_visible);
  none_btn->setVisible(s.none_visible);
  // This runs at each selection change, drags included, so the header is told to repaint only when
  // its sign differs.
  if (model->head_check != s.head_check) {
    model->head_check = s.head_check;
    emit model->headerDataChanged(Qt::Horizontal, C_CHECK, C_CHECK);
  }
}

void FicheTable::_place_empty() {
  const int w = view->viewport()->width();
  // 40 pixels stay free on each side: a viewport 800 wide gives 720. The width stops at 100, so a
  // very narrow viewport, or one not laid out yet, still gives a valid box.
  empty->setGeometry(40, 30, std::max(100, w - 80), 80);
}

void FicheTable::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  _place_empty();
  // Below 640 the number and type columns are hidden, which gives their 86 + 112 = 198 pixels to
  // the question. At exactly 640 they stay.
  const bool narrow = event->size().width() < NARROW_W;
  for (int col : {C_NUM, C_KIND})
    if (view->isColumnHidden(col) != narrow) view->setColumnHidden(col, narrow);
}

}  // namespace korvane

#include "ui/home/today_list.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

TodayList::TodayList(HomePage& page_) : page(page_) {}

void TodayList::show(const home::Dues& ordered, long long total_due) {
  today_title->setText(home::today_title(total_due));
  fill_rows(ordered);
  _n_due_modules = static_cast<int>(_ordered.size());
  _fit_rows();
  rows_area->verticalScrollBar()->setValue(0);
}

void TodayList::build(const Theme& th, QVBoxLayout* body) {
  // The today card.
  auto* today = new Card;
  auto* tl = new QVBoxLayout(today);
  tl->setContentsMargins(22, 14, 22, 14);
  tl->setSpacing(6);
  today_title = label({}, {.size = 16, .weight = "bold"});
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("TodayRows"));
  // The rows' buttons and counts take their look from the box: a sheet per widget would be parsed
  // again for each of hundreds of rows at every refresh.
  box->setStyleSheet(QStringLiteral("QWidget#TodayRows { background: transparent; }") +
                     button_style(page.col_b, {}, 9, {}, QStringLiteral("4px 14px"), 12, 32)
                         .replace(QStringLiteral("QPushButton"), QStringLiteral("QPushButton#RowReview")) +
                     QStringLiteral("QLabel#RowCount { color: ") + th.role("danger") + QStringLiteral("; }"));
  rows = new QGridLayout(box);
  rows->setContentsMargins(0, 0, 8, 0);
  rows->setHorizontalSpacing(14);
  rows->setVerticalSpacing(4);
  rows->setColumnStretch(0, 1);
  rows_area = new RowsArea;
  rows_area->setWidgetResizable(true);
  rows_area->setFrameShape(QFrame::NoFrame);
  rows_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  rows_area->viewport()->setAutoFillBackground(false);
  rows_area->setWidget(box);
  rows_area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QObject::connect(rows_area->verticalScrollBar(), &QScrollBar::rangeChanged, &page,
                   [this](int, int) { _update_more_hint(); });
  QObject::connect(rows_area->verticalScrollBar(), &QScrollBar::valueChanged, &page,
                   [this](int) { _grow_to_view(); });
  _n_due_modules = 0;
  more_hint = label({}, {.size = 11, .color = th.role("fg_muted")});
  tl->addWidget(today_title);
  tl->addWidget(rows_area);
  tl->addWidget(more_hint);
  body->addWidget(today);
  today_card = today;
}

// The rows' widgets are kept from one refresh to the next and only rewritten: a collection of
// hundreds of modules due would otherwise cost hundreds of new widgets at every refresh.
void TodayList::fill_rows(const home::Dues& ordered) {
  const Theme& th = page.app.theme();
  _ordered = ordered;
  const size_t now = std::max(_today_rows.size(), std::min(ordered.size(), FIRST_ROWS));
  for (size_t r = 0; r < std::min(ordered.size(), now); ++r) _fill_row(r);
  for (size_t r = ordered.size(); r < _today_rows.size(); ++r) {
    _today_rows[r].name->hide();
    _today_rows[r].count->hide();
    _today_rows[r].review->hide();
  }
  if (ordered.empty() && !_all_done) {
    _all_done = label(QStringLiteral("🎉  Tout est révisé pour aujourd'hui."),
                      {.size = 14, .color = th.role("success")});
    _ahead_btn = ghost_button(QStringLiteral("⏩  Réviser en avance"),
                              {.on_click = [this] { page._ahead(); }, .height = 32, .size = 12});
    rows->addWidget(_all_done, 0, 0);
    rows->addWidget(_ahead_btn, 0, 2);
  }
  if (_all_done) {
    _all_done->setVisible(ordered.empty());
    _ahead_btn->setVisible(ordered.empty());
  }
  _place_unmade();
}

// Row r of the today list shows the r-th module of _ordered; it is made when first needed.
void TodayList::_fill_row(size_t r) {
  AppState& st = page.app.state();
  if (r == _today_rows.size()) {
    TodayRow row;
    row.name = label({}, {.size = 14});
    row.count = label({}, {.size = 14, .weight = "bold"});
    row.count->setObjectName(QStringLiteral("RowCount"));
    row.review = new QPushButton(QStringLiteral("🧠  Réviser"));
    row.review->setObjectName(QStringLiteral("RowReview"));
    row.review->setMinimumHeight(32);
    row.review->setCursor(Qt::PointingHandCursor);
    QObject::connect(row.review, &QPushButton::clicked, &page,
                     [this, r] { page._review(_today_rows[r].module); });
    const int at = static_cast<int>(r);
    rows->addWidget(row.name, at, 0);
    rows->addWidget(row.count, at, 1, Qt::AlignRight);
    rows->addWidget(row.review, at, 2);
    _today_rows.push_back(row);
  }
  TodayRow& row = _today_rows[r];
  const auto& [module, count] = _ordered[r];
  row.module = module;
  const QString icon = st.is_pack_module(module) ? QStringLiteral("📦  ") : QStringLiteral("📚  ");
  row.name->setText(icon + text::qstr(leaf_of(module)));
  row.name->setToolTip(home::path_tip(module));
  row.count->setText(fr::number(count));
  for (QWidget* w :
       {static_cast<QWidget*>(row.name), static_cast<QWidget*>(row.count), static_cast<QWidget*>(row.review)})
    w->setVisible(true);
}

// Rows are made as the view comes near them: those it reaches and a turn's worth past them.
void TodayList::_grow_to_view() {
  if (_today_rows.size() >= _ordered.size()) return;
  const home::RowsMetrics m = _rows_metrics.value_or(home::RowsMetrics{});
  const int pitch = std::max(1, m.row_h + m.sp);
  const int bottom = rows_area->verticalScrollBar()->value() + rows_area->viewport()->height();
  const size_t reached = static_cast<size_t>(std::max(0, bottom) / pitch + 1);
  const size_t until = std::min(_ordered.size(), reached + ROWS_PER_TURN);
  if (until <= _today_rows.size()) return;
  for (size_t r = _today_rows.size(); r < until; ++r) _fill_row(r);
  _fit_rows();
}

void TodayList::_place_unmade() {
  const size_t made = std::min(_today_rows.size(), _ordered.size());
  const int left = static_cast<int>(_ordered.size() - made);
  if (_unmade) {
    rows->removeItem(_unmade);
    delete _unmade;
    _unmade = nullptr;
  }
  if (left == 0) return;
  const home::RowsMetrics m = _rows_metrics.value_or(home::RowsMetrics{});
  // Below the last row made, as tall as the rows it stands for and their spacings: the grid lays
  // no spacing before a row that holds only a spacer.
  _unmade = new QSpacerItem(0, left * (m.row_h + m.sp), QSizePolicy::Minimum, QSizePolicy::Fixed);
  rows->addItem(_unmade, static_cast<int>(_today_rows.size()), 0, 1, 3);
}

// The list's height follows its tallest row; past five rows it scrolls.
void TodayList::_fit_rows() {
  int row_h = 32;
  for (int i = 0; i < rows->count(); ++i)
    if (QWidget* w = rows->itemAt(i)->widget(); w && !w->isHidden())
      row_h = std::max(row_h, w->sizeHint().height());
  const int n = static_cast<int>(_ordered.size());
  _rows_metrics = home::rows_metrics(n, row_h, rows->verticalSpacing());
  const int h_max = home::rows_max(std::max(1, n), *_rows_metrics);
  rows_area->setMinimumHeight(_rows_min());
  rows_area->setMaximumHeight(h_max);
  rows_area->want_h = h_max;
  _place_unmade();
  rows_area->updateGeometry();
  _update_more_hint();
}

int TodayList::_rows_min() const {
  return home::rows_min(_rows_metrics.value_or(home::RowsMetrics{}), page._compact);
}

void TodayList::_update_more_hint() {
  const bool cut = rows_area->verticalScrollBar()->maximum() > 0;
  more_hint->setText(home::more_hint(cut, _n_due_modules));
  more_hint->setVisible(cut);
}

}  // namespace korvane

/*
 * Draws a review history as a grid of coloured days and shows it below four figures in a modal
 * dialog. cell_rect() turns a week and weekday into a square and day_at() turns a point back into
 * a day; both rest on the same constants and must change together. Painting and tooltips read the
 * counts through a reference to the history, which therefore has to outlive the widget. The
 * dialog's legend copies its colours from the heat map, so the map is built first.
 */
#include "ui/srs_windows/regularity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "core/srs/srs_windows.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// One entry per row, Monday first. An empty string leaves the row without a label, which
// paintEvent() tests by its first character.
constexpr const char* DAYS_SHORT[] = {"Lun", "", "Mer", "", "Ven", "", ""};

}  // namespace

Heatmap::Heatmap(const Theme& theme, const Json& history_, const QDate& today_, int weeks_, QWidget* parent)
    : QWidget(parent),
      history(history_),
      weeks(weeks_),
      today(today_),
      start(srs_windows::heat_start(today_, weeks_)) {
  const QString panel = theme.role("bg_panel"), accent = theme.role("accent");
  empty = QColor(blend(panel, theme.role("fg_muted"), 0.14));
  // One share per entry of `levels`: the loop below runs to levels.size(), so both arrays must
  // keep the same length.
  const double shares[] = {0.3, 0.55, 0.8, 1.0};
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = QColor(blend(panel, accent, shares[i]));
  text = QColor(theme.role("fg_muted"));
  // With the default 53 weeks this gives 34 + 53 × 16 = 882 pixels by 20 + 7 × 16 + 4 = 136.
  setFixedSize(LEFT + weeks * STEP, TOP + 7 * STEP + 4);
  // Without tracking, Qt sends move events only while a button is held, and hovering would show no
  // tooltip.
  setMouseTracking(true);
}

// No level means that the day is painted with `empty`. A level serves as an index into `levels`,
// so it must lie between 0 and 3.
std::optional<QColor> Heatmap::level(long long n) const {
  const std::optional<int> l = srs_windows::heat_level(n);
  if (!l) return std::nullopt;
  return levels[size_t(*l)];
}

// Week 2, weekday 3 starts at x = 34 + 2 × 16 = 66 and y = 20 + 3 × 16 = 68, and is 13 pixels wide
// and high.
QRectF Heatmap::cell_rect(int week, int wd) const {
  return QRectF(LEFT + week * STEP, TOP + wd * STEP, CELL, CELL);
}

std::optional<QDate> Heatmap::day_at(const QPointF& pos) const {
  // floor() matters left of the grid: x = 30 gives -0.25, hence week -1, which is rejected below,
  // whereas a plain cast would round it to week 0. The division uses STEP, so the gap after a cell
  // counts as part of that cell.
  const int week = int(std::floor((pos.x() - LEFT) / STEP));
  const int wd = int(std::floor((pos.y() - TOP) / STEP));
  if (week < 0 || week >= weeks || wd < 0 || wd >= 7) return std::nullopt;
  // Columns are whole weeks: week 2, weekday 3 is 17 days after `start`.
  const QDate d = start.addDays(7 * week + wd);
  // The days after today in the last week are not drawn, so they must not answer to the pointer
  // either.
  if (d > today) return std::nullopt;
  return d;
}

void Heatmap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(korvane::font(10));
  p.setPen(text);
  for (int wd = 0; wd < 7; ++wd) {
    if (!*DAYS_SHORT[wd]) continue;
    const QRectF r = cell_rect(0, wd);
    // The box starts 2 pixels above the cell and is 4 pixels taller, so the label stays centred on
    // its row.
    p.drawText(QRectF(0, r.top() - 2, LEFT - 6, CELL + 4), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(DAYS_SHORT[wd]));
  }
  int last_month = 0;
  for (int week = 0; week < weeks; ++week) {
    const QDate first = start.addDays(7 * week);
    // A month is named over the column whose first day falls within its first seven days. With
    // columns starting on 20 March, 27 March and 3 April, only the last one gets a label, for
    // April.
    if (first.month() != last_month && first.day() <= 7) {
      const QRectF r = cell_rect(week, 0);
      // The cells of the previous column left the painter without a pen, and text drawn that way
      // would not appear.
      p.setPen(text);
      p.drawText(QRectF(r.left(), 0, 60, TOP - 4), Qt::AlignLeft | Qt::AlignBottom,
                 QString::fromUtf8(srs_windows::MONTHS_SHORT[size_t(first.month() - 1)]));
      last_month = first.month();
    }
    for (int wd = 0; wd < 7; ++wd) {
      const QDate d = first.addDays(wd);
      if (d > today) continue;
      const std::optional<QColor> c = level(srs_windows::day_count(history, d));
      p.setPen(Qt::NoPen);
      p.setBrush(c ? *c : empty);
      p.drawRoundedRect(cell_rect(week, wd), 3, 3);
    }
  }
}

void Heatmap::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<QDate> d = day_at(event->position());
  if (!d) {
    // `tip` is cleared along with the tooltip, so that it reflects the last pointer move.
    tip.clear();
    QToolTip::hideText();
    return;
  }
  tip = srs_windows::heat_tooltip(*d, srs_windows::day_count(history, *d));
  QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

RegularityDialog::RegularityDialog(SrsWindowsHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.main_window()) {
  AppState& st = host.state();
  const Theme& th = host.theme();
  const Json& hist = st.history().days();
  QVBoxLayout* lay = frame_dialog(this, host.main_window(), QStringLiteral("Régularité"), 1000, 430);
  lay->addWidget(
      label(QStringLiteral("📅  Régularité"), {.size = 20, .weight = "bold", .color = th.role("accent")}));
  const srs_windows::HistoryTotals totals = srs_windows::history_totals(hist);
  // Each caption agrees with the figure above it: 1 jour d'affilée, 2 jours d'affilée.
  struct Figure {
    long long n;
    const char16_t* one;
    const char16_t* many;
  };
  // The best streak has the same caption for one and for many, so both of its forms are identical.
  const Figure figures[] = {{st.history().streak(), u"jour d'affilée", u"jours d'affilée"},
                            {srs_windows::best_streak(hist), u"meilleure série", u"meilleure série"},
                            {totals.active, u"jour de révision", u"jours de révision"},
                            {totals.total, u"fiche révisée", u"fiches révisées"}};
  // Matched to `figures` by position. The loop below has a fixed bound of 4, so another figure
  // needs a colour here and a higher bound.
  const QString colours[] = {QStringLiteral("#F97316"), AMBER, th.role("accent"), GREEN};
  auto* stats = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    auto* tile = new Card;
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(14, 10, 14, 10);
    QLabel* value = label(fr::number(figures[i].n), {.size = 20, .weight = "bold", .color = colours[i]});
    values.push_back(value);
    tl->addWidget(value);
    captions.push_back(label(fr::agree(figures[i].n, figures[i].one, figures[i].many),
                             {.size = 11, .color = th.role("fg_muted")}));
    tl->addWidget(captions.back());
    stats->addWidget(tile, 1);
  }
  lay->addLayout(stats);
  lay->addSpacing(8);

  auto* panel = new Card;
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(18, 16, 18, 12);
  heatmap = new Heatmap(th, hist, st.clock().today());
  pl->addWidget(heatmap, 0, Qt::AlignHCenter);
  auto* legend = new QHBoxLayout;
  legend->addStretch(1);
  legend->addWidget(label(QStringLiteral("Moins"), {.size = 10, .color = th.role("fg_muted")}));
  // The legend shows five swatches: the colour of a day without a level, then the four levels in
  // rising order.
  std::vector<QColor> shown = {heatmap->empty};
  shown.insert(shown.end(), heatmap->levels.begin(), heatmap->levels.end());
  for (const QColor& c : shown) {
    auto* sw = new QWidget;
    sw->setFixedSize(12, 12);
    sw->setStyleSheet(QStringLiteral("background: ") + c.name() + QStringLiteral("; border-radius: 3px;"));
    swatches.push_back(sw);
    legend->addWidget(sw);
  }
  legend->addWidget(label(QStringLiteral("Plus"), {.size = 10, .color = th.role("fg_muted")}));
  pl->addLayout(legend);
  lay->addWidget(panel);
  // `note` stays null as soon as one card has been counted.
  if (totals.total == 0) {
    note = label(
        QStringLiteral("Les jours se colorent au fur et à mesure de vos sessions SRS (le suivi a commencé "
                       "le 24 octobre 2026)."),
        {.size = 12, .color = th.role("fg_muted"), .wrap = true});
    lay->addWidget(note);
  }
  lay->addStretch(1);
  QPushButton* close =
      color_button(QStringLiteral("Fermer"), th.role("accent"), {.height = 38, .radius = 10, .parent = this});
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  lay->addWidget(close);
}

void regularity_dialog(SrsWindowsHost& host) {
  // The dialog lives on the stack for the length of exec(), and its heat map with it.
  RegularityDialog dlg(host);
  dlg.exec();
}

}  // namespace korvane

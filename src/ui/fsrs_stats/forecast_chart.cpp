/*
 * Draws daily counts as bars and maps the pointer back to a day. Painting and mouse handling both
 * use _slot for a day's width, so the bar under the pointer and the highlighted one agree at any
 * widget size. The mouse handlers store the day in hover and request a repaint, which reads it to
 * pick bar colours.
 */
#include "ui/fsrs_stats/forecast_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "ui/kit/theme.h"

namespace korvane {

ForecastChart::ForecastChart(const Theme& theme, std::vector<int64_t> values_in, const QDate& today_in)
    : values(std::move(values_in)),
      bar(theme.role("accent")),
      bar_dim(blend(theme.role("bg_panel"), theme.role("accent"), 0.55)),
      grid(blend(theme.role("bg_panel"), theme.role("fg_muted"), 0.18)),
      text(theme.role("fg_muted")),
      today(today_in) {
  setMinimumHeight(190);
  setMouseTracking(true);
}

stats_texts::Scale ForecastChart::_scale() const {
  return stats_texts::chart_scale(values);
}

// The max avoids a division by zero on an empty list. A width of 638 with 30 values gives (638 -
// 34 - 4) / 30 = 20 pixels per day.
double ForecastChart::_slot() const {
  return (width() - LEFT - 4) / static_cast<double>(std::max<size_t>(1, values.size()));
}

void ForecastChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(korvane::font(9));
  const double h = height() - BOTTOM - TOP;
  const auto [step, top] = _scale();
  const double base = TOP + h;
  for (int k = 0; k < 4; ++k) {
    const double y = base - h * k / 3;
    p.setPen(grid);
    p.drawLine(LEFT, static_cast<int>(y), width() - 4, static_cast<int>(y));
    p.setPen(text);
    p.drawText(QRectF(0, y - 8, LEFT - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
               stats_texts::axis_label(step * k));
  }
  const double slot = _slot();
  const double bw = std::max(2.0, slot - 2);
  for (size_t i = 0; i < values.size(); ++i) {
    const double x = LEFT + static_cast<double>(i) * slot + 1;
    if (i % 7 == 0) {
      p.setPen(text);
      p.drawText(QRectF(x - 10, base + 4, 40, 16), Qt::AlignLeft,
                 stats_texts::day_label(static_cast<int>(i)));
    }
    const int64_t v = values[i];
    if (v == 0) continue;
    // Any non-zero count gets at least 2 pixels, so a small day stays visible beside a very large
    // one.
    const double bh = std::max(2.0, h * static_cast<double>(v) / top);
    const double r = std::min({4.0, bw / 2, bh});
    QPainterPath path;
    // The shape reaches r below the base line and the clip cuts that part off, leaving only the
    // top corners rounded.
    path.addRoundedRect(QRectF(x, base - bh, bw, bh + r), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(hover < 0 || static_cast<int>(i) == hover ? bar : bar_dim);
    p.setClipRect(QRectF(x, base - bh, bw, bh));
    p.drawPath(path);
    p.setClipping(false);
  }
}

void ForecastChart::mouseMoveEvent(QMouseEvent* event) {
  const double pos = (event->position().x() - LEFT) / _slot();
  // floor, not a plain cast: -0.4, just left of the first bar, must become -1 and not day 0.
  const auto i = static_cast<long long>(std::floor(pos));
  if (i >= 0 && i < static_cast<long long>(values.size())) {
    if (i != hover) {
      hover = static_cast<int>(i);
      update();
    }
    QToolTip::showText(event->globalPosition().toPoint(),
                       stats_texts::day_tooltip(today, static_cast<int>(i), values[static_cast<size_t>(i)]),
                       this);
    return;
  }
  leaveEvent(nullptr);
}

void ForecastChart::leaveEvent(QEvent*) {
  hover = -1;
  QToolTip::hideText();
  update();
}

}  // namespace korvane

#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/srs/stats_texts.h"

namespace korvane {

class Theme;

// Barres : fiches à réviser chaque jour (aujourd'hui = retards compris).
// One bar per day from today, a scale of three steps, a day label every seventh day and a
// tooltip per day; the other bars dim while the mouse is over a day.
class ForecastChart : public QWidget {
  Q_OBJECT
 public:
  static constexpr int LEFT = 34;    // the value labels' column
  static constexpr int BOTTOM = 22;  // the day labels' band under the base line
  static constexpr int TOP = 8;

  ForecastChart(const Theme& theme, std::vector<int64_t> values, const QDate& today);

  const std::vector<int64_t> values;
  const QColor bar, bar_dim, grid, text;
  int hover = -1;
  const QDate today;

  // The value axis drawn, and the width given to one day.
  stats_texts::Scale scale() const { return _scale(); }
  double day_width() const { return _slot(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The value axis, and the width given to one day.
  stats_texts::Scale _scale() const;
  double _slot() const;
};

}  // namespace korvane

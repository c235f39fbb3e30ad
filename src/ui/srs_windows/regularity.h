#pragma once

// The regularity window: the current and best streaks, the days with reviews, the cards reviewed,
// and a year of review days as a calendar heat map with its colour legend.

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QRectF>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/srs_windows/srs_host.h"

class QLabel;

namespace korvane {

// One rounded square per day over the last `weeks` weeks, a column per week and a row per
// weekday, Monday on top; hovering a day shows its date and count. Today and the colours are
// fixed when it is built; the history is the caller's own, read at every paint and tooltip.
class Heatmap : public QWidget {
  Q_OBJECT
 public:
  static constexpr int CELL = 13;
  static constexpr int GAP = 3;
  static constexpr int STEP = CELL + GAP;
  static constexpr int LEFT = 34;
  static constexpr int TOP = 20;

  Heatmap(const Theme& theme, const Json& history, const QDate& today, int weeks = 53,
          QWidget* parent = nullptr);

  std::optional<QColor> level(long long n) const;
  QRectF cell_rect(int week, int wd) const;
  // The day under a point of the widget, when it is a drawn day.
  std::optional<QDate> day_at(const QPointF& pos) const;

  const Json& history;
  const int weeks;
  QColor empty;
  std::array<QColor, 4> levels;
  QColor text;
  const QDate today;
  const QDate start;
  // The tooltip the last pointer move asked for; empty when it hid the tooltip.
  QString tip;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

class RegularityDialog : public QDialog {
  Q_OBJECT
 public:
  RegularityDialog(SrsWindowsHost& host, QWidget* parent = nullptr);

  // The four tile values: current streak, best streak, review days, cards reviewed.
  std::vector<QLabel*> values;
  // Their captions, each agreeing with its figure.
  std::vector<QLabel*> captions;
  std::vector<QWidget*> swatches;
  Heatmap* heatmap = nullptr;
  // The note shown while no review has been recorded, else null.
  QLabel* note = nullptr;
};

void regularity_dialog(SrsWindowsHost& host);

}  // namespace korvane

#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/storage/fiche.h"
#include "core/test_seam.h"

namespace korvane {

// The scroll area that frames a plate; it keeps its floating zoom buttons (`overlay`) in its
// top-right corner.
class PlateBox : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;
  QPointer<QWidget> overlay;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Largest plate picture kept scaled whole, in device pixels (64 MB); past it only the visible part
// of the plate, with a margin, is scaled.
inline constexpr qint64 PLATE_PIXMAP_BUDGET = 4096LL * 4096LL;

// One plate with the card's masks, fitted to the visible part of its frame, zoomed and centred.
// The owner drives it by writing the public fields and calling update() or relayout().
class OcclusionCanvas : public QWidget {
  Q_OBJECT
 public:
  OcclusionCanvas(FicheRef fiche, QScrollArea* scroll, QWidget* parent = nullptr);

  struct Geom {
    double s;
    int w, h, x, y;
  };
  Geom geom() const;
  void relayout();

  FicheRef fiche;
  QPointer<QScrollArea> scroll;
  bool show_answer = false;
  double zoom = 0;
  bool study_all = false;
  double fit_factor = 1.0;
  bool hide_all = false;
  bool veil = false;
  QImage img;
  QString bg;

  struct Key {
    int w = 0, h = 0;
    double dpr = 0;
    QRect part;
    bool operator==(const Key&) const = default;
  };

 signals:
  void double_clicked();
  void wheel_zoom(double step, QPointF pos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend struct TestSeam<OcclusionCanvas>;
  double _scale() const;
  // The scaled plate and what it was made for: drawn size, pixel ratio, and the part of the drawn
  // picture it covers (the whole of it unless the plate is past the budget).
  QPixmap _scaled;
  std::optional<Key> _key;

  QRect visible_part(const Geom& g, bool widened) const;
};

}  // namespace korvane

#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>
#include <tuple>

#include "core/test_seam.h"
#include "core/text/imaging.h"

namespace korvane {

// One picture fitted into the widget with a crop frame over it, held in image pixels: the mouse
// draws a new frame, moves it, or resizes it by eight handles. Never crops, never writes; every
// change of the frame is reported by `changed`.
class CropCanvas : public QWidget {
  Q_OBJECT
 public:
  // `img` is already upright and on white (_load_white); `accent` colours the frame.
  CropCanvas(const QImage& img, const QString& accent);

  QPointF to_canvas(double x, double y) const { return {ox + x * scale, oy + y * scale}; }
  QPointF to_image(double cx, double cy) const { return {(cx - ox) / scale, (cy - oy) / scale}; }
  imaging::Frame rect_canvas() const;
  // The frame still covers the whole picture, within half a pixel on every edge.
  bool is_full() const;

  QImage img;
  int iw = 0, ih = 0;
  imaging::Frame rect_;
  QString accent;
  double scale = 1.0, ox = 0.0, oy = 0.0;
  // How many times the picture was scaled for display (the cache is remade only on a new size).
  int pixmap_builds = 0;

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  friend struct TestSeam<CropCanvas>;

  // Fits the picture into the widget: the scale and the offsets of to_canvas and to_image.
  void _layout();
  // The handle, "move", or the empty string under a canvas point.
  QString _mode_at(double cx, double cy) const;

  struct Drag {
    QString mode;
    double px, py;
    imaging::Frame start;
  };
  std::optional<Drag> _drag;
  QPixmap _pm;
  std::optional<std::tuple<int, int, double>> _pm_key;
};

// The cursor shape shown over a mode of `_mode_at` (the cross for none).
Qt::CursorShape crop_cursor(const QString& mode);

}  // namespace korvane

/*
 * Draws a picture scaled to the widget and turns mouse drags into a crop frame kept in image
 * pixels. Painting recomputes the scale and offsets, and the mouse handlers convert through those
 * same values, so they rely on the last paint. A press records the frame and the pointer, each
 * move derives a new frame from that record, and the release keeps the result or goes back to the
 * recorded frame.
 */
#include "ui/images/crop_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <map>

namespace korvane {

namespace {

constexpr double MARGIN = 16;  // in all, across each direction: 8 on each side
constexpr double MAX_ZOOM = 4.0;
constexpr double FULL_TOLERANCE = 0.5;
constexpr int HANDLE = 8;

}  // namespace

Qt::CursorShape crop_cursor(const QString& mode) {
  static const std::map<QString, Qt::CursorShape> cursors = {
      {"nw", Qt::SizeFDiagCursor}, {"se", Qt::SizeFDiagCursor}, {"ne", Qt::SizeBDiagCursor},
      {"sw", Qt::SizeBDiagCursor}, {"n", Qt::SizeVerCursor},    {"s", Qt::SizeVerCursor},
      {"e", Qt::SizeHorCursor},    {"w", Qt::SizeHorCursor},    {"move", Qt::SizeAllCursor}};
  const auto it = cursors.find(mode);
  return it == cursors.end() ? Qt::CrossCursor : it->second;
}

CropCanvas::CropCanvas(const QImage& img_, const QString& accent_)
    : img(img_),
      iw(img_.width()),
      ih(img_.height()),
      rect_{0.0, 0.0, double(iw), double(ih)},
      accent(accent_) {
  // Without tracking, moves arrive only while a button is held and the cursor would not follow the
  // handles on hover.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setMinimumSize(300, 240);
}

void CropCanvas::_layout() {
  const double w = width(), h = height();
  // The tighter direction decides. An 800 × 600 picture in a 416 × 316 widget gives 400/800 and
  // 300/600, so the scale is 0.5 and ox and oy are both 8. The max with 1 avoids dividing by zero
  // for an empty picture.
  scale = std::min({(w - MARGIN) / std::max(iw, 1), (h - MARGIN) / std::max(ih, 1), MAX_ZOOM});
  ox = (w - iw * scale) / 2;
  oy = (h - ih * scale) / 2;
}

imaging::Frame CropCanvas::rect_canvas() const {
  const QPointF a = to_canvas(rect_[0], rect_[1]), b = to_canvas(rect_[2], rect_[3]);
  return {a.x(), a.y(), b.x(), b.y()};
}

bool CropCanvas::is_full() const {
  return rect_[0] <= FULL_TOLERANCE && rect_[1] <= FULL_TOLERANCE && rect_[2] >= iw - FULL_TOLERANCE &&
         rect_[3] >= ih - FULL_TOLERANCE;
}

QString CropCanvas::_mode_at(double cx, double cy) const {
  const QString mode = imaging::hit_test(rect_canvas(), cx, cy);
  // Inside a frame that still covers everything, a press draws a new frame rather than moving it.
  if (mode == QLatin1String("move") && is_full()) return {};
  return mode;
}

void CropCanvas::paintEvent(QPaintEvent*) {
  _layout();
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const int dw = int(iw * scale), dh = int(ih * scale);
  const double dpr = devicePixelRatioF();
  const auto key = std::make_tuple(dw, dh, dpr);
  // The screen's pixel ratio is part of the key because the bitmap is built in physical pixels:
  // 400 units at ratio 2 need 800 pixels. Dragging the frame changes nothing in the key, so those
  // repaints skip the slow scaling.
  if (_pm_key != key) {
    const QImage scaled = img.scaled(std::max(1, int(dw * dpr)), std::max(1, int(dh * dpr)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _pm = QPixmap::fromImage(scaled);
    _pm.setDevicePixelRatio(dpr);
    _pm_key = key;
    ++pixmap_builds;
  }
  p.drawPixmap(QPointF(ox, oy), _pm);

  const auto [x0, y0, x1, y1] = rect_canvas();
  const double ix0 = ox, iy0 = oy, ix1 = ox + dw, iy1 = oy + dh;
  const QColor shade(0, 0, 0, 120);
  const auto band = [&](double ax, double ay, double bx, double by) {
    if (bx - ax > 0 && by - ay > 0) p.fillRect(QRectF(QPointF(ax, ay), QPointF(bx, by)), shade);
  };
  // The top and bottom bands span the full width and the side bands only the frame's height, so no
  // two translucent bands overlap and darken twice.
  band(ix0, iy0, ix1, y0);
  band(ix0, y1, ix1, iy1);
  band(ix0, y0, x0, y1);
  band(x1, y0, ix1, y1);

  p.setPen(QPen(QColor(accent), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
  p.setBrush(Qt::white);
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  for (const auto& [hx, hy] :
       {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {mx, y0}, {mx, y1}, {x0, my}, {x1, my}})
    p.drawRect(QRectF(hx - HANDLE / 2.0, hy - HANDLE / 2.0, HANDLE, HANDLE));
}

void CropCanvas::mousePressEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  QString mode = _mode_at(pos.x(), pos.y());
  if (mode.isEmpty()) mode = QStringLiteral("draw");
  const QPointF at = to_image(pos.x(), pos.y());
  // The press is stored in image pixels, like the frame, so a change of scale during the drag does
  // not move its anchor.
  _drag = Drag{mode, at.x(), at.y(), rect_};
}

void CropCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  if (_drag) {
    const QPointF at = to_image(pos.x(), pos.y());
    // Every step starts again from the frame at the press, never from the previous step.
    rect_ = imaging::drag_rect(_drag->start, _drag->mode, _drag->px, _drag->py, at.x(), at.y(), iw, ih);
    update();
    emit changed();
    return;
  }
  setCursor(crop_cursor(_mode_at(pos.x(), pos.y())));
}

void CropCanvas::mouseReleaseEvent(QMouseEvent*) {
  if (!_drag) return;
  // Copied out first, because the reset destroys the Drag that holds it.
  const imaging::Frame start = _drag->start;
  _drag.reset();
  // A click with a slight movement or a thin stroke gives the previous frame back.
  if (rect_[2] - rect_[0] < imaging::MIN_CROP || rect_[3] - rect_[1] < imaging::MIN_CROP) rect_ = start;
  update();
  emit changed();
}

}  // namespace korvane

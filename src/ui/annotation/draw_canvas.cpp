/*
 * Turns mouse and stylus input into JSON strokes in picture pixels and paints them over the fitted
 * picture. A press starts a stroke in cur, moves extend it and the release hands it to drawing;
 * eraser and text act on drawing directly. A change reported by drawing raises revision_, which
 * makes paintEvent rebuild its cached layer. Painting also sets the scale and offsets through
 * which input is mapped.
 */
#include "ui/annotation/draw_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/text/codepoints.h"
#include "ui/kit/layer_paint.h"

namespace korvane {

using annotation::round_to;

namespace {
// Widths for sizes 1 to 3, as multiples of unit. A tool without a row, such as the eraser, gets
// the pen's.
const std::map<QString, std::array<double, 3>>& widths() {
  static const std::map<QString, std::array<double, 3>> table = {
      {"pen", {1.0, 2.0, 3.5}},     {"arrow", {1.0, 2.0, 3.5}}, {"rect", {1.0, 2.0, 3.5}},
      {"ellipse", {1.0, 2.0, 3.5}}, {"hl", {4.0, 7.0, 11.0}},   {"text", {7.0, 10.0, 14.0}}};
  return table;
}
}  // namespace

// unit follows the longer side: 1400 pixels give 4, and up to 700 the floor of 2 holds. It is
// computed from iw and ih, which must stay declared before it.
DrawCanvas::DrawCanvas(const QImage& base, const Json& strokes, QWidget* parent)
    : QWidget(parent),
      img(base),
      iw(base.width()),
      ih(base.height()),
      drawing(strokes),
      unit(std::max(2.0, std::max(iw, ih) / 350.0)) {
  drawing.on_change = [this] {
    ++revision_;
    emit changed();
  };
  setMinimumSize(420, 300);
  setCursor(Qt::CrossCursor);
  // Tracking also reports a hovering stylus; tabletEvent drops those moves by checking the
  // buttons.
  setAttribute(Qt::WA_TabletTracking);
}

double DrawCanvas::width_for(const QString& t) const {
  const auto it = widths().find(t);
  const auto& row = it != widths().end() ? it->second : widths().at("pen");
  return unit * row[size_t(std::clamp(size, 1, 3) - 1)];
}

void DrawCanvas::undo() {
  if (drawing.undo()) update();
}
void DrawCanvas::redo() {
  if (drawing.redo()) update();
}
void DrawCanvas::clear() {
  if (drawing.clear()) update();
}

void DrawCanvas::layout_now() {
  const double w = width(), h = height();
  // An 816 by 616 widget and a 1600 by 1200 picture give s = 0.5 and offsets of 8.
  s = std::min({(w - 16) / iw, (h - 16) / ih, 3.0});
  ox = (w - iw * s) / 2;
  oy = (h - ih * s) / 2;
}

void DrawCanvas::erase_at(double x, double y) {
  // Dividing by s keeps the reach at 8 widget pixels: 16 picture pixels at s = 0.5.
  if (drawing.erase_at(x, y, 8 / s)) update();
}

void DrawCanvas::press(QPointF pos, double pressure) {
  const QPointF p = to_image(pos);
  const double x = p.x(), y = p.y();
  if (x < -5 || x > iw + 5 || y < -5 || y > ih + 5) return;
  if (tool == QStringLiteral("eraser")) {
    erasing_ = true;
    erase_at(x, y);
    return;
  }
  if (tool == QStringLiteral("text")) {
    // Without a callback, or with a blank answer, no stroke is added.
    const std::optional<QString> answer = ask_text ? ask_text(window()) : std::nullopt;
    const QString t = answer ? answer->trimmed() : QString();
    if (t.isEmpty()) return;
    const double w = width_for(QStringLiteral("text"));
    Json st = {{"t", "text"},
               {"c", color.toStdString()},
               {"w", round_to(w, 1)},
               {"pts", Json::array({Json::array({round_to(x, 1), round_to(y + 0.8 * w, 1), 1})})},
               {"s", t.toStdString()}};
    drawing.add(std::move(st));
    update();
    return;
  }
  cur = Json{{"t", tool.toStdString()},
             {"c", color.toStdString()},
             {"w", round_to(width_for(tool), 2)},
             {"pts", Json::array({Json::array({round_to(x, 1), round_to(y, 1), round_to(pressure, 2)})})}};
  update();
}

void DrawCanvas::move(QPointF pos, double pressure) {
  QPointF p = to_image(pos);
  // Clamping keeps a drag that leaves the picture on its edge.
  const double x = std::max(0.0, std::min(double(iw), p.x()));
  const double y = std::max(0.0, std::min(double(ih), p.y()));
  if (erasing_) return erase_at(x, y);
  if (!cur) return;
  const Json pt = Json::array({round_to(x, 1), round_to(y, 1), round_to(pressure, 2)});
  Json& pts = (*cur)["pts"];
  const std::string kind = (*cur)["t"].get<std::string>();
  if (kind == "pen" || kind == "hl") {
    const Json& last = pts.back();
    // Points closer than 1.5 widget pixels to the last one are dropped, which keeps strokes short.
    if (std::hypot(x - last[0].get<double>(), y - last[1].get<double>()) * s < 1.5) return;
    pts.push_back(pt);
  } else {
    // These shapes need just their start and the current point, so each move replaces the second.
    pts = Json::array({pts.front(), pt});
  }
  update();
}

void DrawCanvas::release() {
  erasing_ = false;
  // Emptying cur first means that no exit below leaves a stroke pending, and a second release does
  // nothing.
  std::optional<Json> st = std::exchange(cur, std::nullopt);
  if (!st) return;
  const std::string kind = (*st)["t"].get<std::string>();
  if (kind == "arrow" || kind == "rect" || kind == "ellipse") {
    const Json& pts = (*st)["pts"];
    if (pts.size() < 2 || std::hypot(pts[1][0].get<double>() - pts[0][0].get<double>(),
                                     pts[1][1].get<double>() - pts[0][1].get<double>()) *
                                  s <
                              6) {
      // The stroke is dropped as too small, but its preview must still be wiped off.
      update();
      return;
    }
  }
  drawing.add(std::move(*st));
  update();
}

void DrawCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) press(e->position());
}
void DrawCanvas::mouseMoveEvent(QMouseEvent* e) {
  move(e->position());
}
void DrawCanvas::mouseReleaseEvent(QMouseEvent*) {
  release();
}

void DrawCanvas::tabletEvent(QTabletEvent* e) {
  if (e->type() == QEvent::TabletPress)
    press(e->position(), e->pressure());
  else if (e->type() == QEvent::TabletMove && e->buttons() != Qt::NoButton)
    move(e->position(), e->pressure());
  else if (e->type() == QEvent::TabletRelease)
    release();
  // Qt makes a mouse event out of an ignored tablet event; accepting it avoids drawing twice.
  e->accept();
}

void DrawCanvas::paintEvent(QPaintEvent* e) {
  layout_now();
  const int dw = std::max(1, int(iw * s)), dh = std::max(1, int(ih * s));
  const double dpr = devicePixelRatioF();
  if (pm_key_ != std::tuple(dw, dh, dpr)) {
    // Scaled to device pixels, so 800 wide at ratio 1.5 becomes 1200 and stays sharp.
    pm_ = QPixmap::fromImage(
        img.scaled(int(dw * dpr), int(dh * dpr), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pm_.setDevicePixelRatio(dpr);
    pm_key_ = std::tuple(dw, dh, dpr);
    ++rescales;
  }
  const auto to_picture = [this](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(ox, oy);
    p.scale(s, s);
    p.setClipRect(QRectF(0, 0, iw, ih), Qt::IntersectClip);
  };
  const auto key = std::tuple(revision_, width(), height(), dpr, s, ox, oy);
  if (layer_key_ != key) {
    layer_ = paint_layer(rect(), dpr, [&](QPainter& p, const QRect&) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      // Drawn before to_picture, since pm_ is already scaled and would otherwise be scaled twice.
      p.drawPixmap(QPointF(ox, oy), pm_);
      to_picture(p);
      for (const auto& st : drawing.strokes) annotation::paint_stroke(p, st);
    });
    layer_key_ = key;
    ++layer_builds;
  }
  QPainter p(this);
  p.setClipRegion(e->region());
  p.drawImage(QPointF(0, 0), layer_);
  if (cur) {
    to_picture(p);
    annotation::paint_stroke(p, *cur);
  }
}

}  // namespace korvane

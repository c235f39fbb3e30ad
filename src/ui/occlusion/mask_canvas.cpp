/*
 * Paints the picture with its masks and turns mouse gestures into edits of the mask list. Painting
 * and mouse handling work through a fresh View that converts between screen and picture
 * coordinates, so masks stay in picture units whatever the zoom. A left press picks a mode and
 * records where it began, moves work from that record, and the release ends the gesture and emits
 * changed. Masks are copied from a sprite cache and their numbers written on top.
 */
#include "ui/occlusion/mask_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "ui/kit/layer_paint.h"

namespace korvane {

using occlusion::Mask;

QPainterPath mask_path(const QRectF& r, std::optional<double> radius) {
  const double rad = radius ? *radius : occlusion::corner_radius(r);
  QPainterPath path;
  path.addRoundedRect(r, rad, rad);
  return path;
}

namespace {

// The number's pill in a mask's top-left corner, sized for `digits` digits.
QRectF badge_rect(const QRectF& sr, int digits) {
  // Each digit after the first adds 6 pixels: one digit gives a pill 16 wide, three digits give
  // 28.
  return {sr.left() + 4, sr.top() + 3, 16 + 6.0 * (digits - 1), 15};
}

// A mask as the editor shows it, all but its number: the shadow, the body, the number's pill, the
// close mark on its corner and, when selected, the handles.
void paint_mask(QPainter& p, const QRectF& sr, const MaskLook& look) {
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = mask_path(sr);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 55));
  // The shadow is the mask's own shape 2 pixels lower; it has to come before the body, which is
  // painted over it.
  p.drawPath(path.translated(0, 2));
  p.setPen(look.selected ? QPen(MASK_SELECTED, 2.2) : QPen(MASK_LINE, 1.4));
  p.setBrush(MASK_FILL);
  p.drawPath(path);
  if (look.badge_digits > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(look.selected ? QColor(245, 158, 11, 110) : QColor(56, 189, 248, 70));
    p.drawRoundedRect(badge_rect(sr, look.badge_digits), 7.5, 7.5);
  }
  const QPointF c = occlusion::close_center(sr);
  p.setPen(QPen(QColor(Qt::white), 1.4));
  p.setBrush(QColor(239, 68, 68, look.hot ? 255 : 150));
  const double r = look.hot ? occlusion::CLOSE_R : occlusion::CLOSE_R - 2;
  p.drawEllipse(c, r, r);
  const double k = look.hot ? 3.4 : 2.7;
  p.setPen(QPen(QColor(Qt::white), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(c.x() - k, c.y() - k), QPointF(c.x() + k, c.y() + k));
  p.drawLine(QPointF(c.x() - k, c.y() + k), QPointF(c.x() + k, c.y() - k));
  if (look.selected) {
    p.setPen(QPen(MASK_SELECTED, 1.4));
    p.setBrush(QColor(Qt::white));
    // The "tr" handle is left out here, and cursors() has no entry for it either.
    for (const auto& [name, sq] : occlusion::handles(sr))
      if (name != QStringLiteral("tr")) p.drawRoundedRect(sq, 2, 2);
  }
}

}  // namespace

// Draws one mask by copying its sprite; the sprite is painted first when the key has not been seen
// since the last clear().
void MaskSprites::draw(QPainter& p, const QRectF& sr, const MaskLook& look, double dpr) {
  // Sizes and the sub-pixel place are kept to a quarter pixel: masks of one size share a sprite
  // wherever they stand, and the shapes land within an eighth of a pixel of their place.
  const auto q = [](double v) { return int(std::lround(v * 4)); };
  // Only the fraction of the position enters the key, the whole part being applied when the sprite
  // is copied. At x = 10.3, x0 is 10 and fx is lround(1.2) = 1, a quarter pixel. A fraction of 0.9
  // rounds to 4, a full pixel, which the margin has room for.
  const double x0 = std::floor(sr.x()), y0 = std::floor(sr.y());
  const Key key{q(sr.width()), q(sr.height()), q(sr.x() - x0),    q(sr.y() - y0),
                look.selected, look.hot,       look.badge_digits, q(dpr)};
  const QSizeF logical(sr.width() + 2 * MARGIN, sr.height() + 2 * MARGIN);
  // Four bytes per device pixel, margins included: a 100 by 50 mask at ratio 1 takes 124 * 74 * 4
  // = 36704 bytes. A 488 by 488 mask meets the sprite limit exactly and is still cached.
  const qint64 bytes =
      qint64(std::ceil(logical.width() * dpr)) * qint64(std::ceil(logical.height() * dpr)) * 4;
  if (bytes > MAX_SPRITE_BYTES) {  // a mask over much of the picture: drawn as it is
    paint_mask(p, sr, look);
    return;
  }
  auto it = sprites_.find(key);
  if (it == sprites_.end()) {
    // The cache is emptied as a whole, after which the new sprite fits, being at most 1 MiB
    // against 24. This invalidates no iterator in use, since emplace sets `it` again below.
    if (bytes_ + bytes > MAX_BYTES) clear();
    QImage img(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
      // The inner block ends this painter before the image is moved into the map, as a painter
      // needs its device to stay put. The shape comes from the key's rounded numbers rather than
      // sr, so it suits each mask that shares the key.
      QPainter sp(&img);
      paint_mask(sp, QRectF(MARGIN + key.fx / 4.0, MARGIN + key.fy / 4.0, key.w / 4.0, key.h / 4.0), look);
    }
    bytes_ += bytes;
    ++made;
    it = sprites_.emplace(key, std::move(img)).first;
  }
  p.drawImage(QPointF(x0 - MARGIN, y0 - MARGIN), it->second);
}

// The byte count must fall with the map, or draw() would keep emptying a cache that is nearly
// empty. `made` goes on counting across clears.
void MaskSprites::clear() {
  sprites_.clear();
  bytes_ = 0;
}

MaskCanvas::MaskCanvas(const QImage& img_, occlusion::Masks& rects, QScrollArea* scroll_)
    : img(img_), edits(rects), scroll(scroll_) {
  setCursor(Qt::CrossCursor);
  // Without tracking, Qt sends move events only while a button is down, and hover_feedback would
  // not run on a plain hover.
  setMouseTracking(true);
}

// hover_feedback looks names up with at(), which throws on a missing key, so a new handle name
// needs an entry here.
const std::map<QString, Qt::CursorShape>& MaskCanvas::cursors() {
  static const std::map<QString, Qt::CursorShape> table = {
      {"tl", Qt::SizeFDiagCursor}, {"br", Qt::SizeFDiagCursor}, {"bl", Qt::SizeBDiagCursor},
      {"t", Qt::SizeVerCursor},    {"b", Qt::SizeVerCursor},    {"l", Qt::SizeHorCursor},
      {"r", Qt::SizeHorCursor}};
  return table;
}

// Without a scroll area the canvas's own size stands in for the viewport. Nothing is cached, so a
// resize or a new zoom counts from the next call.
occlusion::View MaskCanvas::view() const {
  occlusion::View v;
  v.iw = img.width();
  v.ih = img.height();
  const QSize vp = scroll ? scroll->viewport()->size() : size();
  v.vw = vp.width();
  v.vh = vp.height();
  v.cw = width();
  v.ch = height();
  v.zoom = zoom;
  return v;
}

// Needed after a change of zoom or of viewport size, because the minimum size follows from both;
// the scroll area shows bars when that minimum exceeds its viewport.
void MaskCanvas::relayout() {
  const auto [w, h] = view().minimum_size();
  setMinimumSize(w, h);
  update();
}

void MaskCanvas::undo() {
  if (!edits.undo()) return;
  update();
  emit changed();
}

void MaskCanvas::remove(int i) {
  if (!edits.remove(i)) return;
  update();
  emit changed();
}

void MaskCanvas::delete_selected() {
  if (edits.selected) remove(*edits.selected);
}

void MaskCanvas::accept_suggestions(std::optional<occlusion::Masks> zones) {
  if (!edits.accept_suggestions(std::move(zones))) return;
  update();
  emit changed();
}

void MaskCanvas::paintEvent(QPaintEvent* e) {
  const occlusion::View v = view();
  const double s = v.scale();
  const auto [ox, oy] = v.offset(s);
  const int w = std::max(1, int(img.width() * s));
  const int h = std::max(1, int(img.height() * s));
  const double dpr = devicePixelRatioF();
  // Smooth scaling is costly, so the scaled picture is kept until its size or the screen's pixel
  // ratio changes. At scale 0.5 and ratio 1.5, a picture 2000 wide gives w = 1000 and a pixmap
  // 1500 pixels wide.
  if (pm_key_ != std::tuple(w, h, dpr)) {
    pm_ = QPixmap::fromImage(
        img.scaled(int(w * dpr), int(h * dpr), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pm_.setDevicePixelRatio(dpr);
    pm_key_ = std::tuple(w, h, dpr);
    ++rescales;
  }
  QFont f(QStringLiteral("Segoe UI"));
  f.setPixelSize(11);
  f.setBold(true);
  const QRect all = rect();
  paint_layered(this, e->region(), [&](QPainter& p, const QRect& area) {
    // A mask's marks reach past its rectangle: the shadow, the close disc on its corner, the handles.
    const auto shows = [&](const QRectF& sr) { return sr.adjusted(-12, -12, 12, 12).intersects(area); };
    p.fillRect(all, QColor(QStringLiteral("#334155")));
    p.drawPixmap(QPointF(ox, oy), pm_);
    p.setRenderHint(QPainter::Antialiasing);

    QColor zone = SUGGEST;
    zone.setAlpha(70);
    for (const Mask& z : edits.suggestions) {
      const QRectF sr = v.screen_rect(z);
      if (!shows(sr)) continue;
      p.setPen(QPen(SUGGEST, 1.6, Qt::DashLine));
      p.setBrush(zone);
      p.drawPath(mask_path(sr));
    }

    p.setFont(f);
    const auto& rects = edits.rects;
    // The number is the position in the list plus one, so removing a mask renumbers those after
    // it, and later masks are painted over earlier ones.
    for (int i = 0; i < int(rects.size()); ++i) {
      const QRectF sr = v.screen_rect(rects[size_t(i)]);
      if (!shows(sr)) continue;
      const bool sel = edits.selected == i;
      const bool hot = sel || edits.hover == i;
      const QString num = QString::number(i + 1);
      // Up to three digits fit at these limits: the pill ends at 4 + 28 = 32 across and 3 + 15 =
      // 18 down.
      const bool badge = sr.width() > 34 && sr.height() > 20;
      // Only the digit count goes into the sprite, so masks 12 and 57 can share one; the number
      // itself is written over the copy.
      sprites.draw(p, sr, {sel, hot, badge ? int(num.size()) : 0}, dpr);
      p.setPen(QColor(Qt::white));
      if (badge) {
        p.drawText(badge_rect(sr, int(num.size())), Qt::AlignCenter, num);
      } else {
        p.drawText(sr, Qt::AlignCenter, num);
      }
    }
    if (drag_) {
      p.setPen(QPen(MASK_LINE, 1.6, Qt::DashLine));
      p.setBrush(QColor(30, 41, 59, 170));
      // A drag up or to the left leaves the second corner before the first; norm() puts them in
      // order for drawing.
      p.drawPath(mask_path(v.screen_rect(occlusion::norm(*drag_))));
    }
  });
}

// The order of the tests decides what a click means where marks overlap: close mark, handle of the
// selected mask, mask body, proposal, and last an empty spot, which starts a new mask.
void MaskCanvas::mousePressEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  const occlusion::View v = view();
  const QPointF ip = v.to_image(pos.x(), pos.y());
  auto& rects = edits.rects;
  if (e->button() == Qt::RightButton) {
    if (const auto i = occlusion::hit_rect(v, rects, pos)) return remove(*i);
    if (const auto j = occlusion::hit_rect(v, edits.suggestions, pos)) {
      edits.suggestions.erase(edits.suggestions.begin() + *j);
      update();
      emit changed();
    }
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  if (const auto i = occlusion::hit_close(v, rects, pos)) return remove(*i);
  if (const auto hd = occlusion::hit_handle(v, rects, edits.selected, pos)) {
    edits.snapshot();
    mode_ = QStringLiteral("resize");
    handle_ = *hd;
    // Keeps the press point and the untouched mask. Moves are computed from these, so rounding
    // does not build up, and the release can tell whether anything changed.
    start_ = std::tuple(ip.x(), ip.y(), rects[size_t(*edits.selected)]);
    return;
  }
  if (const auto i = occlusion::hit_rect(v, rects, pos)) {
    edits.snapshot();
    edits.selected = *i;
    mode_ = QStringLiteral("move");
    start_ = std::tuple(ip.x(), ip.y(), rects[size_t(*i)]);
    setCursor(Qt::ClosedHandCursor);
    update();
    return;
  }
  if (const auto j = occlusion::hit_rect(v, edits.suggestions, pos)) {
    accept_suggestions(occlusion::Masks{edits.suggestions[size_t(*j)]});
    edits.selected = int(rects.size()) - 1;
    update();
    return;
  }
  edits.selected.reset();
  mode_ = QStringLiteral("new");
  // No snapshot yet: the rectangle joins the list on release, and only if it is large enough.
  drag_ = Mask{ip.x(), ip.y(), ip.x(), ip.y()};
  update();
}

void MaskCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  const occlusion::View v = view();
  const QPointF ip = v.to_image(pos.x(), pos.y());
  const double iw = img.width(), ih = img.height();
  auto& rects = edits.rects;
  // Undo and delete shortcuts can shorten the list in mid-drag, so the index is checked before a
  // mask is written.
  const bool sel_ok = edits.selected && *edits.selected < int(rects.size()) && start_;
  if (mode_ == QStringLiteral("new") && drag_) {
    (*drag_)[2] = ip.x();
    (*drag_)[3] = ip.y();
    update();
  } else if (mode_ == QStringLiteral("move") && sel_ok) {
    const auto& [sx, sy, m] = *start_;
    rects[size_t(*edits.selected)] = occlusion::moved(m, sx, sy, ip.x(), ip.y(), iw, ih);
    update();
  } else if (mode_ == QStringLiteral("resize") && sel_ok) {
    const auto& m = std::get<2>(*start_);
    rects[size_t(*edits.selected)] =
        occlusion::resized(m, handle_, ip.x(), ip.y(), iw, ih, occlusion::MIN_SIZE / v.scale());
    update();
  } else {
    hover_feedback(pos);
  }
}

// Tests in the same order as a left press, so the cursor announces what a click would do. Over a
// handle the hover is empty, yet the selected mask stays highlighted because painting treats
// selected as hot.
void MaskCanvas::hover_feedback(QPointF pos) {
  const occlusion::View v = view();
  const auto& rects = edits.rects;
  std::optional<int> hover = occlusion::hit_close(v, rects, pos);
  const auto hd = occlusion::hit_handle(v, rects, edits.selected, pos);
  if (hover) {
    setCursor(Qt::PointingHandCursor);
  } else if (hd) {
    setCursor(cursors().at(*hd));
  } else if (const auto i = occlusion::hit_rect(v, rects, pos)) {
    setCursor(Qt::OpenHandCursor);
    hover = i;
  } else if (occlusion::hit_rect(v, edits.suggestions, pos)) {
    setCursor(Qt::PointingHandCursor);
  } else {
    setCursor(Qt::CrossCursor);
  }
  if (hover != edits.hover) {
    edits.hover = hover;
    update();
  }
}

void MaskCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const auto mode = std::exchange(mode_, std::nullopt);
  auto& rects = edits.rects;
  if (mode == QStringLiteral("new") && drag_) {
    auto [x1, y1, x2, y2] = occlusion::norm(*drag_);
    drag_.reset();
    // Clips the new mask to the picture: with a width of 800, a drag from 780 to 850 keeps 780 to
    // 800. A drag wholly outside, 820 to 850, ends with a width of -20 and fails the size test
    // below.
    x1 = std::max(0.0, x1);
    x2 = std::min(double(img.width()), x2);
    y1 = std::max(0.0, y1);
    y2 = std::min(double(img.height()), y2);
    const double s = scale();
    if ((x2 - x1) * s >= occlusion::NEW_MIN && (y2 - y1) * s >= occlusion::NEW_MIN) {
      edits.snapshot();
      rects.push_back({x1, y1, x2, y2});
      edits.selected = int(rects.size()) - 1;
    }
    update();
    emit changed();
  } else if (mode == QStringLiteral("move") || mode == QStringLiteral("resize")) {
    // A click that only selected the mask leaves it equal to its starting copy; its snapshot is
    // dropped so that undo has no empty step.
    if (start_ && edits.selected && *edits.selected < int(rects.size()) &&
        rects[size_t(*edits.selected)] == std::get<2>(*start_))
      edits.drop_snapshot();
    setCursor(Qt::OpenHandCursor);
    emit changed();
  }
}

}  // namespace korvane

/*
 * Converts masks between JSON, picture pixels and widget pixels, finds what the pointer touches,
 * and edits the list with undo. The view's scale and offset serve both directions, so hit tests
 * run in widget pixels and keep the same reach at any zoom, while moving and resizing work in
 * picture pixels. Edits changes the caller's list through a reference. A snapshot has to be taken
 * before a change; remove and accept_suggestions take their own, while other changes to the list
 * need one from the caller.
 */
#include "core/occlusion/masks.h"

#include <algorithm>
#include <cmath>

#include "core/review/images.h"

namespace korvane::occlusion {

std::optional<Mask> mask_from_json(const Json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  Mask m{};
  for (size_t i = 0; i < 4; ++i) {
    // One bad entry rejects the whole mask, as do infinities and NaN below, so later geometry gets
    // finite numbers only.
    if (!value[i].is_number() || value[i].is_boolean()) return std::nullopt;
    m[i] = value[i].get<double>();
    if (!std::isfinite(m[i])) return std::nullopt;
  }
  return m;
}

Masks masks_from_json(const Json& list) {
  Masks out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (auto m = mask_from_json(item)) out.push_back(*m);
  return out;
}

Json mask_to_json(const Mask& m) {
  return Json::array({m[0], m[1], m[2], m[3]});
}

Json masks_to_json(const Masks& masks) {
  Json out = Json::array();
  for (const auto& m : masks) out.push_back(mask_to_json(m));
  return out;
}

Mask norm(const Mask& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

// With a 10 × 10 and b covering 4 of its columns, the share is 40/100, which meets the default
// ratio. Both masks need ordered corners; the tiny minimum area avoids dividing by zero when a is
// empty.
bool overlaps(const Mask& a, const Mask& b, double ratio) {
  const double ix = std::max(0.0, std::min(a[2], b[2]) - std::max(a[0], b[0]));
  const double iy = std::max(0.0, std::min(a[3], b[3]) - std::max(a[1], b[1]));
  const double area = std::max(1e-6, (a[2] - a[0]) * (a[3] - a[1]));
  return ix * iy / area >= ratio;
}

double corner_radius(const QRectF& r) {
  return std::clamp(0.22 * std::min(r.width(), r.height()), 2.0, 7.0);
}

double View::scale() const {
  return fit_scale(iw, ih, vw - 8, vh - 8) * std::pow(2.0, zoom);
}

// A picture 600 wide on a canvas of 800 starts at 100; one wider than the canvas starts at 0, not
// at a negative place.
std::pair<double, double> View::offset(double s) const {
  return {std::max(0.0, (cw - iw * s) / 2), std::max(0.0, (ch - ih * s) / 2)};
}

// The inverse of screen_rect. The result is not clamped, so a pointer beside the picture gives
// coordinates outside it.
QPointF View::to_image(double x, double y) const {
  const double s = scale();
  const auto [ox, oy] = offset(s);
  return {(x - ox) / s, (y - oy) / s};
}

QRectF View::screen_rect(const Mask& m) const {
  const double s = scale();
  const auto [ox, oy] = offset(s);
  return QRectF(ox + m[0] * s, oy + m[1] * s, (m[2] - m[0]) * s, (m[3] - m[1]) * s);
}

std::pair<int, int> View::minimum_size() const {
  const double s = scale();
  const int w = int(iw * s), h = int(ih * s);
  return {w > vw ? w : 0, h > vh ? h : 0};
}

std::array<std::pair<QString, QRectF>, 8> handles(const QRectF& r) {
  const QPointF c = r.center();
  // The order must match HANDLE_NAMES, because points and names are paired by index.
  const std::array<QPointF, 8> pts = {
      r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
      r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
  std::array<std::pair<QString, QRectF>, 8> out;
  for (size_t i = 0; i < 8; ++i)
    out[i] = {HANDLE_NAMES[i], QRectF(pts[i].x() - HANDLE / 2, pts[i].y() - HANDLE / 2, HANDLE, HANDLE)};
  return out;
}

QPointF close_center(const QRectF& r) {
  return r.topRight();
}

namespace {
// QRectF::contains leaves out the right and bottom edges of nothing; edges count here.
bool inside(const QRectF& r, QPointF p) {
  return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}
}  // namespace

std::optional<int> hit_close(const View& v, const Masks& rects, QPointF pos) {
  // Compared with squared distances, so no root is needed: 11 pixels from the centre gives 121.
  const double reach = (CLOSE_R + 2) * (CLOSE_R + 2);
  // Runs from the end, so where masks overlap the later one wins.
  for (int i = int(rects.size()) - 1; i >= 0; --i) {
    const QPointF c = close_center(v.screen_rect(rects[size_t(i)]));
    const double dx = pos.x() - c.x(), dy = pos.y() - c.y();
    if (dx * dx + dy * dy <= reach) return i;
  }
  return std::nullopt;
}

std::optional<QString> hit_handle(const View& v, const Masks& rects, std::optional<int> selected,
                                  QPointF pos) {
  if (!selected || *selected < 0 || *selected >= int(rects.size())) return std::nullopt;
  for (const auto& [name, sq] : handles(v.screen_rect(rects[size_t(*selected)]))) {
    // This corner belongs to the close mark, so it never starts a resize.
    if (name == QStringLiteral("tr")) continue;
    if (inside(sq.adjusted(-HANDLE_SLACK, -HANDLE_SLACK, HANDLE_SLACK, HANDLE_SLACK), pos)) return name;
  }
  return std::nullopt;
}

std::optional<int> hit_rect(const View& v, const Masks& rects, QPointF pos) {
  for (int i = int(rects.size()) - 1; i >= 0; --i)
    if (inside(v.screen_rect(rects[size_t(i)]), pos)) return i;
  return std::nullopt;
}

Mask moved(const Mask& start, double sx, double sy, double x, double y, double iw, double ih) {
  const auto [x1, y1, x2, y2] = start;
  // Limits the shift rather than the edges, so the size is kept: a mask with its left at 10 pulled
  // by -30 moves by -10 and stops at 0.
  const double dx = std::min(std::max(x - sx, -x1), iw - x2);
  const double dy = std::min(std::max(y - sy, -y1), ih - y2);
  return {x1 + dx, y1 + dy, x2 + dx, y2 + dy};
}

// The letters of the handle name choose the edges, so "bl" moves two and "t" one. With the right
// edge at 50 and m 6, dragging the left edge to 48 stops it at 44.
Mask resized(const Mask& start, const QString& handle, double x, double y, double iw, double ih, double m) {
  auto [x1, y1, x2, y2] = start;
  x = std::min(std::max(x, 0.0), iw);
  y = std::min(std::max(y, 0.0), ih);
  if (handle.contains('l')) x1 = std::min(x, x2 - m);
  if (handle.contains('r')) x2 = std::max(x, x1 + m);
  if (handle.contains('t')) y1 = std::min(y, y2 - m);
  if (handle.contains('b')) y2 = std::max(y, y1 + m);
  return {x1, y1, x2, y2};
}

void Edits::snapshot() {
  history_.push_back(rects);
  // Past the limit the oldest states go, so the newest remain available to undo.
  if (history_.size() > HISTORY_LIMIT) history_.erase(history_.begin(), history_.end() - HISTORY_LIMIT);
}

void Edits::drop_snapshot() {
  if (!history_.empty()) history_.pop_back();
}

bool Edits::undo() {
  if (history_.empty()) return false;
  rects = std::move(history_.back());
  history_.pop_back();
  // The index was made for the list just replaced and could now point at another mask or past the
  // end.
  selected.reset();
  return true;
}

bool Edits::remove(int i) {
  if (i < 0 || i >= int(rects.size())) return false;
  snapshot();
  rects.erase(rects.begin() + i);
  if (selected == i)
    selected.reset();
  else if (selected && *selected > i)
    selected = *selected - 1;
  hover.reset();
  return true;
}

bool Edits::delete_selected() {
  return selected ? remove(*selected) : false;
}

bool Edits::accept_suggestions(std::optional<Masks> zones) {
  // Held separately because the loop erases from `suggestions` while it walks this list.
  const Masks work = zones ? std::move(*zones) : suggestions;
  if (work.empty()) return false;
  snapshot();
  for (const auto& z : work) {
    rects.push_back(z);
    // A zone is matched by exact coordinates; one that equals no proposal still becomes a mask and
    // erases nothing.
    if (auto it = std::find(suggestions.begin(), suggestions.end(), z); it != suggestions.end())
      suggestions.erase(it);
  }
  return true;
}

}  // namespace korvane::occlusion

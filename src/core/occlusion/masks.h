#pragma once

// The masks of an image-occlusion set as the mask editor holds them: rectangles x1, y1, x2, y2 in
// pixels of the upright picture, the view that turns them into widget pixels at any zoom, what the
// pointer touches, and the edit model with its bounded undo history. Nothing here needs a widget.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::occlusion {

using Mask = std::array<double, 4>;  // left, top, right, bottom
using Masks = std::vector<Mask>;

inline constexpr double HANDLE = 8;        // side of a resize handle, widget pixels
inline constexpr double CLOSE_R = 9;       // radius of the close mark, widget pixels
inline constexpr double MIN_SIZE = 6;      // smallest side a resize leaves, widget pixels
inline constexpr double NEW_MIN = 4;       // smallest side of a newly drawn mask, widget pixels
inline constexpr double HANDLE_SLACK = 3;  // a handle is hit this far outside its square
inline constexpr size_t HISTORY_LIMIT = 60;
inline constexpr double COVERED_SHARE = 0.4;

// The eight handle names, clockwise from the top-left corner; "tr" carries the close mark.
inline const std::array<QString, 8> HANDLE_NAMES = {"tl", "t", "tr", "r", "br", "b", "bl", "l"};

// Four numbers as a mask; none for anything else (a list of another length, a text, null).
std::optional<Mask> mask_from_json(const Json& value);
// The masks of a JSON list in order, entries that are not four numbers left out.
Masks masks_from_json(const Json& list);
Json mask_to_json(const Mask& m);
Json masks_to_json(const Masks& masks);

// The corners put in order.
Mask norm(const Mask& r);
// Whether b covers at least `ratio` of a's area (one-sided).
bool overlaps(const Mask& a, const Mask& b, double ratio = COVERED_SHARE);
// The corner radius of a mask drawn over r: 0.22 of the shorter side, within 2 to 7.
double corner_radius(const QRectF& r);

// How a picture of iw × ih lies in the canvas: fitted into the viewport less 8 pixels, never
// enlarged at zoom 0, doubled or halved per zoom step, centred where it is smaller than the canvas.
struct View {
  double iw = 1, ih = 1;  // picture
  double vw = 0, vh = 0;  // scroll area viewport
  double cw = 0, ch = 0;  // canvas widget
  int zoom = 0;

  double scale() const;
  std::pair<double, double> offset(double s) const;
  QPointF to_image(double x, double y) const;
  QRectF screen_rect(const Mask& m) const;
  // The canvas's minimum size: the zoomed picture where it exceeds the viewport, else 0.
  std::pair<int, int> minimum_size() const;
};

// The handle squares of a widget rectangle in HANDLE_NAMES order.
std::array<std::pair<QString, QRectF>, 8> handles(const QRectF& r);
// The centre of the close mark: the top-right corner.
QPointF close_center(const QRectF& r);

// What the pointer touches, topmost first; none when nothing.
std::optional<int> hit_close(const View& v, const Masks& rects, QPointF pos);
std::optional<QString> hit_handle(const View& v, const Masks& rects, std::optional<int> selected,
                                  QPointF pos);
std::optional<int> hit_rect(const View& v, const Masks& rects, QPointF pos);

// A mask moved by (x − sx, y − sy) from where it was at the press, kept inside the picture.
Mask moved(const Mask& start, double sx, double sy, double x, double y, double iw, double ih);
// A mask with the edges of `handle` brought to the pointer (clamped to the picture), never closer
// than m to the opposite edge.
Mask resized(const Mask& start, const QString& handle, double x, double y, double iw, double ih, double m);

// The masks, the proposals not yet taken and the undo history. `rects` is the dialog's own list,
// changed in place. Each operation answers whether the masks changed (the canvas then emits).
class Edits {
 public:
  explicit Edits(Masks& rects_) : rects(rects_) {}

  Masks& rects;
  Masks suggestions;
  std::optional<int> selected;
  std::optional<int> hover;

  void snapshot();
  // Drops the newest snapshot (a gesture that changed nothing).
  void drop_snapshot();
  size_t history_size() const { return history_.size(); }
  bool undo();
  bool remove(int i);
  bool delete_selected();
  // Every proposal, or the given zones, become masks in one undo step.
  bool accept_suggestions(std::optional<Masks> zones = std::nullopt);

 private:
  std::vector<Masks> history_;
};

}  // namespace korvane::occlusion

#pragma once

// The three rows of rolling hills and the two snowy mountains behind them. The hill crest is the
// same function that puts the walking cat's feet on its hill, so the cat walks on the painted crest.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>
#include <array>
#include <optional>
#include <vector>

namespace korvane::sky {

struct HillRow {
  double base;  // fraction of the height
  double amp;   // pixels
  double waves;
  double shift;
};
// Back row first.
inline constexpr std::array<HillRow, 3> HILLS{
    {{0.66, 14, 1.6, 0.3}, {0.76, 12, 2.3, 1.7}, {0.86, 10, 3.1, 4.1}}};

// The ordinate of the crest of hill k (0 back, 1 middle, 2 front) at abscissa x, for a w x h sky.
double hill_y(int k, double x, double w, double h);

// The closed outlines of the three hills, made once per size: the bottom-left corner, 49 crest
// points from x = 0 to x = w, the bottom-right corner. The device pixel ratio plays no part.
class HillOutlines {
 public:
  const std::vector<QPainterPath>& paths(int w, int h);
  int builds() const { return builds_; }

 private:
  std::optional<QSize> size_;
  std::vector<QPainterPath> paths_;
  int builds_ = 0;
};

// Per mountain, first then second: its body and its snow cap.
struct MountainShape {
  QPolygonF body;
  QPolygonF cap;
};
std::array<MountainShape, 2> mountain_shapes(double w, double h);
// Fills both mountains, first to second, without a pen.
void draw_mountains(QPainter& p, double w, double h, const QColor& body, const QColor& snow);

}  // namespace korvane::sky

#pragma once

// The mask shapes of an SVG drawing: rectangles, ellipses, circles and polygons with every
// transform applied, as boxes in the drawing's own units. A reader of masks, not a renderer.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace korvane::anki {

// A drawing refused or unreadable: the French reason.
class SvgError : public Error {
 public:
  using Error::Error;
};

inline constexpr long long SVG_MAX_BYTES = 5000000;

using Matrix = std::array<double, 6>;  // a, b, c, d, e, f
inline constexpr Matrix IDENT = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

struct SvgShape {
  QString id;
  std::array<double, 4> box;  // x1, y1, x2, y2 from the drawing area's top-left corner
};
struct SvgDrawing {
  double width = 0;
  double height = 0;
  std::vector<SvgShape> shapes;  // document order
};

// Reads at most SVG_MAX_BYTES of the file; throws SvgError for the refusals, FileError when the file
// cannot be read.
SvgDrawing parse_svg_shapes(const std::string& path);
// The same for bytes already read; `name` is the file name the messages show.
SvgDrawing parse_svg_bytes(const QByteArray& bytes, const QString& name);

// The digits after the last hyphen that end the id, or nothing.
std::optional<long long> shape_number(const QString& shape_id);

Matrix tf_parse(const QString& text);
Matrix tf_mul(const Matrix& m1, const Matrix& m2);
// A length attribute as a number, a trailing unit dropped ("12px" -> 12); `fallback` otherwise.
double svg_num(const std::optional<QString>& value, double fallback = 0.0);

}  // namespace korvane::anki

/*
 * Reads an SVG as a stream of XML tokens and gives the bounding box of each rectangle, ellipse,
 * circle and polygon it keeps. Each open element has a frame on a stack with the transform built
 * up from the root, so a shape's points go straight to drawing coordinates. The root element comes
 * first and fixes the size and origin that the boxes are measured from. Unreadable numbers and
 * transforms fall back to defaults, while a malformed document or one without dimensions raises
 * SvgError.
 */
#include "core/anki/svg.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/anki/patterns.h"
#include "core/storage/files.h"

namespace korvane::anki {

namespace {

const QRegularExpression& separators_re() {
  static const QRegularExpression re(QStringLiteral(R"([\s,]+)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Runs of spaces and commas count as one separator, as SVG number lists mix them: "10, 20 30"
// gives three pieces. Empty text gives an empty list.
std::vector<QString> pieces(const QString& text) {
  std::vector<QString> out;
  for (const QString& p : text.trimmed().split(separators_re(), Qt::SkipEmptyParts)) out.push_back(p);
  return out;
}

Matrix translate(double x, double y) {
  return {1, 0, 0, 1, x, y};
}

double radians(double deg) {
  return deg * std::numbers::pi / 180.0;
}

}  // namespace

// The result applies m2 first, then m1, so the order of the arguments matters. A matrix sends (x,
// y) to (a·x + c·y + e, b·x + d·y + f). With m1 a shift by 10 along x and m2 a scale by 2, x = 3
// goes to 6, then to 16.
Matrix tf_mul(const Matrix& m1, const Matrix& m2) {
  auto [a1, b1, c1, d1, e1, f1] = m1;
  auto [a2, b2, c2, d2, e2, f2] = m2;
  return {a1 * a2 + c1 * b2, b1 * a2 + d1 * b2,      a1 * c2 + c1 * d2,
          b1 * c2 + d1 * d2, a1 * e2 + c1 * f2 + e1, b1 * e2 + d1 * f2 + f1};
}

Matrix tf_parse(const QString& text) {
  // Starts from the identity, so absent or unusable text leaves the parent's transform as it is.
  Matrix m = IDENT;
  if (text.isEmpty()) return m;
  auto it = TF_RE().globalMatch(text);
  while (it.hasNext()) {
    auto match = it.next();
    QString name = match.captured(1);
    std::vector<double> p;
    bool ok = true;
    for (const QString& piece : pieces(match.captured(2))) {
      auto v = read_decimal(piece);
      if (!v) {
        ok = false;
        break;
      }
      p.push_back(*v);
    }
    // One unreadable number drops that function alone; those before and after it still apply.
    if (!ok) continue;
    const size_t k = p.size();
    // Stays empty for an unknown name or a wrong number of values, and the function is then
    // ignored: "matrix" needs exactly six, the others at least one.
    std::optional<Matrix> t;
    if (name == QLatin1String("matrix")) {
      if (k == 6) t = Matrix{p[0], p[1], p[2], p[3], p[4], p[5]};
    } else if (k >= 1) {
      if (name == QLatin1String("translate")) {
        // A missing second value means 0 for a shift, but for a scale it repeats the first, so
        // scale(2) enlarges both axes.
        t = translate(p[0], k >= 2 ? p[1] : 0.0);
      } else if (name == QLatin1String("scale")) {
        t = Matrix{p[0], 0, 0, k >= 2 ? p[1] : p[0], 0, 0};
      } else if (name == QLatin1String("rotate")) {
        double th = radians(p[0]);
        Matrix r{std::cos(th), std::sin(th), -std::sin(th), std::cos(th), 0, 0};
        // With a centre, the centre is moved to the origin, the turn made, and the centre moved
        // back. rotate(90, 10, 0) takes (11, 0) to (1, 0), then (0, 1), then (10, 1).
        t = k >= 3 ? tf_mul(tf_mul(translate(p[1], p[2]), r), translate(-p[1], -p[2])) : r;
      } else if (name == QLatin1String("skewX")) {
        t = Matrix{1, 0, std::tan(radians(p[0])), 1, 0, 0};
      } else if (name == QLatin1String("skewY")) {
        t = Matrix{1, std::tan(radians(p[0])), 0, 1, 0, 0};
      }
    }
    // Multiplied on the right, so that of a list of functions the last written acts first on the
    // points, as SVG requires.
    if (t) m = tf_mul(m, *t);
  }
  return m;
}

// The unit is dropped without conversion: "50%" reads as 50. A missing attribute and one that is
// no number both give `fallback`.
double svg_num(const std::optional<QString>& value, double fallback) {
  static const QRegularExpression unit(QStringLiteral(R"([a-zA-Z%\s]+$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  if (!value) return fallback;
  QString s = value->trimmed();
  s.remove(unit);
  auto v = read_decimal(s);
  return v ? *v : fallback;
}

std::optional<long long> shape_number(const QString& shape_id) {
  static const QRegularExpression re(QStringLiteral(R"(-(\d+)$)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  auto m = re.match(shape_id);
  if (!m.hasMatch()) return std::nullopt;
  // Eighteen digits fit in a long long whatever their value; of a longer number the last eighteen
  // are kept.
  QString digits = m.captured(1).right(18);
  bool ok = false;
  long long n = digits.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

SvgDrawing parse_svg_shapes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    std::error_code ec = std::make_error_code(file.error() == QFileDevice::OpenError && !file.exists()
                                                  ? std::errc::no_such_file_or_directory
                                                  : std::errc::permission_denied);
    throw FileError("Lecture impossible\u00a0: " + path + " (" + file.errorString().toStdString() + ")", ec);
  }
  // A failed read also returns bytes, perhaps none, so the error state is tested before they are
  // used. A larger file is cut at the limit, not refused here.
  QByteArray bytes = file.read(SVG_MAX_BYTES);
  if (file.error() != QFileDevice::NoError)
    throw FileError("Lecture impossible\u00a0: " + path + " (" + file.errorString().toStdString() + ")",
                    std::make_error_code(std::errc::io_error));
  return parse_svg_bytes(bytes, QFileInfo(QString::fromStdString(path)).fileName());
}

SvgDrawing parse_svg_bytes(const QByteArray& bytes_in, const QString& name) {
  QByteArray bytes = bytes_in.left(SVG_MAX_BYTES);
  // Entity declarations are refused before any parsing: nothing expands or is fetched.
  if (bytes.contains("<!ENTITY")) throw SvgError("SVG refusé (entités) : " + name.toStdString());

  QXmlStreamReader xml(bytes);
  SvgDrawing out;
  // Origin of the drawing area, taken from the viewBox at the root. `add` captures both by
  // reference and subtracts them, so they must be set before the first shape.
  double ox = 0, oy = 0;
  bool root_seen = false, unsized = false;
  struct Frame {
    Matrix m;
    bool skip;
  };
  std::vector<Frame> stack;
  // Reads the element the stream stands on, so it has to be called before the next readNext.
  auto attr = [&](const char* key) -> std::optional<QString> {
    const QString k = QString::fromLatin1(key);
    if (!xml.attributes().hasAttribute(k)) return std::nullopt;
    return xml.attributes().value(k).toString();
  };
  // Transforms every point before taking the extremes, because the box of a turned shape is not
  // the turned box. Shapes under half a unit in width or height are left out.
  auto add = [&](const std::vector<std::pair<double, double>>& pts, const Matrix& m) {
    double x1 = std::numeric_limits<double>::infinity(), y1 = x1, x2 = -x1, y2 = -x1;
    for (auto [x, y] : pts) {
      double tx = m[0] * x + m[2] * y + m[4] - ox, ty = m[1] * x + m[3] * y + m[5] - oy;
      x1 = std::min(x1, tx), x2 = std::max(x2, tx), y1 = std::min(y1, ty), y2 = std::max(y2, ty);
    }
    // Non-finite numbers fail both tests and give no shape.
    if (x2 - x1 >= 0.5 && y2 - y1 >= 0.5)
      out.shapes.push_back({attr("id").value_or(QString()), {x1, y1, x2, y2}});
  };

  while (!xml.atEnd()) {
    auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // Each start element pushes one frame, skipped or not, so this pop returns to the parent's
      // transform.
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const bool parent_skip = !stack.empty() && stack.back().skip;
    const Matrix parent = stack.empty() ? IDENT : stack.back().m;
    if (!root_seen) {
      root_seen = true;
      bool sized = false;
      // The viewBox wins over width and height because shape coordinates are written in its units.
      // It needs four numbers with a positive width and height; an unreadable size becomes -1 and
      // fails that test.
      if (auto vb = attr("viewBox"); vb && !vb->isEmpty()) {
        std::vector<double> nums;
        for (const QString& p : pieces(*vb)) nums.push_back(svg_num(p, -1));
        if (nums.size() == 4 && nums[2] > 0 && nums[3] > 0) {
          ox = nums[0], oy = nums[1], out.width = nums[2], out.height = nums[3];
          sized = true;
        }
      }
      if (!sized) {
        out.width = svg_num(attr("width"), 0);
        out.height = svg_num(attr("height"), 0);
      }
      // Judged once the whole document has been read: a malformed file is reported as such first.
      unsized = out.width == 0 || out.height == 0;
    }
    // Skipping passes down to every descendant, so a rectangle inside a group inside "defs" gives
    // no mask.
    if (parent_skip) {
      stack.push_back({parent, true});
      continue;
    }
    Matrix m = tf_mul(parent, tf_parse(attr("transform").value_or(QString())));
    QString tag = xml.name().toString().toLower();
    bool skip = false;
    if (tag == QLatin1String("rect")) {
      double x = svg_num(attr("x")), y = svg_num(attr("y")), w = svg_num(attr("width")),
             h = svg_num(attr("height"));
      // All four corners are needed. A square of side 10 turned by 45° has two opposite corners on
      // one vertical line, and those alone would give a box of no width.
      add({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, m);
    } else if (tag == QLatin1String("ellipse") || tag == QLatin1String("circle")) {
      double cx = svg_num(attr("cx")), cy = svg_num(attr("cy"));
      // Presence is tested apart from the value: a missing rx falls back to r, which serves
      // circles, while an unreadable one gives 0.
      double rx = attr("rx") ? svg_num(attr("rx")) : svg_num(attr("r"));
      double ry = attr("ry") ? svg_num(attr("ry")) : svg_num(attr("r"));
      std::vector<std::pair<double, double>> pts;
      // One point every 15°, the four extremes included. Under a rotation the samples may miss the
      // true extreme by up to 7.5°, which shortens a half-width by less than 1%.
      for (int k = 0; k < 24; ++k) {
        double a = k * std::numbers::pi / 12;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
      }
      add(pts, m);
    } else if (tag == QLatin1String("polygon")) {
      std::vector<double> nums;
      for (const QString& p : pieces(attr("points").value_or(QString())))
        nums.push_back(svg_num(p, std::numeric_limits<double>::quiet_NaN()));
      // An unreadable number holds its place as NaN so that later pairs stay aligned: in "0,0 a,5
      // 10,10" only the middle point is lost. A last number without a partner is ignored.
      std::vector<std::pair<double, double>> pts;
      for (size_t i = 0; i + 1 < nums.size(); i += 2)
        if (!std::isnan(nums[i]) && !std::isnan(nums[i + 1])) pts.push_back({nums[i], nums[i + 1]});
      if (!pts.empty()) add(pts, m);
    } else if (tag == QLatin1String("defs") || tag == QLatin1String("title") ||
               tag == QLatin1String("style") || tag == QLatin1String("metadata")) {
      skip = true;
    }
    stack.push_back({m, skip});
  }
  // A parse error also ends the loop above, so shapes read before it are discarded with the
  // exception.
  if (xml.hasError())
    throw SvgError("SVG illisible (" + name.toStdString() + ")\u00a0: " + xml.errorString().toStdString());
  if (!root_seen) throw SvgError("SVG illisible (" + name.toStdString() + ")\u00a0: document vide");
  if (unsized) throw SvgError("SVG sans dimensions\u00a0: " + name.toStdString());
  return out;
}

}  // namespace korvane::anki

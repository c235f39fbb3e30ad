/*
 * Checks the reader that turns an SVG mask drawing into a drawing size and a list of boxes with
 * their ids. Most tests build a small document in memory, while the refusal tests go through
 * files, because the size limit and missing files belong to that path. Boxes are [left, top,
 * right, bottom], with nested transforms applied and measured from the corner of the viewBox. Bad
 * numbers are mostly tolerated, whereas a drawing without a size, with entities or with broken
 * markup is refused.
 */
#include "core/anki/svg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "anki_fixtures.h"
#include "core/storage/files.h"

namespace korvane::anki {
namespace {

using Box = std::array<double, 4>;

// Wraps the body in a root element that has just the given attributes, so a test decides whether
// there is a size. The name "m.svg" is what error messages quote.
SvgDrawing svg(const QString& root_attrs, const QString& body) {
  return parse_svg_bytes(
      ("<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attrs + ">" + body + "</svg>").toUtf8(), "m.svg");
}

// Transforms go through sines and cosines, so boxes are compared within a small tolerance.
void expect_box(const Box& got, const Box& want) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST(AnkiSvg, DrawingAreaFromViewBoxOrSize) {
  // The viewBox wins over width and height, and its origin is subtracted: the rectangle at (10,
  // 20) starts at (0, 0).
  auto d = svg("viewBox=\"10 20 200 100\" width=\"400\" height=\"200\"",
               "<rect x=\"10\" y=\"20\" width=\"50\" height=\"30\"/>");
  EXPECT_EQ(d.width, 200);
  EXPECT_EQ(d.height, 100);
  ASSERT_EQ(d.shapes.size(), 1u);
  expect_box(d.shapes[0].box, {0, 0, 50, 30});
  struct Case {
    const char* attrs;
    double w, h;
  };
  // A unit or percent sign after the number is ignored. A viewBox with a zero side, three numbers
  // or a word is dropped, and width and height are used instead.
  const Case cases[] = {
      {"width=\"300px\" height=\"150px\"", 300, 150},
      {"width=\"100%\" height=\"5\"", 100, 5},
      {"viewBox=\"0 0 0 100\" width=\"7\" height=\"8\"", 7, 8},
      {"viewBox=\"0 0 100\" width=\"7\" height=\"8\"", 7, 8},
      {"viewBox=\"0,0,x,100\" width=\"7\" height=\"8\"", 7, 8},
  };
  for (const Case& c : cases) {
    auto s = svg(c.attrs, "");
    EXPECT_EQ(s.width, c.w) << c.attrs;
    EXPECT_EQ(s.height, c.h) << c.attrs;
  }
  // Both sides are needed, and each must be a number above zero.
  for (const char* attrs : {"", "width=\"10\"", "width=\"0\" height=\"5\"", "width=\"a\" height=\"5\""}) {
    try {
      svg(attrs, "");
      ADD_FAILURE() << attrs;
    } catch (const SvgError& e) {
      EXPECT_STREQ(e.what(), "SVG sans dimensions\u00a0: m.svg");
    }
  }
}

TEST(AnkiSvg, Transforms) {
  struct Case {
    const char* transform;
    double x, y;  // where the point (10, 0) lands
  };
  // Rotating (10, 0) by 90 degrees about (50, 50) turns the offset (-40, -50) into (50, -40),
  // hence (100, 10). With only one centre coordinate the turn is about the origin. An unknown or
  // capitalised name, a matrix of five numbers or a value with a unit has no effect, and the rest
  // of the list still applies. In a list the last transform acts first: 10 x 3 + 1 = 31.
  const Case cases[] = {
      {"translate(10)", 20, 0},           {"scale(2)", 20, 0},          {"rotate(90 50 50)", 100, 10},
      {"rotate(90 50)", 0, 10},           {"matrix(1 0 0 1 5)", 10, 0}, {"translate(10px, 5px)", 10, 0},
      {"foo(3) translate(5,5)", 15, 5},   {"Rotate(45)", 10, 0},        {"translate (5)", 15, 0},
      {"translate(1,2) scale(3)", 31, 2}, {"skewY(45)", 10, 10},
  };
  for (const Case& c : cases) {
    Matrix m = tf_parse(c.transform);
    // The point has y = 0, so the matrix terms that multiply y drop out.
    EXPECT_NEAR(m[0] * 10 + m[4], c.x, 1e-9) << c.transform;
    EXPECT_NEAR(m[1] * 10 + m[5], c.y, 1e-9) << c.transform;
  }
}

TEST(AnkiSvg, ShapesAndWhatIsLeftOut) {
  // Left out here are the ellipse without ry, the rectangle 0.4 wide, whatever is inside defs or
  // title, and paths and lines. A shape in a nested svg element is kept, even with its tag in
  // capitals.
  auto d = svg(
      "width=\"500\" height=\"500\"",
      "<g transform=\"translate(10,0)\"><rect id=\"a-1\" transform=\"scale(2)\" x=\"1\" y=\"2\" width=\"3\" "
      "height=\"4\"/></g>"
      "<circle cx=\"50\" cy=\"50\" r=\"10\"/>"
      "<ellipse cx=\"5\" cy=\"5\" rx=\"3\"/>"
      "<rect width=\"0.4\" height=\"9\"/><rect id=\"half\" width=\"0.5\" height=\"9\"/>"
      "<rect id=\"neg\" x=\"10\" width=\"-5\" height=\"2\"/>"
      "<polygon id=\"p\" points=\"10,10 20,10 20 20 15\"/>"
      "<polygon id=\"q\" points=\"10,10 abc,20 30,30\"/>"
      "<polygon id=\"u\" points=\"12px,1 3,9\"/>"
      "<defs><g><rect width=\"9\" height=\"9\"/></g></defs><title><rect width=\"9\" height=\"9\"/></title>"
      "<a><svg><RECT id=\"deep\" width=\"2\" height=\"2\"/></svg></a>"
      "<path d=\"M0 0L9 9\"/><polyline points=\"0,0 9,9\"/><line x2=\"9\" y2=\"9\"/>");
  // In document order. For a-1 the inner scale comes first, (1, 2) to (2, 4), then the group's
  // shift gives (12, 4). A negative width extends to the left of x. Polygon p ignores its unpaired
  // last number, q skips the pair with "abc", and u reads "12px" as 12.
  std::vector<std::pair<QString, Box>> want = {
      {"a-1", {12, 4, 18, 12}}, {"", {40, 40, 60, 60}},  {"half", {0, 0, 0.5, 9}}, {"neg", {5, 0, 10, 2}},
      {"p", {10, 10, 20, 20}},  {"q", {10, 10, 30, 30}}, {"u", {3, 1, 12, 9}},     {"deep", {0, 0, 2, 2}}};
  ASSERT_EQ(d.shapes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(d.shapes[i].id, want[i].first);
    expect_box(d.shapes[i].box, want[i].second);
  }
}

TEST(AnkiSvg, RefusalsAndLimits) {
  QTemporaryDir tmp;
  struct Case {
    QByteArray bytes;
    std::string message_start;
  };
  // The second document has the entity text inside a comment and is still refused: the search
  // looks at the raw bytes, not at parsed declarations.
  const Case cases[] = {
      {"<!DOCTYPE svg [<!ENTITY x \"y\">]><svg width=\"1\" height=\"1\">&x;</svg>",
       "SVG refusé (entités) : f0.svg"},
      {"<svg width=\"1\" height=\"1\"><!-- <!ENTITY --></svg>", "SVG refusé (entités) : f1.svg"},
      {"<svg width=\"1\" height=\"1\"><rect></svg>", "SVG illisible (f2.svg)\u00a0: "},
      {"<svg><rect></svg>", "SVG illisible (f3.svg)\u00a0: "},  // malformed wins over the missing size
  };
  int i = 0;
  for (const Case& c : cases) {
    QString path = tmp.filePath(QString("f%1.svg").arg(i++));
    testing::write_bytes(path, c.bytes);
    try {
      parse_svg_shapes(path.toStdString());
      ADD_FAILURE() << c.message_start;
    } catch (const SvgError& e) {
      // Only the beginning is compared, since the parser's own detail follows it.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message_start.size()), c.message_start);
    }
  }
  // Past the 5,000,000th byte nothing is read: an entity there is never seen, and the cut document
  // is malformed.
  QByteArray big =
      "<svg width=\"1\" height=\"1\"><!--" + QByteArray(SVG_MAX_BYTES, 'x') + "<!ENTITY --></svg>";
  // The filler alone is as long as the limit, so the entity text and the closing tag both fall
  // past it.
  testing::write_bytes(tmp.filePath("big.svg"), big);
  try {
    parse_svg_shapes(tmp.filePath("big.svg").toStdString());
    ADD_FAILURE();
  } catch (const SvgError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("SVG illisible (big.svg)")) << e.what();
  }
  // A missing file is a FileError, so callers can tell it from a drawing that was read and
  // refused.
  EXPECT_THROW(parse_svg_shapes(tmp.filePath("none.svg").toStdString()), FileError);
}

TEST(AnkiSvg, ShapeNumber) {
  // The number is the run of digits after the last hyphen, up to the end of the id. Leading zeros
  // are dropped, and a letter after the digits means no number.
  EXPECT_EQ(shape_number("d6fce172-ao-3"), 3);
  EXPECT_EQ(shape_number("x-012"), 12);
  EXPECT_EQ(shape_number("mask-12x"), std::nullopt);
  EXPECT_EQ(shape_number(""), std::nullopt);
}

}  // namespace
}  // namespace korvane::anki

/*
 * Checks the path from recognised words to caption masks, and the preparation of a picture before
 * recognition. Words are grouped into captions by their gap, captions into paragraphs by their
 * position, and the result is padded and kept inside the picture. A separate step first widens
 * word boxes over ink that recognition missed, so its output goes into the same grouping. Most
 * cases sit in pairs on either side of a threshold, so changing a limit by one pixel shows up
 * here.
 */
#include "core/occlusion/detect.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <functional>

namespace korvane::occlusion {
namespace {

// Words carry a corner and a size, while masks carry left, top, right and bottom: a word at 22
// with width 10 ends at 32 in a mask.
Json word(const char* t, double x, double y, double w, double h) {
  return {{"t", t}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}
Json record(std::vector<std::vector<Json>> lines) {
  Json r = {{"lang", "fra+eng"}, {"lines", Json::array()}};
  for (auto& l : lines) r["lines"].push_back({{"words", Json(l)}});
  return r;
}

TEST(TextBoxes, WordsSplitIntoCaptionsByTheirGap) {
  struct Case {
    const char* what;
    Json rec;
    double k;
    Masks expected;
  };
  // With words 10 high, the gap is the next left edge less the previous right edge: 22 - 10 = 12
  // still joins, 23 - 10 = 13 does not. The factor k divides the result back to the original
  // picture, so 100 to 140 at k = 2 becomes 50 to 70.
  const std::vector<Case> cases = {
      {"gap 12 joins", record({{word("a", 0, 0, 10, 10), word("b", 22, 0, 10, 10)}}), 1, {{0, 0, 32, 10}}},
      {"gap 13 splits",
       record({{word("a", 0, 0, 10, 10), word("b", 23, 0, 10, 10)}}),
       1,
       {{0, 0, 10, 10}, {23, 0, 33, 10}}},
      {"sorted by x", record({{word("b", 22, 2, 10, 10), word("a", 0, 0, 10, 10)}}), 1, {{0, 0, 32, 12}}},
      {"enlarged png", record({{word("x", 100, 40, 40, 20)}}), 2, {{50, 20, 70, 30}}},
      {"fillers only", record({{word("-", 0, 0, 5, 10), word(".", 6, 0, 5, 10)}}), 1, {}},
      {"a word with a dot", record({{word("a.", 0, 0, 5, 10)}}), 1, {{0, 0, 5, 10}}},
      {"lines never merge",
       record({{word("a", 0, 0, 10, 10)}, {word("b", 12, 0, 10, 10)}}),
       1,
       {{0, 0, 10, 10}, {12, 0, 22, 10}}},
      {"a single word object",
       Json{{"lines", Json::array({{{"words", word("z", 1, 2, 3, 4)}}})}},
       1,
       {{1, 2, 4, 6}}},
      {"no lines", Json{{"lang", "eng"}}, 1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(line_groups(c.rec, c.k), c.expected) << c.what;
}

TEST(TextBoxes, CaptionsJoinParagraphsAtTheBottomWhenAligned) {
  struct Case {
    const char* what;
    Masks lines;
    size_t paragraphs;
  };
  // Gaps are measured from the bottom of one box to the top of the next, here with boxes 10 high:
  // 16 - 10 = 6 joins, and an overlap of 3 (7 - 10) is still accepted. Touching columns stay apart
  // although their left edges differ by just 10, because they share no width. In the last case the
  // first two boxes are 14 apart and only the third bridges them, so the outcome must not depend
  // on the order given.
  const std::vector<Case> cases = {
      {"6 under joins", {{0, 0, 100, 10}, {0, 16, 100, 26}}, 1},
      {"7 under does not", {{0, 0, 100, 10}, {0, 17, 100, 27}}, 2},
      {"3 above joins", {{0, 0, 100, 10}, {0, 7, 100, 17}}, 1},
      {"4 above does not", {{0, 0, 100, 10}, {0, 6, 100, 16}}, 2},
      {"left edges 14 apart", {{0, 0, 100, 10}, {14, 12, 114, 22}}, 1},
      {"left edges 15 apart", {{0, 0, 100, 10}, {15, 12, 115, 22}}, 2},
      {"touching columns", {{0, 0, 10, 10}, {10, 12, 20, 22}}, 2},
      {"third joins in the same pass", {{0, 24, 100, 34}, {0, 0, 100, 10}, {0, 12, 100, 22}}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(paragraphs(c.lines).size(), c.paragraphs) << c.what;
  EXPECT_EQ(paragraphs({{0, 0, 100, 10}, {0, 12, 90, 22}}), (Masks{{0, 0, 100, 22}}));
}

TEST(TextBoxes, PaddingFollowsTheLineHeightAndStaysInThePicture) {
  const Mask p = pad({3, 1, 50, 21}, 52, 21.5);
  EXPECT_DOUBLE_EQ(p[0], 0);
  EXPECT_DOUBLE_EQ(p[1], 0);
  EXPECT_DOUBLE_EQ(p[2], 52);
  EXPECT_DOUBLE_EQ(p[3], 21.5);
  // The margins are 40 × 0.25 = 10 across and 40 × 0.06 = 2.4 down. Without the cap, the height of
  // 80 would double both.
  const Mask tall = pad({100, 100, 200, 180}, 1000, 1000);  // line height capped at 40
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(tall[i], (Mask{90, 97.6, 210, 182.4})[i], 1e-9);

  const Json out = detection_result(record({{word("a", 10, 10, 10, 10)}}), 1, 100, 100);
  EXPECT_EQ(out["lang"], "fra+eng");
  EXPECT_EQ(out["lines"].size(), 1u);
  // A record without a language gives an empty string, so the key is there in either case.
  EXPECT_EQ(detection_result(Json{{"lines", Json::array()}}, 1, 9, 9)["lang"], "");
}

// A label drawn as blocks of ink on white, 20 pixels high from y = 50: the word "droit" as five
// letters from x = 40 to 99, its last letter "e" two pixels further, from 102 to 111, touched by a
// line of the drawing.
QImage label_on_a_drawing(const std::function<void(QPainter&)>& line) {
  QImage im(400, 200, QImage::Format_RGB32);
  im.fill(Qt::white);
  QPainter p(&im);
  for (int x = 40; x < 100; x += 12) p.fillRect(x, 50, 10, 20, Qt::black);
  p.fillRect(102, 56, 10, 14, Qt::black);
  // The caller's ink goes on last and may touch the last letter, which joins the two into one
  // inked shape.
  line(p);
  return im;
}

TEST(TextBoxes, AWordBoxTakesInTheLetterATouchingLineHidFromRecognition) {
  // The box of "droit" ends at 40 + 60 = 100, short of the last letter, which starts at 102 and
  // ends at 112.
  const Json read = record({{word("Oreillette", 0, 50, 30, 20), word("droit", 40, 50, 60, 20)}});
  struct Case {
    const char* what;
    std::function<void(QPainter&)> line;
    double right;  // where the word's box ends once widened
  };
  const Case cases[] = {
      {"a line down from the last letter", [](QPainter& p) { p.fillRect(106, 60, 2, 140, Qt::black); }, 112},
      {"a line along the label, from its last letter",
       [](QPainter& p) { p.fillRect(110, 62, 290, 2, Qt::black); },
       100 + 20},  // a letter's width (the box's height) at most
      {"a word further on, beyond a space", [](QPainter& p) { p.fillRect(120, 50, 30, 20, Qt::black); }, 112},
      {"nothing on the drawing near it", [](QPainter&) {}, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json out = words_over_ink(read, label_on_a_drawing(c.line));
    const Json& w = out["lines"][0]["words"][1];
    EXPECT_EQ(w["x"], 40.0);
    EXPECT_DOUBLE_EQ(w["x"].get<double>() + w["w"].get<double>(), c.right);
    EXPECT_EQ(w["t"], "droit");
    // The first letter of "droit" is 10 pixels to the right, closer than the 20 that a box of this
    // height may grow, yet the blank between the words keeps this box as it was.
    EXPECT_EQ(out["lines"][0]["words"][0], read["lines"][0]["words"][0]) << "nothing inked beside it";
    // The caption's mask covers the last letter with its margin.
    const Json masks = detection_result(out, 1, 400, 200);
    ASSERT_EQ(masks["lines"].size(), 1u);
    EXPECT_GE(masks["lines"][0][2].get<double>(), 112 + 3);
  }
  // A picture of no ink leaves every box as read; so does a box outside the picture.
  QImage blank(400, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_EQ(words_over_ink(read, blank), read);
  // The box starts inside the picture but runs past both far edges, to 420 of 400 and 210 of 200.
  const Json outside = record({{word("x", 390, 190, 30, 20)}});
  EXPECT_EQ(words_over_ink(outside, label_on_a_drawing([](QPainter&) {})), outside);
}

// Lanczos rings at a step, where bilinear scaling never leaves the range of its two sides.
TEST(Lanczos, DoublesSmallPicturesWithLanczosRinging) {
  QImage step(40, 8, QImage::Format_RGB888);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x)
      step.setPixelColor(x, y, x < 20 ? QColor(64, 64, 64) : QColor(192, 192, 192));
  const auto [big, k] = prepare_for_ocr(step);
  EXPECT_EQ(k, 2.0);
  EXPECT_EQ(big.size(), QSize(80, 16));
  EXPECT_EQ(big.format(), QImage::Format_RGB888);
  int highest = 0, lowest = 255;
  // One row is enough, since the picture varies only across. The step at column 20 lands at column
  // 40 once doubled, and columns 2 and 77 are far enough from it to show no ringing.
  for (int x = 0; x < 80; ++x) {
    highest = std::max(highest, QColor(big.pixel(x, 8)).red());
    lowest = std::min(lowest, QColor(big.pixel(x, 8)).red());
  }
  EXPECT_GT(highest, 192);
  EXPECT_LT(lowest, 64);
  EXPECT_EQ(QColor(big.pixel(2, 8)).red(), 64);  // flat parts stay exact
  EXPECT_EQ(QColor(big.pixel(77, 8)).red(), 192);

  // The limit falls between widths of 699 and 700, both the longer side here. The picture that
  // keeps its size must lose its alpha channel too, so the conversion cannot depend on the
  // scaling.
  for (const auto& [w, h, factor, out] : std::vector<std::tuple<int, int, double, QSize>>{
           {699, 400, 2.0, QSize(1398, 800)}, {700, 300, 1.0, QSize(700, 300)}}) {
    QImage im(w, h, QImage::Format_ARGB32);
    im.fill(QColor(10, 20, 30, 0));
    const auto [prepared, f] = prepare_for_ocr(im);
    EXPECT_EQ(f, factor);
    EXPECT_EQ(prepared.size(), out);
    EXPECT_FALSE(prepared.hasAlphaChannel());
  }
}

}  // namespace
}  // namespace korvane::occlusion

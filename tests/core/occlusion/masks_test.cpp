/*
 * Covers the geometry behind editing masks over a picture, then the edits themselves. A view turns
 * the sizes of picture and viewport and a zoom step into a scale and an offset, and hit tests use
 * these to place image masks under a screen point. Moves and resizes work in image coordinates and
 * return a new mask. The edit object works directly on the caller's list and keeps bounded
 * snapshots for undo, so selection, hover and suggestions must follow each change.
 */
#include "core/occlusion/masks.h"

#include <gtest/gtest.h>

namespace korvane::occlusion {
namespace {

View view(double iw, double ih, double vw, double vh, int zoom = 0) {
  View v{iw, ih, vw, vh, vw, vh, zoom};
  // The minimum size has to be known before the last two sizes are set: they grow to it when the
  // zoomed picture exceeds the viewport, and the offset depends on them.
  const auto [mw, mh] = v.minimum_size();
  v.cw = std::max(vw, double(mw));
  v.ch = std::max(vh, double(mh));
  return v;
}

TEST(MaskView, FitsZoomsAndCentres) {
  struct Case {
    double iw, ih, vw, vh;
    int zoom;
    double scale, ox, oy;
    std::pair<int, int> min;
  };
  // In the fitted case (1008 - 8) / 4000 = 0.25, and the 1000 × 100 result leaves (1008 - 1000) /
  // 2 = 4 and (608 - 100) / 2 = 254. Two zoom steps multiply the scale by four; the width then
  // fills its 4000 exactly, so the offset across is 0, while the height of 400 still fits and is
  // centred at 104.
  for (const auto& c : std::vector<Case>{
           {200, 100, 1008, 608, 0, 1.0, 404, 254, {0, 0}},    // small: natural size, centred
           {4000, 400, 1008, 608, 0, 0.25, 4, 254, {0, 0}},    // fitted to the width less 8
           {4000, 400, 1008, 608, 2, 1.0, 0, 104, {4000, 0}},  // zoomed: scrolls across only
           {1000, 1000, 8, 8, -2, 0.005, 1.5, 1.5, {0, 0}},    // tiny viewport: the smallest scale
       }) {
    const View v = view(c.iw, c.ih, c.vw, c.vh, c.zoom);
    EXPECT_DOUBLE_EQ(v.scale(), c.scale) << c.iw << " zoom " << c.zoom;
    EXPECT_DOUBLE_EQ(v.offset(v.scale()).first, c.ox);
    EXPECT_DOUBLE_EQ(v.offset(v.scale()).second, c.oy);
    EXPECT_EQ(v.minimum_size(), c.min);
  }
  const View v = view(4000, 400, 1008, 608);
  const Mask m{100, 40, 900, 300};
  // At scale 0.25 the left edge goes to 4 + 100 × 0.25 = 29 on screen, and to_image must bring it
  // back to 100.
  const QRectF r = v.screen_rect(m);
  const QPointF a = v.to_image(r.left(), r.top()), b = v.to_image(r.right(), r.bottom());
  EXPECT_NEAR(a.x(), 100, 1e-9);
  EXPECT_NEAR(b.y(), 300, 1e-9);
  EXPECT_LT(v.to_image(0, 0).y(), 0);  // above the picture: negative, not clamped
}

TEST(MaskView, HandlesCloseMarkAndCorners) {
  // Squares of 8 pixels are centred on corners and side middles, clockwise from the top left. The
  // order matters, because the hit test takes the first match.
  const auto h = handles(QRectF(10, 20, 100, 50));
  std::vector<QString> names;
  for (const auto& [n, sq] : h) names.push_back(n);
  EXPECT_EQ(names, (std::vector<QString>{"tl", "t", "tr", "r", "br", "b", "bl", "l"}));
  EXPECT_EQ(h[0].second, QRectF(6, 16, 8, 8));
  EXPECT_EQ(h[1].second, QRectF(56, 16, 8, 8));
  EXPECT_EQ(h[3].second, QRectF(106, 41, 8, 8));
  EXPECT_EQ(h[7].second, QRectF(6, 41, 8, 8));
  EXPECT_EQ(close_center(QRectF(10, 20, 100, 50)), QPointF(110, 20));
  // 4.4 is 0.22 of the shorter side of 20. The same share would be 1.1 for 5 and 11 for 50, so the
  // radius is held at 2 and 7 there.
  for (const auto& [w, hh, radius] :
       std::vector<std::tuple<double, double, double>>{{100, 20, 4.4}, {5, 5, 2.0}, {50, 50, 7.0}})
    EXPECT_NEAR(corner_radius(QRectF(0, 0, w, hh)), radius, 1e-12) << w << "x" << hh;
}

TEST(MaskView, HitTestsTopmostFirstAndCloseMarksBeforeBodies) {
  const View v = view(200, 100, 1008, 608);  // scale 1, offset (404, 254)
  const Masks rects = {{10, 10, 100, 60}, {50, 30, 150, 90}};
  const auto at = [](double x, double y) { return QPointF(404 + x, 254 + y); };
  EXPECT_EQ(hit_rect(v, rects, at(60, 40)), 1);  // inside both: the later one
  EXPECT_EQ(hit_rect(v, rects, at(20, 20)), 0);
  EXPECT_EQ(hit_rect(v, rects, at(190, 20)), std::nullopt);
  EXPECT_EQ(hit_close(v, rects, at(100 + 11, 10)), 0);  // exactly 11 pixels away
  EXPECT_EQ(hit_close(v, rects, at(100 + 11.5, 10)), std::nullopt);
  // A 10 × 20 selected mask: the middle of its bottom edge grabs "br" (earlier in the order).
  const Masks small = {{20, 20, 30, 40}};
  // The corner at x = 30 is 5 pixels away while its drawn square reaches 4, so the grab zone is
  // wider than the mark.
  EXPECT_EQ(hit_handle(v, small, 0, at(25, 40)), "br");
  EXPECT_EQ(hit_handle(v, small, std::nullopt, at(25, 40)), std::nullopt);
  EXPECT_EQ(hit_handle(v, small, 3, at(25, 40)), std::nullopt);
  // The top right corner belongs to the close mark, so a press there must not start a resize.
  EXPECT_EQ(hit_handle(v, rects, 0, at(100, 10)), std::nullopt);  // never "tr"
}

TEST(MaskGeometry, OverlapNormMovesAndResizes) {
  // The covered share is taken of the first mask's area: 40 of 100 is enough, 39 is not. Swapping
  // the arguments can therefore change the answer, as 4 of 4 and 4 of 16 show below.
  EXPECT_TRUE(overlaps({0, 0, 10, 10}, {0, 0, 4, 10}));
  EXPECT_FALSE(overlaps({0, 0, 10, 10}, {0, 0, 3.9, 10}));
  EXPECT_FALSE(overlaps({5, 0, 5, 10}, {0, 0, 10, 10}));  // zero width: never covered
  EXPECT_TRUE(overlaps({2, 2, 4, 4}, {0, 0, 4, 4}));
  EXPECT_FALSE(overlaps({0, 0, 4, 4}, {2, 2, 4, 4}));  // one-sided: 0.25
  EXPECT_EQ(norm({5, 8, 1, 2}), (Mask{1, 2, 5, 8}));

  // Pushed against the left edge it stops flush and follows again as soon as the pointer returns.
  EXPECT_EQ(moved({10, 10, 30, 20}, 15, 15, -50, 15, 100, 50), (Mask{0, 10, 20, 20}));
  // The move is worked out from the mask and the point at the press, not from the last position:
  // 14 - 15 = -1 gives a left edge of 9, whatever clamping came before.
  EXPECT_EQ(moved({10, 10, 30, 20}, 15, 15, 14, 15, 100, 50), (Mask{9, 10, 29, 20}));
  EXPECT_EQ(moved({0, 0, 150, 20}, 0, 0, 0, 0, 100, 50), (Mask{-50, 0, 100, 20}));  // wider: flush right
  // The side opposite the handle stays fixed and the minimum of 6 wins over the pointer: 30 - 6 =
  // 24. A side handle ignores the other axis.
  EXPECT_EQ(resized({10, 10, 30, 20}, "l", 90, 15, 100, 50, 6), (Mask{24, 10, 30, 20}));
  EXPECT_EQ(resized({10, 10, 30, 20}, "br", 500, 500, 100, 50, 6), (Mask{10, 10, 100, 50}));
  EXPECT_EQ(resized({10, 10, 98, 20}, "r", 0, 15, 100, 50, 6), (Mask{10, 10, 16, 20}));
  EXPECT_EQ(resized({10, 10, 98, 20}, "l", 100, 15, 100, 50, 6), (Mask{92, 10, 98, 20}));
}

TEST(MaskGeometry, ReadsOnlyFourNumberMasks) {
  // A wrong length, a string, a null or a boolean among the numbers drops that entry alone; the
  // good ones keep their order.
  const Json list = Json::parse(R"([[1,2,3,4],[1,2,3],"x",[1,"2",3,4],null,[0.5,1.5,2,true],[5,6,7.5,8]])");
  EXPECT_EQ(masks_from_json(list), (Masks{{1, 2, 3, 4}, {5, 6, 7.5, 8}}));
  EXPECT_TRUE(masks_from_json(Json()).empty());
  EXPECT_EQ(masks_to_json({{1, 2, 3, 4}}).dump(), "[[1.0,2.0,3.0,4.0]]");
}

TEST(MaskEdits, HistoryKeepsTheLastSixtySteps) {
  Masks rects;
  for (int i = 0; i < 61; ++i) rects.push_back({double(i), 0, double(i) + 1, 1});
  const Masks* identity = &rects;
  Edits e(rects);
  std::vector<Masks> before;
  for (int i = 0; i < 61; ++i) {
    before.push_back(rects);
    EXPECT_TRUE(e.remove(0));
  }
  // The 61st step pushes out the oldest snapshot, so 60 undos stop one deletion short of the full
  // list. Undo must refill the same list, since its owner holds a reference to it.
  EXPECT_EQ(e.history_size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(e.undo());
  EXPECT_EQ(rects, before[1]);  // the state before the second deletion
  EXPECT_FALSE(e.undo());
  EXPECT_EQ(&e.rects, identity);
}

TEST(MaskEdits, DeletionFixesTheSelection) {
  Masks rects = {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}, {4, 0, 5, 1}};
  Edits e(rects);
  e.selected = 3;
  e.hover = 1;
  EXPECT_TRUE(e.remove(1));
  // Removing index 1 shifts the selected mask from 3 to 2, so the selection stays on the same
  // mask.
  EXPECT_EQ(e.selected, 2);
  EXPECT_EQ(e.hover, std::nullopt);
  EXPECT_TRUE(e.remove(2));
  EXPECT_EQ(e.selected, std::nullopt);
  const size_t steps = e.history_size();
  // Three masks are left, so 3 is just past the end. A refused edit must add no history step, or
  // an undo would seem to do nothing.
  EXPECT_FALSE(e.remove(3));
  EXPECT_FALSE(e.remove(-1));
  EXPECT_FALSE(e.delete_selected());
  EXPECT_EQ(e.history_size(), steps);
}

TEST(MaskEdits, AcceptingSuggestionsInOneStep) {
  Masks rects = {{0, 0, 1, 1}};
  Edits e(rects);
  e.suggestions = {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}};
  EXPECT_TRUE(e.accept_suggestions());
  EXPECT_EQ(rects.size(), 4u);
  EXPECT_TRUE(e.suggestions.empty());
  EXPECT_EQ(e.history_size(), 1u);
  EXPECT_TRUE(e.undo());
  EXPECT_EQ(rects.size(), 1u);
  EXPECT_TRUE(e.suggestions.empty());  // accepted proposals do not come back

  e.suggestions = {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}, {7, 7, 8, 8}, {9, 9, 10, 10}};
  // Masks passed in are added as given, so the duplicate counts twice (1 + 2 = 3), but just one
  // suggestion matches and goes. An empty list accepts nothing, unlike a call without an argument,
  // which takes them all.
  EXPECT_TRUE(e.accept_suggestions(Masks{{3, 3, 4, 4}, {3, 3, 4, 4}}));
  EXPECT_EQ(rects.size(), 3u);
  EXPECT_EQ(e.suggestions.size(), 4u);
  EXPECT_FALSE(e.accept_suggestions(Masks{}));
}

}  // namespace
}  // namespace korvane::occlusion

#include "art/portrait/ink_hair.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <span>
#include <vector>

#include "portrait_probe.h"

namespace korvane::ink {
namespace {

using testing::render_portrait;

void expect_point(QPointF got, QPointF want) {
  EXPECT_NEAR(got.x(), want.x(), 1e-9);
  EXPECT_NEAR(got.y(), want.y(), 1e-9);
}

TEST(InkLock, ShapeLineAndBendSide) {
  const LockShape right = lock({0, 0}, {2, 0}, {1, -10}, 4);
  const QPainterPath& path = right.path;
  ASSERT_EQ(path.elementCount(), 1 + 3 + 3 + 1);  // quadratics are kept as cubics
  expect_point(path.elementAt(0), {0, 0});
  expect_point(path.elementAt(3), {1, -10});
  expect_point(path.elementAt(6), {2, 0});
  // The first cubic's control points are 2/3 of the way to the quadratic's control (4.5, −5).
  expect_point(path.elementAt(1), QPointF(0, 0) + (QPointF(4.5, -5) - QPointF(0, 0)) * 2.0 / 3);
  expect_point(path.elementAt(4), QPointF(1, -10) + (QPointF(3.7, -5) - QPointF(1, -10)) * 2.0 / 3);
  expect_point(right.line.m, {1, 0});
  expect_point(right.line.q, {2.8, -6});
  const LockShape left = lock({0, 0}, {2, 0}, {1, -10}, -4);
  expect_point(left.path.elementAt(1), QPointF(-3.5, -5) * 2.0 / 3);
  expect_point(left.line.q, {-0.8, -6});
  // A tip on the roots' midpoint divides by nothing.
  const LockShape flat = lock({0, 0}, {2, 0}, {1, 0}, 5);
  expect_point(flat.line.q, {1, 0});
}

TEST(InkLock, CapCurlsAndMass) {
  const QPainterPath cap = _cap(48, 26, 53, 107);
  expect_point(cap.elementAt(0), {53, 58});
  expect_point(cap.elementAt(3), {107, 58});
  EXPECT_NEAR(cap.boundingRect().top(), 34, 1e-9);
  EXPECT_TRUE(cap.contains(QPointF(80, 49)));
  EXPECT_FALSE(cap.contains(QPointF(80, 51)));

  const auto curls = _curls();
  ASSERT_EQ(curls.size(), 16u);
  expect_point(curls[5].a, {73, 34});
  expect_point(curls[5].b, {87, 34});
  expect_point(curls[5].tip, {87, 24});
  EXPECT_EQ(curls[5].bend, 6);
  expect_point(curls[15].a, {94, 47});
  expect_point(curls[15].tip, {94, 59});
  EXPECT_EQ(curls[15].bend, -6);

  const HairMass bare = _hair_mass(cap, {});
  EXPECT_TRUE(bare.lines.empty());
  EXPECT_EQ(bare.path.boundingRect(), cap.simplified().boundingRect());
  const HairMass spiky = _hair_mass(_cap(), LOCKS_SPIKY);
  EXPECT_EQ(spiky.lines.size(), 13u);
  EXPECT_TRUE(spiky.path.contains(QPointF(70, 12)));  // a spike's tip, far above the cap
}

QImage hair(const std::string& tone, const char* cut = "court", bool homme = true) {
  AvatarLook lk;
  lk.cut = cut;
  lk.homme = homme;
  return render_portrait([&](QPainter& p) {
    ink::_hair_back(p, lk, tone);
    ink::_hair_front(p, lk, tone);
  });
}

TEST(InkHair, TonesAndCuts) {
  const QImage black = hair("noir"), hatched = hair("hachure"), white = hair("blanc");
  EXPECT_EQ(black, hair("noir"));
  EXPECT_EQ(hatched, hair("hachure"));
  const HairMass mass = _hair_mass(_cap(48, 26, 54, 106), LOCKS_SPIKY);
  const QRect box = mass.path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
  int ink = 0, grey = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      // Black hair stays inside its mass: its white lines are clipped to it, and it has no outline.
      if (!box.contains(x, y)) {
        EXPECT_EQ(qAlpha(black.pixel(x, y)), 0) << x << "," << y;
      }
      if (black.pixelColor(x, y) == INK) ++ink;
      if (hatched.pixel(x, y) != white.pixel(x, y)) ++grey;
    }
  EXPECT_GT(ink, 1500);
  EXPECT_GT(grey, 100);  // the hatching is the only difference of "hachure" and "blanc"
  EXPECT_EQ(hair("rouge"), white);

  // The shaved head: only a hatched crown and a hairline, whatever the tone.
  EXPECT_EQ(hair("noir", "rase"), hair("blanc", "rase"));
  // The man's short cut and the woman's differ; other cuts ignore the sex.
  EXPECT_NE(hair("noir", "court", true), hair("noir", "court", false));
  for (const char* cut : {"long", "chignon", "boucle"})
    EXPECT_EQ(hair("noir", cut, true), hair("noir", cut, false)) << cut;
  // The long back and the bun reach where no front hair does.
  EXPECT_GT(qAlpha(hair("noir", "long").pixel(80, 135)), 0);
  EXPECT_GT(qAlpha(hair("noir", "chignon").pixel(80, 20)), 0);
  EXPECT_EQ(qAlpha(hair("noir", "court", false).pixel(80, 135)), 0);
}

TEST(InkSkin, DotScreenByLuminanceAndTheNeck) {
  const QPainterPath face = _face_path();
  EXPECT_EQ(face.boundingRect(), _face_path().boundingRect());
  EXPECT_NEAR(face.boundingRect().bottom(), 108.5, 1e-9);
  const auto grey_pixels = [&](const char* skin) {
    AvatarLook lk;
    lk.skin = QColor(skin);
    const QImage img = render_portrait([&](QPainter& p) { _skin(p, lk, face); }, Qt::transparent, true);
    int n = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x)
        if (qAlpha(img.pixel(x, y)) == 255 && qRed(img.pixel(x, y)) < 200) ++n;
    return n;
  };
  EXPECT_EQ(grey_pixels("#F7DCC6"), 0);
  EXPECT_EQ(grey_pixels("#F1C4A0"), 0);  // luminance 205.35, just above the screen
  EXPECT_EQ(grey_pixels("#CDCDCD"), 0);  // exactly 205
  const int light = grey_pixels("#D9A276"), dark = grey_pixels("#B47650");
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, light);
  EXPECT_EQ(grey_pixels("#7A4E33"), dark);
  EXPECT_EQ(grey_pixels("#969696"), light);  // exactly 150: the light screen

  AvatarLook man, woman;
  man.homme = true;
  const QImage m = render_portrait([&](QPainter& p) { _neck(p, man); });
  const QImage w = render_portrait([&](QPainter& p) { _neck(p, woman); });
  int differ = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      if (m.pixel(x, y) != w.pixel(x, y)) {
        ++differ;
        EXPECT_TRUE(x >= 76 && x <= 81 && y >= 107 && y <= 114) << x << "," << y;  // the Adam's apple
      }
  EXPECT_GT(differ, 0);
}

TEST(InkHair, OneUnionOfAllLocksCoversWhatUnitingThemInTurnCovers) {
  const auto curls = _curls();
  struct Case {
    const char* name;
    QPainterPath cap;
    std::span<const Lock> locks;
  };
  const Case cases[] = {{"spiky", _cap(48, 26, 54, 106), LOCKS_SPIKY},
                        {"bob", _cap(47, 25, 52, 108), LOCKS_BOB},
                        {"curls", _cap(50, 28, 55, 105), curls},
                        {"bun", _cap(48, 28, 54, 106), LOCKS_BUN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPainterPath in_turn = c.cap;
    std::vector<QPainterPath> pieces;
    for (const Lock& l : c.locks) {
      pieces.push_back(lock(l.a, l.b, l.tip, l.bend).path);
      // Every other lock turned the other way round: the union must not depend on it.
      if (pieces.size() % 2 == 0) pieces.back() = pieces.back().toReversed();
      in_turn = in_turn.united(pieces.back());
    }
    const QPainterPath once = _united(c.cap, pieces);
    int inside = 0, differ = 0;
    for (double y = 0; y < 160; y += 0.5)
      for (double x = 0; x < 160; x += 0.5) {
        const bool want = in_turn.contains(QPointF(x, y));
        inside += want;
        differ += want != once.contains(QPointF(x, y));
      }
    EXPECT_GT(inside, 3000);
    EXPECT_LE(differ, 4);  // a few sample points on shared edges
  }
}

}  // namespace
}  // namespace korvane::ink

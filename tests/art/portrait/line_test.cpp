/*
 * Tests the pencil-line portrait: first the points and strokes of its hair, compared as numbers,
 * then whole portraits through draw_avatar, compared as images. Strokes scatter at random but
 * repeatably, so the tests ask for equality where the arguments agree and for bounds elsewhere.
 * The portrait tests cover the state of the painter afterwards, what hijab and blink may change,
 * and a sweep over the options. The last test draws hair alone, from an outline made up for it.
 */
#include "art/portrait/line.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "art/portrait/line_base.h"
#include "art/portrait/line_hair.h"
#include "portrait_probe.h"

namespace korvane::line {
namespace {

using testing::render_portrait;

QImage line_portrait(const flat::AvatarLook& lk, QColor bg = {}, bool blink = false,
                     QColor under = Qt::transparent) {
  return render_portrait([&](QPainter& p) { line::draw_avatar(p, lk, bg, blink); }, under);
}

TEST(LineHair, TipsShineAndCurls) {
  const auto shine = shine_points(38.0);
  // The points are 2.9 apart: 60 + 7 × 2.9 = 80.3 and 60 + 14 × 2.9 = 100.6. They lie a little
  // under 2 below the height passed in.
  ASSERT_EQ(shine.size(), 15u);
  EXPECT_NEAR(shine[0].x(), 60, 1e-9);
  EXPECT_NEAR(shine[0].y(), 39.8, 0.05);
  EXPECT_NEAR(shine[7].x(), 80.3, 1e-9);
  EXPECT_NEAR(shine[7].y(), 39.6, 0.05);
  EXPECT_NEAR(shine[14].x(), 100.6, 1e-9);
  EXPECT_NEAR(shine[14].y(), 39.8, 0.05);
  // Zero counts as no height given, so it falls back in the same way.
  EXPECT_EQ(shine_points(std::nullopt)[1].y(), shine_points(0.0)[1].y());
  EXPECT_NEAR(shine_points(std::nullopt)[1].y() - shine[1].y(), 2, 1e-9);  // 40 when none is given

  // Two strokes per lock, from the middle of the lock into its point; a later row's strokes change
  // when an earlier row is removed, since one generator serves them all in order.
  const auto tips = tip_curves(LOCKS_BOB, 89);
  ASSERT_EQ(tips.size(), 16u);
  for (std::size_t i = 0; i < tips.size(); ++i) {
    // Strokes 2n and 2n + 1 belong to lock n.
    const Lock& l = LOCKS_BOB[i / 2];
    const QPointF m = (l.a + l.b) / 2, start = tips[i][0];
    // `t` is how far along the line from the roots' middle (0) to the tip (1) the stroke starts.
    // It is a projection, so a sideways shift does not show in it.
    const double t = QPointF::dotProduct(start - m, l.tip - m) / QPointF::dotProduct(l.tip - m, l.tip - m);
    EXPECT_GE(t, 0.35 - 1e-9);
    EXPECT_LT(t, 0.6);
    // Strokes aim 8 % short of the tip, then scatter by up to 2.5 across and 1.5 up or down.
    const QPointF end = tips[i][2], pulled = l.tip - (l.tip - m) * 0.08;
    EXPECT_LE(std::abs(end.x() - pulled.x()), 2.5);
    EXPECT_LE(std::abs(end.y() - pulled.y()), 1.5);
  }
  EXPECT_EQ(tip_curves(LOCKS_BOB, 89)[5][2], tips[5][2]);
  // Without lock 0, stroke 3 is the second stroke of lock 2, just as stroke 5 is in the full list.
  // Only the random numbers used up before it differ.
  EXPECT_NE(tip_curves(std::span(LOCKS_BOB).subspan(1), 89)[3][2], tips[5][2]);

  const auto curls = _curl_locks();
  ASSERT_EQ(curls.size(), 16u);
  EXPECT_NEAR(curls[0].a.x(), 57.03, 0.01);
  EXPECT_NEAR(curls[0].tip.y(), 42.50, 0.01);
  const Mass bare = _mass(_cap(), {});
  EXPECT_TRUE(bare.tips.empty());
  EXPECT_EQ(_mass(_cap(), LOCKS_SPIKY).tips.size(), 13u);
}

TEST(LinePortrait, RepeatableWhateverTheBackgroundAndThePainterHandedBack) {
  const auto lk =
      flat::look({{"sexe", "f"}, {"coupe", "chignon"}, {"lunettes", true}}, {"badge", "stetho_or", "chef"});
  const QImage img = line_portrait(lk);
  EXPECT_EQ(img, line_portrait(lk));
  EXPECT_EQ(img, line_portrait(lk, Qt::red));
  EXPECT_EQ(img.pixelColor(80, 5), PAPER);
  for (QRgb c : testing::corners(line_portrait(lk, {}, false, Qt::green)))
    EXPECT_EQ(c, QColor(Qt::green).rgba());

  QImage target(160, 160, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter p(&target);
  p.translate(0.5, 0.25);
  QPainterPath clip;
  clip.addRect(5, 5, 150, 140);
  p.setClipPath(clip);
  const QTransform t = p.transform();
  line::draw_avatar(p, lk);
  EXPECT_EQ(p.transform(), t);
  EXPECT_EQ(p.clipPath().boundingRect(), clip.boundingRect());
  EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  // Unlike transform and clip, pen and brush are not restored: the drawing's own stay on the
  // painter.
  EXPECT_EQ(p.pen(), QPen(QColor("#2A2A2A"), 1.6));
  EXPECT_EQ(p.brush().style(), Qt::NoBrush);
}

TEST(LinePortrait, HijabReplacesTheHairAndBlinkOnlyTheFace) {
  const auto veiled = flat::look({{"sexe", "f"}, {"hijab", true}, {"coupe", "long"}});
  auto other_cut = veiled;
  other_cut.cut = "boucle";
  EXPECT_EQ(line_portrait(veiled), line_portrait(other_cut));
  const auto bare = flat::look({{"sexe", "h"}, {"coupe", "rase"}});
  const QImage open = line_portrait(bare), closed = line_portrait(bare, {}, true);
  EXPECT_NE(open, closed);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      if (open.pixel(x, y) != closed.pixel(x, y)) {
        // A change outside these rows could mean that closing the eyes had shifted the random
        // offsets of other strokes.
        EXPECT_TRUE(y >= 66 && y <= 90) << x << "," << y;
      }
  // The scrubs are washed grey, the white coat is not.
  const QImage green = line_portrait(flat::look({{"tenue", "vert"}})), coat = line_portrait(flat::look({}));
  // A spot clear of pencil lines, so it shows the flat wash.
  EXPECT_EQ(green.pixelColor(45, 140).rgb(), QColor("#EFEFEF").rgb());
  EXPECT_EQ(coat.pixelColor(45, 140).rgb(), PAPER.rgb());
}

TEST(LinePortrait, EveryCombinationDraws) {
  for (const char* sexe : {"f", "h"})
    for (const auto& [cut, label] : flat::CUTS)
      for (bool hijab : {false, true})
        for (const auto& o : flat::OUTFIT_COLS)
          for (int hair : {0, 2, 3})
            for (bool blink : {false, true}) {
              // `blink` and `hair` also switch other options, which thus vary without loops of
              // their own. The beard is asked for in each look, women and veiled ones included.
              const auto lk = flat::look(
                  {{"sexe", sexe},
                   {"coupe", cut},
                   {"hijab", hijab},
                   {"tenue", o.key},
                   {"cheveux", hair},
                   {"peau", hair + 1},
                   {"hijab_col", hair},
                   {"barbe", "bouc"},
                   {"moustache", blink},
                   {"lunettes", !blink}},
                  blink ? std::set<std::string>{} : std::set<std::string>{"badge", "stetho_or", "chef"});
              const QImage img = line_portrait(lk, {}, blink);
              for (QRgb c : testing::corners(img)) ASSERT_EQ(qAlpha(c), 0);
              ASSERT_EQ(img.pixelColor(80, 5), PAPER) << sexe << cut << hijab << o.key << hair;
            }
}

TEST(LineHair, EachOutlineOfTheMassIsSketchedOnItsOwn) {
  // Two locks standing apart: the pencil goes round each, never across the gap between them.
  QPainterPath apart;
  // The rectangles span x 20 to 50 and 110 to 140. The gap is searched from 55 to 104, which
  // leaves the pencil about 5 units to waver and overshoot.
  apart.addRect(20, 40, 30, 60);
  apart.addRect(110, 40, 30, 60);
  flat::AvatarLook lk;
  lk.hair = QColor("#D9C3A5");  // a white wash, so that only the pencil shows
  const QImage img =
      render_portrait([&](QPainter& p) { _draw_hair(p, lk, apart, {}, 84, false); }, Qt::transparent, true);
  for (int y = 30; y < 110; ++y)
    for (int x = 55; x < 105; ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
  int left = 0, right = 0;
  // Rows 36 to 103 take in the 60 rows of each edge with a margin. Forty hits are enough, since a
  // wavering line may leave the column in places.
  for (int y = 36; y < 104; ++y) {
    left += qAlpha(img.pixel(20, y)) > 0;
    right += qAlpha(img.pixel(140, y)) > 0;
  }
  EXPECT_GT(left, 40);
  EXPECT_GT(right, 40);
}

}  // namespace
}  // namespace korvane::line

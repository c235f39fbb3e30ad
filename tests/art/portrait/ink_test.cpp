/*
 * Tests the ink portraits from single parts up to the whole picture, mainly by reading pixels. The
 * part tests draw one or two layers on an otherwise empty image, so that a changed pixel points to
 * its layer; the portrait tests go through draw_avatar. Whole images are compared where two looks
 * must come out alike, which works because the drawing is repeatable. Smoothing is turned on for
 * the sparkle and the body alone.
 */
#include "art/portrait/ink.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "art/portrait/ink_base.h"
#include "art/portrait/ink_face.h"
#include "portrait_probe.h"

namespace korvane::ink {
namespace {

using testing::render_portrait;

// `bg` is handed to draw_avatar, while `under` fills the image beforehand and so shows which
// pixels the portrait leaves alone.
QImage ink_portrait(const AvatarLook& lk, QColor bg = {}, bool blink = false,
                    QColor under = Qt::transparent) {
  return render_portrait([&](QPainter& p) { ink::draw_avatar(p, lk, bg, blink); }, under);
}

TEST(InkStar, VerticesAndSparkle) {
  const QPainterPath star = star_path(0, 0, 10);
  ASSERT_EQ(star.elementCount(), 11);
  const QPointF want[] = {{0, -10}, {2.645, -3.641}, {9.511, -3.09}, {4.28, 1.391},   {5.878, 8.09},
                          {0, 4.5}, {-5.878, 8.09},  {-4.28, 1.391}, {-9.511, -3.09}, {-2.645, -3.641}};
  // Outer and inner vertices alternate clockwise from the top, 10 and 4.5 from the centre. The
  // eleventh element, which closes the star, is not compared.
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(star.elementAt(i).x, want[i].x(), 5e-4) << i;
    EXPECT_NEAR(star.elementAt(i).y, want[i].y(), 5e-4) << i;
  }
  const QPainterPath badge = star_path(113, 119, 4.6);
  // The same ratio at another size: the top is 119 − 4.6 = 114.4, the inner radius 4.6 × 0.45 =
  // 2.07.
  EXPECT_NEAR(badge.elementAt(0).y, 114.4, 1e-9);
  EXPECT_NEAR(std::hypot(badge.elementAt(1).x - 113, badge.elementAt(1).y - 119), 2.07, 1e-9);

  // Each arm is a two-point stroke, so thin at both ends and nowhere wider than 0.24.
  const QImage sparkle =
      render_portrait([](QPainter& p) { _sparkle(p, 103, 121, 5.5); }, Qt::transparent, true);
  // Centre, right arm and upper arm are inked; past an arm's end and between two arms there is
  // nothing. So thin a stroke covers a pixel only in part, hence the test for any alpha at all.
  EXPECT_GT(qAlpha(sparkle.pixel(103, 121)), 0);
  EXPECT_GT(qAlpha(sparkle.pixel(107, 120)), 0);
  EXPECT_GT(qAlpha(sparkle.pixel(102, 116)), 0);
  EXPECT_EQ(qAlpha(sparkle.pixel(110, 120)), 0);
  EXPECT_EQ(qAlpha(sparkle.pixel(106, 124)), 0);
}

TEST(InkCloth, TonesOfTheHijab) {
  const auto front = [](const char* colour) {
    AvatarLook lk;
    lk.hijab_col = QColor(colour);
    return render_portrait([&](QPainter& p) {
      _hijab_back(p, lk);
      _hijab_front(p, lk);
    });
  };
  const QImage black = front("#2A2A2E"), hatched = front("#2B4C9B"), white = front("#D9C3A5");
  EXPECT_EQ(black.pixelColor(80, 30), INK);
  EXPECT_EQ(white.pixelColor(80, 30), PAPER);
  EXPECT_EQ(black.pixelColor(80, 126), PAPER);  // a white fold on black cloth
  EXPECT_EQ(white.pixelColor(80, 126), INK);
  EXPECT_EQ(white.pixelColor(80, 24), INK);  // the outline over the crown
  EXPECT_NE(hatched, white);
  EXPECT_EQ(hatched, front("#2B4C9B"));
}

TEST(InkBody, OutfitsAndRewards) {
  const auto body = [](const char* outfit, std::set<std::string> rewards = {}) {
    AvatarLook lk;
    lk.outfit = outfit;
    lk.rewards = std::move(rewards);
    return render_portrait([&](QPainter& p) { ink::_body(p, lk); }, Qt::transparent, true);
  };
  const auto differ = [](const QImage& a, const QImage& b, QRect r) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence `<=`: `pocket`
    // below covers x 44 to 58 and y 120 to 139.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  const QImage coat = body("blouse"), green = body("vert"), blue = body("bleu");
  const QRect pocket(44, 120, 15, 20);
  EXPECT_GT(differ(coat, body("autre"), pocket), 40);  // pocket and pens belong to the coat alone
  EXPECT_EQ(differ(green, body("vert"), pocket), 0);
  EXPECT_NE(green, blue);
  // Scrubs are hatched where the coat is plain paper.
  int coat_grey = 0, green_grey = 0;
  // The patch has 15 × 20 = 300 pixels. The scrubs are measured against the coat and not against
  // zero, as the coat may have lines of its own here.
  for (int y = 140; y < 160; ++y)
    for (int x = 45; x < 60; ++x) {
      coat_grey += coat.pixelColor(x, y) != PAPER;
      green_grey += green.pixelColor(x, y) != PAPER;
    }
  EXPECT_GT(green_grey, coat_grey + 20);
  EXPECT_GT(differ(body("autre"), blue, QRect(30, 140, 10, 10)), 0);  // an unknown outfit is not hatched

  const QImage plain = body("blouse"), rewarded = body("blouse", {"badge", "stetho_or", "chef"});
  EXPECT_NE(plain.pixel(113, 119), rewarded.pixel(113, 119));
  EXPECT_EQ(rewarded.pixelColor(113, 119), PAPER);  // the white star, beside the coat
  EXPECT_EQ(rewarded.pixelColor(107, 136), INK);    // the name tag's black band
  EXPECT_NE(plain.pixelColor(107, 136), INK);
  EXPECT_GT(differ(plain, rewarded, QRect(100, 115, 6, 12)), 0);  // the sparkle
  EXPECT_GT(differ(plain, body("blouse", {"stetho_or"}), QRect(60, 120, 30, 30)),
            10);  // the shine on the tube
  EXPECT_EQ(differ(plain, body("blouse", {"badge"}), QRect(60, 120, 30, 30)), 0);
}

TEST(InkFace, BlinkAndTheMansVariant) {
  AvatarLook woman;
  woman.skin = QColor("#F7DCC6");
  // The shaved head also serves the last check, where `open` is the picture that shows the ears.
  woman.cut = "rase";
  const auto face = [](const AvatarLook& lk, bool blink) {
    return render_portrait([&](QPainter& p) { ink::_face(p, lk, blink); });
  };
  const QImage open = face(woman, false), closed = face(woman, true);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      if (open.pixel(x, y) != closed.pixel(x, y)) {
        EXPECT_TRUE(y >= 67 && y <= 82 && (x <= 76 || x >= 84)) << x << "," << y;  // the eyes alone
      }
  // Counts pure INK in a 20 × 18 window round the eye on the left of the image; without
  // antialiasing the edges are not blended into other colours.
  const auto inked = [](const QImage& img) {
    int n = 0;
    for (int y = 66; y < 84; ++y)
      for (int x = 58; x < 78; ++x) n += img.pixelColor(x, y) == INK;
    return n;
  };
  EXPECT_GT(inked(open), inked(closed) + 20);  // lid, pupil and lid shadow against one curve
  AvatarLook man = woman;
  man.homme = true;
  EXPECT_NE(face(man, false), open);
  // Ears: hidden by a long cut, shown by a shaved head.
  AvatarLook long_hair = woman;
  long_hair.cut = "long";
  // Only _face is drawn, so a clear pixel means that _face itself left the ear out, not that hair
  // covers it.
  EXPECT_EQ(qAlpha(face(long_hair, false).pixel(51, 74)), 0);
  EXPECT_GT(qAlpha(open.pixel(51, 74)), 0);
}

TEST(InkPortrait, RepeatableWhateverTheBackgroundAndThePainterHandedBack) {
  const AvatarLook lk = flat::look({{"sexe", "h"}, {"coupe", "court"}, {"lunettes", true}, {"barbe", "bouc"}},
                                   {"badge", "stetho_or", "chef"});
  const QImage img = ink_portrait(lk);
  EXPECT_EQ(img, ink_portrait(lk));
  EXPECT_EQ(img, ink_portrait(lk, Qt::red));
  EXPECT_EQ(img, ink_portrait(lk, QColor("#DCEBF7")));
  EXPECT_EQ(img.pixelColor(80, 4), PAPER);  // the paper disc above the hair
  // A disc of radius 78 round (80, 80) begins at y = 2, so the rim is here and the paper two rows
  // further in.
  EXPECT_EQ(img.pixelColor(80, 2), INK);    // the rim
  for (QRgb c : testing::corners(ink_portrait(lk, {}, false, Qt::green)))
    EXPECT_EQ(c, QColor(Qt::green).rgba());

  // A painter with a transform and clip of its own. Both must come back, and antialiasing must be
  // off again; pen and brush are instead left as the drawing set them, so a caller has to set its
  // own afterwards.
  QImage target(160, 160, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter p(&target);
  p.translate(0.5, 0.25);
  QPainterPath clip;
  clip.addRect(5, 5, 150, 140);
  p.setClipPath(clip);
  const QTransform t = p.transform();
  ink::draw_avatar(p, lk);
  EXPECT_EQ(p.transform(), t);
  // clipPath() answers in the painter's current coordinates, so this holds only if the transform
  // is back too.
  EXPECT_EQ(p.clipPath().boundingRect(), clip.boundingRect());
  EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(p.pen(), QPen(INK, 2.0));
  EXPECT_EQ(p.brush().style(), Qt::NoBrush);
}

TEST(InkPortrait, HijabReplacesTheHairAndBlinkOnlyTheFace) {
  AvatarLook veiled = flat::look({{"sexe", "f"}, {"hijab", true}, {"coupe", "long"}});
  AvatarLook other_cut = veiled;
  other_cut.cut = "boucle";
  EXPECT_EQ(ink_portrait(veiled), ink_portrait(other_cut));  // no hair under a hijab
  const QImage open = ink_portrait(veiled), closed = ink_portrait(veiled, {}, true);
  EXPECT_NE(open, closed);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      if (open.pixel(x, y) != closed.pixel(x, y)) {
        EXPECT_TRUE(y >= 66 && y <= 88) << x << "," << y;
      }
}

TEST(InkPortrait, EveryCombinationDraws) {
  for (const char* sexe : {"f", "h"})
    for (const auto& [cut, label] : flat::CUTS)
      for (bool hijab : {false, true})
        for (const auto& o : flat::OUTFIT_COLS)
          for (int hair : {0, 2, 3})
            for (bool blink : {false, true}) {
              // The inner loops drive several options at once, which spares further loops: `hair`
              // = 3 also picks skin 4 and hijab colour 3, and blinking frames have the moustache
              // but neither glasses nor rewards, open-eyed ones the reverse.
              const AvatarLook lk = flat::look(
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
              const QImage img = ink_portrait(lk, {}, blink);
              // ASSERT ends the test at the first failure, so one fault is not reported again for
              // each remaining combination.
              for (QRgb c : testing::corners(img)) ASSERT_EQ(qAlpha(c), 0);
              ASSERT_EQ(img.pixelColor(80, 4), PAPER) << sexe << cut << hijab << o.key << hair;
            }
}

}  // namespace
}  // namespace korvane::ink

/*
 * Checks the avatar pictures: the stored frames, their recolouring by a grey scrubs layer, and the
 * ways of painting them. The first tests read pixels of the stored files through decode() and
 * compare them with what image() builds for a look and a pose. The caching tests watch the running
 * counters decodes() and scalings(), so they compare differences, and the order of calls inside
 * them matters. The drawing tests paint on transparent canvases and read the pixels back once the
 * painter is gone.
 */
#include "art/avatar/character.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "core/play/avatar_looks.h"

namespace korvane::avatar {
namespace {

// Carries no skin tone: image() then picks the "clair" picture, as the recolouring test shows by
// comparing with a "clair" key.
Json look(const char* sexe, const char* style, const char* bloc = "bleu") {
  return Json{{"sexe", sexe}, {"style", style}, {"bloc", bloc}};
}

// A QImage made from a size holds uninitialised pixels, so the fill is what makes alpha checks and
// whole-image comparisons meaningful.
QImage canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

TEST(AvatarCharacter, EveryPictureHasItsLayerAndItsBustAtTheTop) {
  int pictures = 0;
  for (const auto& [word, styles] : looks())
    for (const auto& [style, tones] : styles)
      for (const auto& [tone, poses] : tones)
        for (const std::string& pose : poses) {
          const std::string key = word + '_' + style + '_' + tone + '_' + pose;
          const QImage frame = decode("frames", key), layer = decode("scrubs", key);
          ASSERT_EQ(frame.size(), QSize(400, 520)) << key;
          ASSERT_EQ(layer.size(), QSize(400, 520)) << key;
          // The square is centred across the width: (400 - 291) / 2 = 54.5.
          EXPECT_EQ(bust_rect(frame), QRectF(54.5, 0, 291, 291)) << key;
          EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0) << key;
          // The layer covers the garment only, in grey.
          int covered = 0, top = 520, bottom = -1;
          for (int y = 0; y < 520; ++y)
            for (int x = 0; x < 400; ++x) {
              const QRgb px = layer.pixel(x, y);
              if (qAlpha(px) == 0) continue;
              ++covered;
              top = std::min(top, y);
              bottom = std::max(bottom, y);
              ASSERT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px)) << key << " " << x << "," << y;
            }
          // An empty layer would pass the two row checks below with top = 520 and bottom = -1;
          // this lower bound is what catches it.
          EXPECT_GT(covered, 10000) << key;
          EXPECT_LT(covered, 20000) << key;
          EXPECT_GE(top, 216) << key;
          EXPECT_LE(bottom, 490) << key;
          ++pictures;
        }
  // Also fails when looks() is empty, which would leave the loops above with nothing to check.
  EXPECT_EQ(pictures, 24);
  EXPECT_EQ(bust_rect(QImage()), QRectF(0, 0, 0, 0));
}

TEST(AvatarCharacter, RecolouringChangesOnlyTheScrubs) {
  const std::string key = "homme_court_clair_salut";
  const QImage stored = decode("frames", key), layer = decode("scrubs", key);
  EXPECT_EQ(image(look("h", "court"), "salut"), stored) << "the blue pictures are drawn in bleu already";

  const QImage green = image(look("h", "court", "vert"), "salut");
  // lighter(118) multiplies the HSV value by 1.18: the green channel goes from 156 to about 184,
  // so a layer grey of 128 should give about 184 * 128 / 255 = 92.
  const QColor c = QColor("#3E9C7A").lighter(118);
  int changed = 0, checked = 0;
  for (int y = 0; y < 520; ++y)
    for (int x = 0; x < 400; ++x) {
      const QRgb l = layer.pixel(x, y);
      if (qAlpha(l) == 0) {
        ASSERT_EQ(green.pixel(x, y), stored.pixel(x, y)) << x << "," << y;
        continue;
      }
      // Partly transparent layer pixels count only here; the shading formula is held to where the
      // layer is fully opaque.
      changed += green.pixel(x, y) != stored.pixel(x, y);
      if (qAlpha(l) == 255) {
        // A pixel inside the garment becomes the lightened colour shaded by the layer's grey.
        const double g = qRed(l) / 255.0;
        const QRgb px = green.pixel(x, y);
        ASSERT_NEAR(qRed(px), c.red() * g, 2.5) << x << "," << y;
        ASSERT_NEAR(qGreen(px), c.green() * g, 2.5) << x << "," << y;
        ASSERT_NEAR(qBlue(px), c.blue() * g, 2.5) << x << "," << y;
        ++checked;
      }
    }
  EXPECT_GT(changed, 10000);
  EXPECT_GT(checked, 10000);
}

TEST(AvatarCharacter, EachPictureIsDecodedOncePerScrubColour) {
  const Json violet = look("f", "chignon", "violet");
  // The count is 2 only if nothing earlier in the process asked image() for this look and pose, so
  // keep this combination out of the other tests.
  int before = decodes();
  const QImage first = image(violet, "coeur");
  EXPECT_EQ(decodes() - before, 2) << "the picture and its scrubs layer";
  before = decodes();
  // Equal cache keys mean the same shared pixels, not merely an equal picture.
  EXPECT_EQ(image(violet, "coeur").cacheKey(), first.cacheKey());
  EXPECT_EQ(image(violet, "coeur").cacheKey(), first.cacheKey());
  EXPECT_EQ(decodes(), before);
  // Two decodes again: neither the frame nor the layer read for violet is reused for another
  // colour.
  image(look("f", "chignon", "noir"), "coeur");
  EXPECT_EQ(decodes() - before, 2) << "another colour is another picture";
  before = decodes();
  image(look("f", "chignon", "bleu"), "coeur");
  EXPECT_EQ(decodes() - before, 1) << "blue needs no layer";
}

TEST(AvatarCharacter, UnknownPosesShowTheWave) {
  const Json av = look("h", "barbe", "rose");
  const qint64 salut = image(av, "salut").cacheKey();
  EXPECT_EQ(image(av).cacheKey(), salut);
  EXPECT_EQ(image(av, "danse").cacheKey(), salut);
  // Without this, an image() that ignored the pose would pass.
  EXPECT_NE(image(av, "coeur").cacheKey(), salut);
}

TEST(AvatarCharacter, TheWholeFigureStandsCentredOnTheBottomEdge) {
  QImage picture(400, 520, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  // The scale is the smaller of width / 400 and height / 520. For 200 × 400 it is 0.5, giving 200
  // × 260 with its top at 400 - 260 = 140; for 400 × 260 it is 0.5 again, with its left at (400 -
  // 200) / 2 = 100.
  struct Case {
    QSize target;
    QRect drawn;
  } cases[] = {{{200, 400}, {0, 140, 200, 260}}, {{400, 260}, {100, 0, 200, 260}}};
  for (const auto& c : cases) {
    QImage out = canvas(c.target.width(), c.target.height());
    {
      QPainter p(&out);
      // Serves two checks: the drawing must honour the painter's opacity, giving alpha near 128,
      // and must not leave another one behind.
      p.setOpacity(0.5);
      draw_picture_full(p, picture, QRectF(QPointF(0, 0), c.target));
      EXPECT_DOUBLE_EQ(p.opacity(), 0.5) << "the painter is left as found";
    }
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        const QPoint at(x, y);
        // Edge pixels may blend; the inside is half opaque, the outside untouched.
        if (c.drawn.adjusted(1, 1, -1, -1).contains(at)) {
          ASSERT_NEAR(qAlpha(out.pixel(at)), 128, 2) << x << "," << y;
        } else if (!c.drawn.adjusted(-1, -1, 1, 1).contains(at)) {
          ASSERT_EQ(qAlpha(out.pixel(at)), 0) << x << "," << y;
        }
      }
    }
  }
  // A picture that did not decode leaves the target as it was.
  QImage out = canvas(50, 50);
  {
    QPainter p(&out);
    draw_picture_full(p, QImage(), QRectF(0, 0, 50, 50));
    draw_picture_full(p, picture, QRectF(0, 0, 0, 0));
  }
  EXPECT_EQ(out, canvas(50, 50));
}

// The box of the pixels more than half opaque, and the mean difference of alpha between two images.
QRect solid_box(const QImage& img) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel; an image with no
  // solid pixel returns the null box.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
  return box;
}

// Reads b at a's coordinates, so both must have one size, and a must not be empty or the division
// has no pixels to count.
double mean_alpha_difference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
  return sum / (a.width() * a.height());
}

TEST(AvatarCharacter, TheKeptScaledCopyLandsWhereTheScaledDrawingDoes) {
  const Json av = look("f", "hijab", "rose");
  // The last rectangle starts off the pixel grid, where a copy scaled beforehand and a direct
  // scaling may round differently; hence the tolerances below.
  for (const QRectF rect : {QRectF(14, 10, 222, 284), QRectF(0, 0, 200, 400), QRectF(3.5, 7.25, 120, 180)}) {
    QImage scaled = canvas(250, 420), kept = canvas(250, 420);
    {
      QPainter p(&scaled);
      draw_full(p, av, rect, "coeur");
    }
    {
      QPainter p(&kept);
      draw_full_cached(p, av, rect, "coeur");
    }
    const QRect a = solid_box(scaled), b = solid_box(kept);
    EXPECT_LE(std::abs(a.left() - b.left()) + std::abs(a.top() - b.top()), 2) << a.x() << "," << a.y();
    EXPECT_LE(std::abs(a.right() - b.right()) + std::abs(a.bottom() - b.bottom()), 2) << a.right();
    EXPECT_LT(mean_alpha_difference(scaled, kept), 2.0);
  }
  // Scaled once per size: the view's repaints only blend.
  QImage out = canvas(250, 300);
  QPainter p(&out);
  // Makes the scaled copy for this size before the counter is read, so the three repaints must add
  // nothing.
  draw_full_cached(p, av, QRectF(14, 10, 222, 284), "salut");
  const int before = scalings();
  for (int i = 0; i < 3; ++i) draw_full_cached(p, av, QRectF(14, 10, 222, 284), "salut");
  EXPECT_EQ(scalings(), before);
  draw_full_cached(p, av, QRectF(14, 10, 111, 142), "salut");
  EXPECT_EQ(scalings(), before + 1);
}

TEST(AvatarCharacter, ThePortraitIsTheBustOnADisc) {
  QImage out = canvas(100, 100);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    draw_portrait(p, look("f", "long"), QRectF(0, 0, 100, 100), QColor("#123456"), "salut");
  }
  // This corner lies about 67 pixels from the centre, beyond the radius of 50.
  EXPECT_EQ(qAlpha(out.pixel(2, 2)), 0) << "nothing outside the disc";
  // The bust starts at row 4, so row 2 still shows the bare disc.
  EXPECT_EQ(out.pixel(50, 2), QColor("#123456").rgba()) << "a band of the disc above the head";
  EXPECT_EQ(out.pixel(2, 50), QColor("#123456").rgba());
  EXPECT_NE(out.pixel(50, 50), QColor("#123456").rgba()) << "the face";

  // The bust square (54.5, 0, 291, 291) scaled into the disc moved down by 4 %.
  const QImage img = image(look("f", "long"), "salut");
  QImage expected = canvas(100, 100);
  {
    QPainter p(&expected);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 4, 100, 100), img, QRectF(54.5, 0, 291, 291));
  }
  // The expected canvas has no disc beneath, so the two agree only where the picture is opaque;
  // choose sample points inside the figure.
  EXPECT_EQ(out.pixel(50, 50), expected.pixel(50, 50));
  EXPECT_EQ(out.pixel(40, 70), expected.pixel(40, 70));
}

TEST(AvatarCharacter, PixmapHasTheAskedHeightAndRatio) {
  const QPixmap pm = pixmap(look("h", "lunettes"), 130, "coeur", 2.0);
  // 130 × 2.0 = 260 device pixels high, and 260 × 400 / 520 = 200 wide; the pixel ratio brings
  // that back to 100 × 130.
  EXPECT_EQ(pm.size(), QSize(200, 260));
  EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
  EXPECT_EQ(pm.deviceIndependentSize(), QSizeF(100, 130));
}

}  // namespace
}  // namespace korvane::avatar

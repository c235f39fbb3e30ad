#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "art/cat/cat.h"
#include "art/cat/study_paint.h"

namespace korvane::testing {
namespace {

using pet::PetLook;

PetLook study_adult(std::set<std::string> acc = {}) {
  return pet::look_of("gris", "adulte", "content", std::move(acc), "Minou");
}

// One frame at scale k into a transparent image the size of the widget.
QImage study_frame(const std::optional<PetLook>& lk, const study::Motion& m, double k = 1.0) {
  QImage img(int(150 * k), int(140 * k), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  study::paint_study_cat(p, lk, m, k, QFont());
  return img;
}

// The book alone, in the cat frame of an adult at scale 1 seated at (75, 122) and drawn twice as big.
QImage book(const study::Motion& m, double up = 0.0) {
  QImage img(300, 280, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(2, 2);
  p.translate(75, 122);
  study::_book(p, study_adult(), up, m);
  p.end();
  return img;
}
QColor at2(const QImage& img, double x, double y) {
  return img.pixelColor(int(std::floor(2 * x)), int(std::floor(2 * y)));
}

bool near_hex(const QColor& got, const char* want, int tol = 12) {
  const QColor w(want);
  return got.alpha() > 240 && std::abs(got.red() - w.red()) <= tol &&
         std::abs(got.green() - w.green()) <= tol && std::abs(got.blue() - w.blue()) <= tol;
}

TEST(StudyPaint, NoLookPaintsNothingNotEvenParticles) {
  study::Motion m;
  m.hearts.push_back({75, 40, 0, 1.5, 5});
  m.zs.push_back({99, 42, 2.0});
  const QImage blank = study_frame(std::nullopt, m);
  for (int y = 0; y < blank.height(); ++y)
    for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.pixelColor(x, y).alpha(), 0);
  PetLook empty;
  EXPECT_EQ(study_frame(empty, m), blank);
  EXPECT_NE(study_frame(study_adult(), m), blank);
}

TEST(StudyPaint, TheVioletCushionUnlessTheCatWearsItsOwn) {
  study::Motion m;
  // An adult's cushion spans x 24.25 to 125.75 and y 116 to 132; tassels at 25.25 and 124.75.
  const QImage plain = study_frame(study_adult(), m);
  const QImage own = study_frame(study_adult({"coussin"}), m);
  EXPECT_TRUE(near_hex(plain.pixelColor(30, 131), "#7C3AED", 30));
  EXPECT_LT(own.pixelColor(30, 131).alpha(), 40);
  EXPECT_TRUE(near_hex(plain.pixelColor(125, 129), "#FCD34D", 30));
  EXPECT_TRUE(near_hex(plain.pixelColor(25, 129), "#FCD34D", 30));
  EXPECT_LT(plain.pixelColor(22, 124).alpha(), 60);
  EXPECT_LT(plain.pixelColor(75, 134).alpha(), 60);  // below the cushion, the soft shadow only
  EXPECT_GT(plain.pixelColor(75, 134).alpha(), 5);
  // At k = 2 every length doubles.
  const QImage big = study_frame(study_adult(), m, 2.0);
  EXPECT_TRUE(near_hex(big.pixelColor(60, 262), "#7C3AED", 30));
  EXPECT_TRUE(near_hex(big.pixelColor(250, 258), "#FCD34D", 30));
}

TEST(StudyPaint, TheBookCoverPagesTurningSheetAndPaws) {
  // Adult, awake, not looking up: top -28.66, tall 22.68, half 32.48, origin of the book at -25.26.
  const double cy = 122 - 25.26, tall = 22.68;
  study::Motion m;
  const QImage reading = book(m);
  EXPECT_TRUE(near_hex(at2(reading, 75 + 33.7, cy), "#2563EB"));  // the cover past the right page
  EXPECT_TRUE(near_hex(at2(reading, 75 - 33.7, cy), "#2563EB"));
  EXPECT_EQ(at2(reading, 75 - 36.5, cy).alpha(), 0);    // the cover ends at 34.98
  EXPECT_GT(at2(reading, 75, 122 + 1.3).alpha(), 100);  // the foot of the spine at +1.5
  EXPECT_LT(at2(reading, 75, 122 + 3.0).alpha(), 30);
  const QColor line = at2(reading, 75 + 16.9, cy + 2.5);  // the right page's first text line
  EXPECT_LT(line.red(), 215);
  EXPECT_TRUE(near_hex(at2(reading, 75 + 27.93, cy + 0.42 * tall), "#8E8E95"));  // a paw

  m.flip = 0.0;
  const QImage turning = book(m);
  EXPECT_TRUE(near_hex(at2(turning, 75 + 16.9, cy + 2.5), "#FFFDF6", 6));  // the sheet hides the lines
  m.flip = 0.5;
  const QImage upright = book(m);
  EXPECT_FALSE(near_hex(at2(upright, 75 + 16.9, cy + 2.5), "#FFFDF6", 6));
  m.flip = -1.0;
  m.sleep = 0.01;
  const QImage dozing = book(m);
  EXPECT_FALSE(near_hex(at2(dozing, 75 + 27.93, cy + 0.42 * tall), "#8E8E95"));
}

TEST(StudyPaint, HeartsAndLettersFade) {
  struct Case {
    double life;
    int alpha;
  };
  for (const Case& c : {Case{1.2, 255}, Case{0.6, 255}, Case{0.3, 128}}) {
    study::Motion m;
    m.hearts.push_back({40, 40, 0, c.life, 5.0});
    QImage img(150, 140, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    study::_particles(p, m, QFont());
    p.end();
    EXPECT_NEAR(img.pixelColor(40, 41).alpha(), c.alpha, 2) << c.life;
  }
  study::Motion none;
  QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  const QFont before = p.font();
  p.setPen(Qt::red);
  study::_particles(p, none, QFont("Serif", 30));
  EXPECT_EQ(p.pen().style(), Qt::NoPen);
  EXPECT_EQ(p.font(), before);
  study::Motion zs;
  zs.zs.push_back({20, 8, 0.4});
  study::_particles(p, zs, QFont());
  EXPECT_NEAR(p.font().pointSizeF(), 12.4, 1e-9);
  EXPECT_TRUE(p.font().bold());
  EXPECT_NEAR(p.pen().color().alphaF(), 0.425, 0.005);
}

}  // namespace
}  // namespace korvane::testing

/*
 * Renders cats into off-screen images and checks them by sampling single pixels at points computed
 * from the body's measurements. Each look is built by look_of, painted once by Render's
 * constructor and read back through Render::at, so the expectations are written in cat units with
 * the ground at y = 0 and up negative. Colour checks go through near_colour, which allows for
 * slight shading, while comparisons of whole images prove that two sets of arguments draw alike or
 * differently. The remaining tests cover the painter's state after drawing, the outline colour and
 * pen, and the fit into a rectangle.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "art/cat/cat.h"

namespace korvane::testing {
namespace {

using pet::PetLook;

const char* const STAGES[] = {"chaton", "jeune", "adulte", "fauve"};
const char* const ALL_ACC[] = {"collier", "clochette", "noeud",  "coussin",
                               "cape",    "couronne",  "pelote", "souris"};

// Fixes the mood to "content" and the name to "Minou", so that tests vary coat, stage and
// accessories only; a test that needs another mood overwrites the field afterwards.
PetLook look_of(const std::string& coat, const std::string& stage, std::set<std::string> acc = {}) {
  return pet::look_of(coat, stage, "content", std::move(acc), "Minou");
}

// The cat drawn at scale 2 with its ground point at (200, 300) of a transparent image.
struct Render {
  static constexpr double S = 2.0;
  // With the origin at (200, 300) and two pixels per unit, the picture spans x from -100 to 100
  // and y from -150 to 30 in cat units; sample points must stay within that.
  QImage img{400, 360, QImage::Format_ARGB32_Premultiplied};
  explicit Render(const PetLook& lk, double t = 0.0, bool blink = false, double purr = 0.0) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The translation comes before the scale so that 200 and 300 count in pixels; the other way
    // round they would be doubled and the cat would land outside the image.
    p.translate(200, 300);
    p.scale(S, S);
    pet::draw_pet(p, lk, t, blink, purr);
  }
  // The colour at a point of the cat's ground frame.
  QColor at(double x, double y) const {
    // Repeats the painter's transform by hand and takes the pixel containing the point: (8,
    // -32.08) gives 216 and 235.84, hence pixel (216, 235). S and the origin must match the
    // constructor's.
    return img.pixelColor(int(std::floor(200 + x * S)), int(std::floor(300 + y * S)));
  }
};

bool near_colour(const QColor& got, const QColor& want, int tol = 10) {
  // The alpha test comes first because a translucent edge or shadow pixel could carry the right
  // hue without the part being really painted there.
  return got.alpha() > 245 && std::abs(got.red() - want.red()) <= tol &&
         std::abs(got.green() - want.green()) <= tol && std::abs(got.blue() - want.blue()) <= tol;
}

std::string show(const QColor& c) {
  return c.name(QColor::HexArgb).toStdString();
}

TEST(CatDrawing, FurChestBellAndManeInFlatAreasOfEveryCoatAndStage) {
  for (const pet::Coat& coat : pet::COATS)
    for (const char* stage : STAGES)
      for (bool dressed : {false, true}) {
        std::set<std::string> acc;
        // Two pointers cannot turn into strings, so the braces select the set's range constructor
        // and copy all the names between them.
        if (dressed) acc = {std::begin(ALL_ACC), std::end(ALL_ACC)};
        const PetLook lk = look_of(coat.key, stage, acc);
        const auto [hr, bw, bh] = pet::dims(stage);
        // For an adult, hr is 32 and bh is 42, which puts the head centre at -42 - 17.6 = -59.6
        // and the neck at -59.6 + 27.52 = -32.08.
        const double head_y = -bh - 0.55 * hr, neck = head_y + 0.86 * hr;
        const Render r(lk);
        const std::string what = std::string(coat.key) + " " + stage + (dressed ? " dressed" : "");
        EXPECT_TRUE(near_colour(r.at(0.3 * hr, head_y - 0.55 * hr), lk.fur))
            << what << show(r.at(0.3 * hr, head_y - 0.55 * hr));
        EXPECT_TRUE(near_colour(r.at(0, -0.15 * bh), lk.chest)) << what;
        const QColor bell = r.at(2.5, neck + 6);
        const bool lion = std::string(stage) == "fauve" && std::string(coat.key) == "tigre";
        // Comparing with dressed checks both directions: the silver must be there with the
        // accessories on and must be absent without them. The tolerance of 2 keeps pale chests
        // from passing as the bell.
        EXPECT_EQ(near_colour(bell, QColor("#D1D5DB"), 2), dressed) << what << show(bell);
        // Under the lion's chin lies its mane.
        if (!dressed) {
          // The pattern colour is optional and is dereferenced for the lion alone, the one
          // combination where this test relies on it.
          EXPECT_TRUE(near_colour(bell, lion ? *lk.pat : lk.chest, 2)) << what << show(bell);
        }
        if (!dressed) {
          // This lies 1.05 hr above the head centre, whereas an adult's head ends at 0.92 hr, so
          // only a mane can reach it. Dressed cats are left out because the crown stands there.
          const QColor above = r.at(0, head_y - 1.05 * hr);
          EXPECT_EQ(near_colour(above, QColor("#9C6026")), lion) << what << show(above);
          if (!lion) {
            EXPECT_EQ(above.alpha(), 0) << what;
          }
        }
      }
}

TEST(CatDrawing, EachAccessoryShowsOnlyWhenWorn) {
  // Adult geometry: head centre -59.6, collar line -32.08, ball of wool at -56.55, mouse at 58.
  struct Case {
    const char* acc;
    double x, y;
    const char* colour;
  };
  // The bell's row expects the collar's colour at the collar's point: worn alone, the bell must
  // bring its strap along.
  const Case cases[] = {{"collier", 8, -32.08, "#C07A3A"},
                        {"clochette", 8, -32.08, "#C07A3A"},
                        {"pelote", -56.55, -9, "#F472B6"},
                        {"souris", 58, -6, "#B6BCC6"},
                        {"coussin", -45, -3, "#2563EB"},
                        {"cape", -33, -8, "#DC2626"},
                        {"couronne", 0, -59.6 - 28.8 - 7, "#67E8F9"},
                        {"noeud", -0.6 * 32 - 8, -59.6 - 0.68 * 32, "#E3B341"}};
  for (const Case& c : cases) {
    // The same point is read with and without the accessory; the bare reading proves that the
    // colour comes from the accessory and not from the cat beneath.
    const QColor worn = Render(look_of("gris", "adulte", {c.acc})).at(c.x, c.y);
    const QColor bare = Render(look_of("gris", "adulte")).at(c.x, c.y);
    EXPECT_TRUE(near_colour(worn, QColor(c.colour), 14)) << c.acc << " " << show(worn);
    EXPECT_FALSE(near_colour(bare, QColor(c.colour), 14)) << c.acc << " " << show(bare);
  }
  // An accessory the drawing does not know is ignored.
  EXPECT_EQ(Render(look_of("gris", "adulte", {"chapeau"})).img, Render(look_of("gris", "adulte")).img);
}

TEST(CatDrawing, AdultGeometry) {
  const Render r(look_of("gris", "adulte"));
  const QColor fur("#8E8E95");
  // The head ellipse tops out at -89.04 over the middle; nothing above it there.
  EXPECT_GT(r.at(0, -88.6).alpha(), 200);
  // Sampled 2.46 units above the ellipse's top, which leaves room for the outline's own width.
  EXPECT_EQ(r.at(0, -91.5).alpha(), 0);
  // The body meets the ground at x = ±29 (the ground shadow is faint beyond).
  EXPECT_GT(r.at(-28.2, -1.0).alpha(), 240);
  EXPECT_LT(r.at(-31.5, -1.0).alpha(), 60);
  EXPECT_GT(r.at(28.2, -1.0).alpha(), 240);
  // Sulking moves the head 5 units to the left: its outline top follows, the body stays.
  PetLook sulk = look_of("gris", "adulte");
  sulk.mood = "boude";
  const Render s(sulk);
  EXPECT_GT(s.at(-5, -88.6).alpha(), 200);
  EXPECT_TRUE(near_colour(r.at(33.5, -59.6), fur));
  // With the head 5 units to the left, this point falls where x = 38.5 was before, beyond the
  // cheek, so it must be fully transparent.
  EXPECT_EQ(s.at(33.5, -59.6).alpha(), 0);
  EXPECT_EQ(s.at(-28.2, -1.0), r.at(-28.2, -1.0));
  EXPECT_TRUE(near_colour(r.at(0.3 * 32, -59.6 - 0.55 * 32), fur));
}

TEST(CatDrawing, BreathingIsStillAtTimeZeroAndPurringOnlyTrembles) {
  const PetLook lk = look_of("roux", "jeune");
  // At time zero the purr strength must make no difference, which holds only if the trembling
  // starts from zero displacement; at 0.3 the same two strengths must give different images.
  EXPECT_EQ(Render(lk, 0.0, false, 0.0).img, Render(lk, 0.0, false, 1.0).img);
  EXPECT_NE(Render(lk, 0.3, false, 0.0).img, Render(lk, 0.3, false, 1.0).img);
  EXPECT_NE(Render(lk, 0.0, true).img, Render(lk, 0.0, false).img);
}

TEST(CatDrawing, ThePainterComesBackWithItsTransformAndNoPen) {
  for (const char* stage : STAGES) {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.translate(100, 180);
    p.scale(0.8, 0.8);
    // A visible red pen is set so that finding NoPen later proves the drawing changed it. Later
    // moods start from the pen left by the one before.
    p.setPen(QPen(Qt::red, 3));
    const QTransform before = p.transform();
    PetLook lk = look_of("tigre", stage, {std::begin(ALL_ACC), std::end(ALL_ACC)});
    for (const char* mood : {"ravi", "content", "faim", "boude"}) {
      lk.mood = mood;
      pet::draw_pet(p, lk, 1.3, false, 0.5, 1.0);
      EXPECT_EQ(p.transform(), before) << stage << " " << mood;
      EXPECT_EQ(p.pen().style(), Qt::NoPen) << stage << " " << mood;
    }
    pet::draw_pet_in(p, lk, pet::CatPose{}, QRectF(0, 0, 80, 60));
    EXPECT_EQ(p.transform(), before);
    EXPECT_EQ(p.pen().style(), Qt::NoPen);
  }
}

TEST(CatDrawing, OutlineAndPen) {
  PetLook noir = look_of("noir", "fauve");
  EXPECT_EQ(pet::_outline(noir), QColor("#0E0E12"));
  PetLook blanc = look_of("blanc", "adulte");
  // A factor of 165 divides the colour's brightness by 1.65, here from 242 to about 147; the black
  // coat above has a fixed outline instead.
  EXPECT_EQ(pet::_outline(blanc), QColor("#F2EDE4").darker(165));
  EXPECT_EQ(blanc.fur, QColor("#F2EDE4"));
  const QPen pen = pet::_pen(QColor("#123456"), 2.2);
  EXPECT_EQ(pen.style(), Qt::SolidLine);
  EXPECT_DOUBLE_EQ(pen.widthF(), 2.2);
  EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
  EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
}

TEST(CatDrawing, TheLargestCatFitsItsRectangle) {
  QImage img(240, 200, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF rect(20, 20, 200, 160);
  PetLook lk = look_of("tigre", "fauve", {std::begin(ALL_ACC), std::end(ALL_ACC)});
  pet::draw_pet_in(p, lk, pet::CatPose{.t = 0.5}, rect);
  p.end();
  int inside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixelColor(x, y).alpha() == 0) continue;
      // One pixel of slack on each side absorbs antialiased edges: the rectangle from 20 to 220 is
      // accepted from 19 to 221.
      EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(x, y)) << x << "," << y;
      ++inside;
      // Stops at the first stray pixel, which would otherwise be followed by a failure message for
      // each further one.
      if (!rect.adjusted(-1, -1, 1, 1).contains(x, y)) return;
    }
  // Guards against an empty or tiny drawing, which would fit trivially; 4000 pixels is an eighth
  // of the 200 by 160 rectangle.
  EXPECT_GT(inside, 4000);
}

}  // namespace
}  // namespace korvane::testing

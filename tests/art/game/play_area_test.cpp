/*
 * Renders game states into off-screen images and judges the painting by their pixels. A test
 * usually starts from one quiet scene, changes a few fields and renders again, so a difference
 * between two images comes from those fields alone. What is expected is a known colour, a second
 * render, or the same shapes drawn directly with a QPainter. Small tolerances absorb antialiasing,
 * while whole-image equality is kept for state that must leave no trace. The shape paths and the
 * panel's texts are checked without rendering.
 */
#include "art/game/play_area.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvane::game {
namespace {

// A quiet scene: no cloud, the cat in the middle, no game yet.
Game scene() {
  Game g(pet::look_of("roux", "adulte"), nullptr, 3);
  // Clouds would change the sky pixels that the tests sample and compare, so a test that wants one
  // puts it in itself.
  g.clouds.clear();
  return g;
}

// The image starts fully transparent because a new QImage holds undefined pixels, and because
// alpha 0 then shows where the painter drew nothing. A size other than W by H makes the scene
// scale to fit.
QImage render(const Game& g, int w = W, int h = H) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  paint_play_area(p, g, QSizeF(w, h));
  return img;
}

// Each channel is judged by itself, alpha included, and a difference equal to tol still passes:
// with 3, a red of 100 matches 103 but not 104.
bool near(const QColor& a, const QColor& b, int tol = 3) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol && std::abs(a.alpha() - b.alpha()) <= tol;
}

// Pixels that differ between two images of one size, inside a rectangle.
int differing(const QImage& a, const QImage& b, const QRect& r) {
  // The rectangle must lie inside both images. QRect's bottom() and right() are the last row and
  // column inside it, hence the <= in the loops.
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!near(a.pixelColor(x, y), b.pixelColor(x, y), 8)) ++n;
  return n;
}

TEST(PlayArea, TheShapesHaveTheirVerticesAndSizes) {
  const QPainterPath star = _star_path();
  ASSERT_EQ(star.elementCount(), 11);  // ten vertices and the closing line
  // Outer points lie at radius 12 and inner ones at 5, 36° apart from the top. Vertex 1 is
  // therefore (5 sin 36°, −5 cos 36°) = (2.939, −4.045), and vertex 5, half a turn round, is the
  // inner point straight below.
  const struct {
    int i;
    double x, y;
  } vertices[] = {{0, 0, -12}, {1, 2.939, -4.045}, {2, 11.413, -3.708}, {5, 0, 5}};
  for (const auto& v : vertices) {
    EXPECT_NEAR(star.elementAt(v.i).x, v.x, 1e-3) << v.i;
    EXPECT_NEAR(star.elementAt(v.i).y, v.y, 1e-3) << v.i;
  }
  // boundingRect follows the curves themselves, not their control points, so the rounded sides get
  // a tolerance of 0.2 while the tip is exact.
  const QRectF drop = _drop_path().boundingRect();
  EXPECT_NEAR(drop.top(), -12, 1e-9);
  EXPECT_NEAR(drop.bottom(), 9, 0.2);
  EXPECT_NEAR(drop.width(), 10, 0.2);
  const QRectF leaf = _leaf_path().boundingRect();
  EXPECT_NEAR(leaf.width(), 24, 1e-9);
  EXPECT_NEAR(leaf.height(), 8, 0.2);
}

TEST(PlayArea, TheSceneIsScaledAndCentredWithNothingBesideIt) {
  const Game g = scene();
  // At this height the scale is 1, and the 760 spare pixels split into 380 on each side: columns 0
  // to 379 and 1140 onwards stay empty. The small image has the scene's own proportions, so it is
  // filled to its corners.
  const QImage wide = render(g, 1520, 420);
  EXPECT_EQ(wide.pixelColor(379, 10).alpha(), 0);
  EXPECT_EQ(wide.pixelColor(1140, 10).alpha(), 0);
  EXPECT_TRUE(near(wide.pixelColor(381, 1), QColor("#9FD3F0"), 4));  // the sky's top
  const QImage small = render(g, 380, 210);
  EXPECT_EQ(small.pixelColor(0, 0).alpha(), 255);
  EXPECT_EQ(small.pixelColor(379, 209).alpha(), 255);
  // The same logical point of both: the front hill near the bottom right.
  EXPECT_TRUE(near(small.pixelColor(360, 205), QColor("#6DBA62"), 4));
  EXPECT_TRUE(near(wide.pixelColor(380 + 720, 410), QColor("#6DBA62"), 4));
}

TEST(PlayArea, ACloudShowsItsThreeEllipsesAtEveryScale) {
  for (const double scale : {1.0, 2.0, 0.5}) {
    Game g = scene();
    g.running = true;
    g.clouds = {{100, 80, 1.0, 10}};  // its corner falls on whole pixels: no rounding of its place
    // Both sides are scaled alike, so the scene fills the image with no margin and the reference
    // below needs p.scale but no offset.
    const int w = int(W * scale), h = int(H * scale);
    const QImage got = render(g, w, h);
    g.clouds.clear();
    // The reference is the same scene without its cloud, with the ellipses painted over it one
    // after another, so their overlaps are a little more opaque here too.
    QImage want = render(g, w, h);
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    const double k = 1.0;
    p.drawEllipse(QPointF(100, 80), 26 * k, 18 * k);
    p.drawEllipse(QPointF(100 + 24 * k, 80 - 8 * k), 28 * k, 22 * k);
    p.drawEllipse(QPointF(100 + 50 * k, 80), 22 * k, 16 * k);
    p.end();
    const QRect around(0, 0, int(200 * scale), int(140 * scale));
    EXPECT_LT(differing(got, want, around), 10) << scale;
    // g has no cloud by now, so this compares with bare sky and proves that the cloud is really
    // visible. The area grows with the square of the scale: at least 2000 pixels at 1, 8000 at 2
    // and 500 at 0.5.
    EXPECT_GT(differing(got, render(g, w, h), around), int(2000 * scale * scale)) << scale;
  }
}

TEST(PlayArea, ThePanelSaysWhatTheGameIsAt) {
  Game g = scene();
  g.message_sub = "ignoré avant la fin";
  EXPECT_EQ(panel_title(g), "Prêt\u00a0?");
  EXPECT_TRUE(panel_text(g).startsWith("Feuille +1 · croquette dorée +5 · étoile ×2 pendant 5 s\nÉvitez"));
  // Only "fin" turns the title into the score; another message keeps the waiting title. The score
  // then takes the singular at 0, as French does.
  g.message = "autre";
  EXPECT_EQ(panel_title(g), "Prêt\u00a0?");
  g.message = "fin";
  g.score = 0;
  EXPECT_EQ(panel_title(g), "0 point");
  g.score = 57;
  g.message_sub = "🏆 nouveau record\u00a0!";
  EXPECT_EQ(panel_title(g), "57 points");
  EXPECT_EQ(panel_text(g), "🏆 nouveau record\u00a0!");
}

TEST(PlayArea, TheButtonFollowsHoverAndHidesTheLockLine) {
  // A point of the pill above its label, and above the lock line drawn in its place.
  const int bx = int(BTN.x) + 23, by = int(BTN.y) + 2;
  const QRect btn(int(BTN.x), int(BTN.y), int(BTN.w), int(BTN.h));
  Game g = scene();
  const QImage bare = render(g);
  g.button = "▶  Jouer";
  const QImage plain = render(g);
  g.hover = true;
  const QImage hover = render(g);
  EXPECT_GT(differing(bare, plain, btn), 500);
  EXPECT_FALSE(near(plain.pixelColor(bx, by), hover.pixelColor(bx, by), 10));
  g.lock_text = "🔒  Prochaine partie dans 12 fiches révisées";
  EXPECT_TRUE(render(g) == hover);  // the button wins over the lock line

  // The lock line is seen only without a button, so it needs a fresh scene: g still carries its
  // button and hover.
  Game lock = scene();
  lock.lock_text = g.lock_text;
  const QImage locked = render(lock);
  EXPECT_GT(differing(bare, locked, btn), 100);
  EXPECT_TRUE(near(locked.pixelColor(bx, by), bare.pixelColor(bx, by)));  // no pill
  lock.hover = true;
  EXPECT_TRUE(render(lock) == locked);  // without a button hover changes nothing
}

TEST(PlayArea, TheDoubleBadgeShowsOnlyDuringAGame) {
  const QRect corner(650, 10, 100, 40);
  Game g = scene();
  g.running = true;
  const QImage single = render(g);
  g.mult = 2;
  EXPECT_GT(differing(single, render(g), corner), 30);
  g.running = false;
  g.mult = 1;
  // The badge needs both a running game and the double. Comparing whole images shows that mult
  // leaves no trace anywhere while the game is idle.
  const QImage idle = render(g);
  g.mult = 2;
  EXPECT_TRUE(render(g) == idle);
}

TEST(PlayArea, ParticlesFadeByTheirLife) {
  Game g = scene();
  g.running = true;
  const QImage sky = render(g);
  const QColor behind = sky.pixelColor(100, 100);
  // The heart is centred on the middle of pixel (100, 100), so it covers that pixel whole, and its
  // life of 0.4 acts as opacity. Over a red of 100, pink's 244 would give 60 + 97.6, so 158.
  g.hearts = {{100.5, 100.5, 0, 0.4}};
  const QColor heart = render(g).pixelColor(100, 100);
  const QColor pink("#F472B6");
  const QColor want(int(std::lround(behind.red() * 0.6 + pink.red() * 0.4)),
                    int(std::lround(behind.green() * 0.6 + pink.green() * 0.4)),
                    int(std::lround(behind.blue() * 0.6 + pink.blue() * 0.4)));
  EXPECT_TRUE(near(heart, want, 3)) << heart.name().toStdString() << " " << want.name().toStdString();

  const QRect around(70, 88, 60, 24);
  g.hearts.clear();
  // The list is replaced on each call, so the renders compared below differ only in the life of
  // one pop.
  auto pop = [&g](double life) {
    g.pops = {{100, 100, "+5", life}};
    return render(g);
  };
  EXPECT_TRUE(pop(1.2) == pop(0.5));  // opaque from half a second on
  EXPECT_TRUE(pop(0.0) == sky);       // gone
  EXPECT_TRUE(pop(-0.3) == sky);
  EXPECT_GT(differing(pop(0.25), pop(0.5), around), 5);  // half seen
  EXPECT_GT(differing(pop(0.25), sky, around), 5);
}

TEST(PlayArea, ObjectsPassBehindTheCatAndParticlesInFront) {
  Game g = scene();
  g.running = true;
  // This point lies on the cat's body. An object centred there must leave the pixel exactly as it
  // was, while a heart of life 1 must show its plain colour.
  const QPoint body(380, int(CAT_Y) - 14);
  const QImage alone = render(g);
  g.objs = {FallingObject{"croq", 380, CAT_Y - 14, 0, 0, 0, 0, 0}};
  EXPECT_EQ(render(g).pixelColor(body), alone.pixelColor(body));
  g.objs.clear();
  g.hearts = {{380, CAT_Y - 14, 0, 1.0}};
  EXPECT_TRUE(near(render(g).pixelColor(body), QColor("#F472B6")));
}

TEST(PlayArea, EachKindHasItsShapeAndAnUnknownKindFallsAsADrop) {
  auto one = [](const std::string& k, double rot) {
    Game g = scene();
    g.running = true;
    g.objs = {FallingObject{k, 200, 120, 0, rot, 0, 0, 1}};
    return render(g);
  };
  const QRect at(180, 100, 40, 40);
  EXPECT_TRUE(one("mystère", 0) == one("drop", 0));
  EXPECT_GT(differing(one("leaf", 0), one("drop", 0), at), 20);
  EXPECT_GT(differing(one("croq", 0), one("star", 0), at), 20);
  EXPECT_GT(differing(one("leaf", 0), one("leaf", 90), at), 20);  // lying across, then upright
  // A star turns by half its rotation: 144 is a fifth of a turn and looks unturned; 72 does not.
  EXPECT_LT(differing(one("star", 144), one("star", 0), at), 6);
  // Half of 72 is 36°, which brings the inner corners to where the points were, the most visible
  // turn a five-pointed star can make.
  EXPECT_GT(differing(one("star", 72), one("star", 0), at), 20);
}

}  // namespace
}  // namespace korvane::game

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "art/backdrop/neurons.h"

namespace korvane::backdrop {
namespace {

TEST(NeuronNetwork, EveryNetworkStartsFromTheSameSeededNeurons) {
  Mt19937 a(11), b(11);
  auto one = std::make_unique<NeuronNet>(a);
  auto two = std::make_unique<NeuronNet>(b);
  ASSERT_EQ(one->nodes.size(), 72U);
  // The first neuron's x is the generator's first real draw.
  EXPECT_DOUBLE_EQ(one->nodes[0].x, 0.4523795535098186);
  for (size_t i = 0; i < 72; ++i) {
    EXPECT_EQ(one->nodes[i].x, two->nodes[i].x);
    EXPECT_EQ(one->nodes[i].r, two->nodes[i].r);
    EXPECT_GE(one->nodes[i].r, 1.8);
    EXPECT_LE(one->nodes[i].r, 3.2);
    EXPECT_LE(std::abs(one->nodes[i].vx), 0.018);
    EXPECT_EQ(one->nodes[i].glow, 0.0);
  }
}

TEST(NeuronNetwork, LinkLevelsBucketBySquaredLength) {
  // Pairs placed on one horizontal line at chosen distances; each pair far from the others.
  struct Case {
    double d;
    int level;  // -1: no line
  } cases[] = {{50, 0}, {87.4, 0}, {87.5, 1}, {123.0, 1}, {151.0, 2}, {174.9, 3}, {175.0, -1}};
  for (const Case& c : cases) {
    const auto levels = link_levels({QPointF(0, 0), QPointF(c.d, 0)});
    for (int l = 0; l < 4; ++l)
      EXPECT_EQ(levels[static_cast<size_t>(l)].size(), l == c.level ? 1U : 0U) << c.d << " level " << l;
  }
  EXPECT_DOUBLE_EQ(link_alpha(0, true), 0.3675);
  EXPECT_DOUBLE_EQ(link_alpha(3, false), 0.0375);
  EXPECT_DOUBLE_EQ(cursor_alpha(95, true), 0.25);
}

TEST(NeuronNetwork, FirstStepStartsOneImpulseFromALitNeuron) {
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  net.step(0.055, 1200, 800, std::nullopt);
  ASSERT_EQ(net.pulses.size(), 1U);
  const NeuronPulse& p = net.pulses[0];
  EXPECT_EQ(net.nodes[static_cast<size_t>(p.a)].glow, 1.0);
  EXPECT_GE(p.hops, 3);
  EXPECT_LE(p.hops, 8);
  EXPECT_GE(p.speed, 2.8);
  EXPECT_LE(p.speed, 4.8);
  EXPECT_GT(net.spawn_wait, 0.5 - 1e-9);
  // Never more than one impulse alive, however long the network lives.
  for (int i = 0; i < 2000; ++i) {
    net.step(0.055, 1200, 800, std::nullopt);
    ASSERT_LE(net.pulses.size(), 1U);
    for (const NeuronNode& n : net.nodes) {
      ASSERT_GE(n.x, 0.0);
      ASSERT_LE(n.x, 1.0);
      ASSERT_LE(std::hypot(n.vx, n.vy), 0.035 + 1e-12);
    }
  }
}

TEST(NeuronNetwork, ArrivalLightsTheTargetAndAHopZeroEndsTheChain) {
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  net.pulses = {{0, 1, 0.99, 0, 2.0}};
  net.spawn_wait = 5;
  net.step(0.055, 1200, 800, std::nullopt);
  EXPECT_EQ(net.nodes[1].glow, 1.0);
  EXPECT_TRUE(net.pulses.empty());
  // The pause drawn when the chain ended, already lessened by this step.
  EXPECT_GE(net.spawn_wait, 0.25 - 0.055);
  EXPECT_LE(net.spawn_wait, 0.7 - 0.055);
}

TEST(NeuronNetwork, NeighbourNeverTurnsBackAndMayFindNone) {
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  for (NeuronNode& n : net.nodes) n.x = n.y = 0.9;  // all far from the first two
  net.nodes[0].x = net.nodes[0].y = 0.0;
  net.nodes[1].x = 0.01;
  net.nodes[1].y = 0.0;
  EXPECT_EQ(net.neighbour(0, 1000, 1000), std::optional<int>(1));
  EXPECT_EQ(net.neighbour(0, 1000, 1000, 1), std::nullopt);
}

TEST(NeuronNetwork, CursorPullsCloseNeuronsAndKeepsTheSpeedLimit) {
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  for (NeuronNode& n : net.nodes) n = {0.5, 0.5, 0, 0, 0, 2};
  net.nodes[1] = {0.05, 0.05, 0, 0, 0, 2};  // outside the cursor's reach
  for (int i = 0; i < 40; ++i) net.step(0.055, 1000, 1000, QPointF(600, 500));
  EXPECT_GT(net.nodes[0].x, 0.5);
  EXPECT_NEAR(std::hypot(net.nodes[0].vx, net.nodes[0].vy), 0.035, 1e-9);
  EXPECT_EQ(net.nodes[1].vx, 0.0);
}

TEST(NeuronNetwork, CursorLinesAppearOnlyWithACursor) {
  const Look look{false, std::nullopt, QColor("#2050D0"), QColor("#F4F4F4")};
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  for (NeuronNode& n : net.nodes) n = {0.1, 0.1, 0, 0, 0, 2};
  net.nodes[0] = {0.5, 0.5, 0, 0, 0, 2};
  auto render = [&](std::optional<QPointF> mouse) {
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    LayerCache cache;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint_neurones(p, 400, 400, net, look, cache, mouse);
    return img;
  };
  const QImage without = render(std::nullopt), with = render(QPointF(300, 200));
  // Half-way between the neuron at (200, 200) and the cursor.
  EXPECT_NE(with.pixel(250, 200), without.pixel(250, 200));
  EXPECT_EQ(with.pixel(250, 150), without.pixel(250, 150));
}

TEST(NeuronNetwork, HandBlendedShapesMatchThePaintersOwn) {
  const Look look{true, std::nullopt, QColor("#2050D0"), QColor("#303030")};
  Mt19937 rnd(11);
  NeuronNet net(rnd);
  for (int i = 0; i < 30; ++i) net.step(0.055, 400, 300, std::nullopt);
  net.nodes[5].glow = 0.8;
  net.pulses = {{0, 1, 0.6, 2, 2.0}};
  const QPointF mouse(200, 150);
  // Shapes blended by hand where the painter is unclipped; the raster engine's own under a clip
  // that lets everything through. origin moves the painter, as a repaint of part of a page does.
  auto render = [&](bool clipped, QPoint origin) {
    QImage img(440, 330, QImage::Format_RGB32);
    img.fill(QColor(20, 24, 30));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    if (clipped) p.setClipRect(QRect(-origin, img.size()));
    draw_network(p, 400, 300, net, look, mouse);
    p.end();
    return img.copy(QRect(origin, QSize(400, 300)));
  };
  const QImage painter = render(true, {0, 0}), by_hand = render(false, {0, 0});
  ASSERT_NE(painter, by_hand);  // the two ways really differ
  EXPECT_EQ(render(false, {30, 20}), by_hand);
  // A page partly off the image, as the network's lines cross a painted part's edges: what falls
  // on the image is the same ink, to the last column and row.
  for (const QPoint origin : {QPoint(-120, -90), QPoint(150, 110), QPoint(-1, 200)}) {
    const QImage shifted = render(false, origin);
    const QRect on_image = QRect(QPoint(0, 0), QSize(440, 330)).translated(-origin) & QRect(0, 0, 400, 300);
    for (int y = on_image.top(); y <= on_image.bottom(); ++y)
      for (int x = on_image.left(); x <= on_image.right(); ++x)
        ASSERT_EQ(shifted.pixel(x, y), by_hand.pixel(x, y))
            << origin.x() << "," << origin.y() << ": " << x << "," << y;
  }
  // The same ink in the same places: the total light added, and nowhere far off.
  const int ground = qGray(qRgb(20, 24, 30));
  double ink_painter = 0, ink_hand = 0, off = 0;
  int far = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const int a = qGray(painter.pixel(x, y)) - ground, b = qGray(by_hand.pixel(x, y)) - ground;
      ink_painter += a;
      ink_hand += b;
      off += std::abs(a - b);
      if (std::abs(a - b) > 40) ++far;
    }
  EXPECT_GT(ink_painter, 5000);
  EXPECT_NEAR(ink_hand / ink_painter, 1.0, 0.05);
  EXPECT_LT(off / ink_painter, 0.3);
  EXPECT_EQ(far, 0);
}

}  // namespace
}  // namespace korvane::backdrop

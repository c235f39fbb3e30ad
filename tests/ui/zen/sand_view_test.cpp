#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "art/zen/items.h"
#include "art/zen/sand.h"
#include "core/random/mt19937.h"
#include "core/zen/garden.h"
#include "ui/zen/sand_view.h"

namespace korvane {
namespace {

// A view over a record, sized so that one sand unit is s pixels, with fixed item seeds.
struct Sand {
  explicit Sand(QSize size = {1000, 640}) {
    view = std::make_unique<SandView>(garden, nullptr, [] { return 1234U; });
    view->resize(size);
    view->show();
  }
  // Widget point of a sand point.
  QPoint at(double x, double y) const {
    const auto [s, ox, oy] = view->sand_frame();
    return QPointF(ox + x * s, oy + y * s).toPoint();
  }
  void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(view.get(), b, {}, p); }
  void move(QPoint p) { QTest::mouseMove(view.get(), p); }
  void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(view.get(), b, {}, p); }
  Json garden = zen::empty_garden();
  std::unique_ptr<SandView> view;
};

TEST(SandView, FrameFitsTheSandAndCentresIt) {
  struct Case {
    QSize size;
    double s, ox, oy;
  } cases[] = {{{800, 640}, 0.8, 0, 64}, {{1300, 640}, 1.0, 150, 0}, {{500, 320}, 0.5, 0, 0}};
  for (const Case& c : cases) {
    Sand sand(c.size);
    const auto [s, ox, oy] = sand.view->sand_frame();
    EXPECT_DOUBLE_EQ(s, c.s);
    EXPECT_DOUBLE_EQ(ox, c.ox);
    EXPECT_DOUBLE_EQ(oy, c.oy);
  }
  Sand sand({800, 640});
  EXPECT_EQ(sand.view->sand_point(QPointF(400, 320)), QPointF(500, 320));
  Sand small({500, 320});
  EXPECT_EQ(small.view->stroke_rect(100, 100, 110, 104, 35), QRect(30, 30, 45, 42));
}

TEST(SandView, RakeRecordsRoundedPointsBeyondTheThreshold) {
  Sand sand;  // one pixel per sand unit
  sand.press(sand.at(100, 100));
  sand.move(sand.at(102, 101));  // under 3.5 units: dropped
  sand.move(sand.at(104, 100));
  sand.release(sand.at(104, 100));
  EXPECT_EQ(sand.garden["ops"], Json::parse(R"([["r",100.0,100.0,104.0,100.0]])"));
  // A drag off the sand goes on along its edge.
  sand.press(sand.at(990, 630));
  sand.move(QPoint(1100, 700));
  sand.release(QPoint(1100, 700));
  EXPECT_EQ(sand.garden["ops"][1], Json::parse(R"(["r",990.0,630.0,1000.0,640.0])"));
}

TEST(SandView, PressRoundsToOneDecimalAndKeepsTheExactLastPoint) {
  Sand sand({1300, 832});  // 1.3 pixels per sand unit: the pixel (160, 103) is (123.08, 79.23)
  sand.press(QPoint(160, 103));
  EXPECT_EQ(sand.garden["ops"][0], Json::parse(R"(["r",123.1,79.2])"));
  sand.move(QPoint(164, 103));  // 3.08 units: too close
  EXPECT_EQ(sand.garden["ops"][0].size(), 3U);
  sand.move(QPoint(165, 103));
  EXPECT_EQ(sand.garden["ops"][0], Json::parse(R"(["r",123.1,79.2,126.9,79.2])"));
}

TEST(SandView, OnePointStrokesAreDroppedAndEveryButtonEndsTheStroke) {
  Sand sand;
  sand.press(sand.at(200, 200));
  sand.release(sand.at(200, 200));
  EXPECT_TRUE(sand.garden["ops"].empty());
  sand.press(sand.at(200, 200));
  sand.move(sand.at(210, 200));
  sand.press(sand.at(210, 200), Qt::MiddleButton);    // does nothing
  sand.release(sand.at(210, 200), Qt::MiddleButton);  // but its release ends the stroke
  sand.move(sand.at(230, 200));
  ASSERT_EQ(sand.garden["ops"].size(), 1U);
  EXPECT_EQ(sand.garden["ops"][0].size(), 5U);
}

TEST(SandView, SmoothingOrClearingDuringAStrokeEndsItFirst) {
  for (bool clear : {false, true}) {
    Sand sand;
    sand.garden["ops"].push_back(Json::parse(R"(["r",1,1,50,50])"));
    sand.press(sand.at(300, 300));
    if (clear)
      sand.view->clear_all();
    else
      sand.view->smooth();
    sand.move(sand.at(330, 300));  // nothing more is recorded
    sand.release(sand.at(330, 300));
    EXPECT_TRUE(sand.garden["ops"].empty()) << clear;
  }
}

TEST(SandView, ItemsAreLaidWithSizesOfTheirKindAndSeedsFromTheSource) {
  const std::tuple<const char*, double, double> kinds[] = {
      {"pierre", 14, 26}, {"mousse", 18, 28}, {"feuille", 12, 16}};
  for (const auto& [kind, lo, hi] : kinds) {
    Sand sand;
    sand.view->tool = kind;
    sand.press(sand.at(400, 300));
    ASSERT_EQ(sand.garden["items"].size(), 1U) << kind;
    const Json& it = sand.garden["items"][0];
    EXPECT_EQ(it["k"], kind);
    EXPECT_EQ(it["x"], 400.0);
    EXPECT_GE(it["r"].get<double>(), lo);
    EXPECT_LE(it["r"].get<double>(), hi);
    EXPECT_EQ(it["r"].get<double>(), zen::round1(it["r"].get<double>()));
    // The same source gives the same seed; the record keeps the five keys in order.
    Mt19937 rnd(1234);
    rnd.real();
    EXPECT_EQ(it["seed"], rnd.randint(0, 999999));
    std::vector<std::string> keys;
    for (const auto& [k, v] : it.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "x", "y", "r", "seed"}));
  }
}

TEST(SandView, RightClickRemovesTheTopItemInsideItsHitEllipse) {
  Sand sand({2000, 1280});  // half-unit precision
  auto item = [](double x, double y, int seed) {
    return Json{{"k", "pierre"}, {"x", x}, {"y", y}, {"r", 20.0}, {"seed", seed}};
  };
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{524, 300, true}, {526, 300, false}, {500, 319, true}, {500, 320, false}};
  for (const Case& c : cases) {
    sand.garden["items"] = Json::array({item(500, 300, 1)});
    sand.press(sand.at(c.x, c.y), Qt::RightButton);
    EXPECT_EQ(sand.garden["items"].empty(), c.hit) << c.x << "," << c.y;
  }
  sand.garden["items"] = Json::array({item(500, 300, 1), item(505, 300, 2)});
  sand.view->tool = "rateau";
  sand.press(sand.at(502, 300), Qt::RightButton);
  ASSERT_EQ(sand.garden["items"].size(), 1U);
  EXPECT_EQ(sand.garden["items"][0]["seed"], 1);  // the one laid last went first
  EXPECT_TRUE(sand.garden["ops"].empty());
}

TEST(SandView, MarginsIgnorePressesWhateverTheButton) {
  Sand sand({1000, 800});  // margins of 80 pixels above and below
  sand.garden["items"] =
      Json::array({Json{{"k", "mousse"}, {"x", 500.0}, {"y", 2.0}, {"r", 28.0}, {"seed", 3}}});
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
    sand.press(QPoint(500, 70), b);  // over the item's overhang, in the margin
    sand.release(QPoint(500, 70), b);
  }
  sand.view->tool = "pierre";
  sand.press(QPoint(500, 70));
  EXPECT_EQ(sand.garden["items"].size(), 1U);
  EXPECT_TRUE(sand.garden["ops"].empty());
  sand.press(sand.at(0, 0));  // the very edge is sand
  EXPECT_EQ(sand.garden["items"].size(), 2U);
}

TEST(SandView, ReplayOfALargeGardenPaintsEveryStepInOrder) {
  // Long wandering strokes crossing each other and every part of the sand, some to its edges.
  Sand sand;
  Mt19937 rnd(7);
  std::vector<std::vector<QPointF>> strokes;
  for (int s = 0; s < 60; ++s) {
    Json op = Json::array({"r"});
    std::vector<QPointF> pts;
    double x = rnd.uniform(0, zen::W), y = rnd.uniform(0, zen::H);
    for (int i = 0; i < 40; ++i) {
      x = std::clamp(x + rnd.uniform(-30, 30), 0.0, double(zen::W));
      y = std::clamp(y + rnd.uniform(-30, 30), 0.0, double(zen::H));
      op.push_back(zen::round1(x));
      op.push_back(zen::round1(y));
      pts.emplace_back(op[op.size() - 2].get<double>(), op.back().get<double>());
    }
    sand.garden["ops"].push_back(op);
    strokes.push_back(pts);
  }
  sand.view->replay();
  QImage plain(zen::W, zen::H, QImage::Format_RGB32);
  {
    QPainter p(&plain);
    p.setRenderHint(QPainter::Antialiasing);
    zen::paint_sand(p);
    for (const auto& pts : strokes)
      for (size_t i = 0; i + 1 < pts.size(); ++i)
        zen::paint_rake(p, pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y());
  }
  EXPECT_EQ(sand.view->buf, plain);
}

TEST(SandView, ReplaySkipsWhatItCannotPaintAndSmoothKeepsItems) {
  Sand sand;
  sand.garden["ops"] = Json::parse(R"([["o",1,2,3],[],["r",5,5],["r",10,10,40,10,7]])");
  sand.garden["items"] =
      Json::array({Json{{"k", "feuille"}, {"x", 50.0}, {"y", 50.0}, {"r", 13.0}, {"seed", 1}}});
  sand.view->replay();
  sand.view->grab();
  sand.view->smooth();
  EXPECT_TRUE(sand.garden["ops"].empty());
  EXPECT_EQ(sand.garden["items"].size(), 1U);
  sand.view->clear_all();
  EXPECT_TRUE(sand.garden["items"].empty());
}

// The largest difference of a colour channel between two pictures of one size.
int worst_difference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                        std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
    }
  return worst;
}

// A change of the items is composed again only where it shows: after each, the view looks as a
// new view of the same record does. Composing a part under a clip smooths the scaled sand and the
// sprites' edges a few levels apart from composing the whole; an item left or missing differs by
// far more.
TEST(SandView, AChangeOfTheItemsLooksAsANewViewOfTheRecord) {
  Sand sand({1300, 832});
  sand.garden["ops"] = Json::parse(R"([["r",100,100,400,300,700,120]])");
  for (int i = 0; i < 12; ++i)
    sand.garden["items"].push_back(Json{{"k", i % 3 ? "pierre" : "mousse"},
                                        {"x", 100.0 + 60 * i},
                                        {"y", 200.0 + 15 * (i % 4)},
                                        {"r", 18.0},
                                        {"seed", i}});
  sand.view->replay();
  const auto picture = [](SandView& view) {
    QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    view.render(&out);
    return out;
  };
  picture(*sand.view);
  const struct {
    const char* name;
    std::function<void(Json& items)> change;
  } changes[] = {
      {"an item moved", [](Json& items) { items[3]["x"] = 133.5; }},
      {"an item grown", [](Json& items) { items[5]["r"] = 26.0; }},
      {"another seed", [](Json& items) { items[0]["seed"] = 77; }},
      {"another kind", [](Json& items) { items[7]["k"] = "feuille"; }},
      {"one taken away", [](Json& items) { items.erase(items.begin() + 4); }},
      {"one laid on top",
       [](Json& items) {
         items.push_back(Json{{"k", "pierre"}, {"x", 340.0}, {"y", 210.0}, {"r", 20.0}, {"seed", 3}});
       }},
      {"two swapped", [](Json& items) { std::swap(items[1], items[2]); }},
      {"nothing", [](Json&) {}},
  };
  for (const auto& c : changes) {
    c.change(sand.garden["items"]);
    Json copy = sand.garden;
    SandView fresh(copy);
    fresh.resize(sand.view->size());
    EXPECT_LE(worst_difference(picture(*sand.view), picture(fresh)), 8) << c.name;
  }
}

// Items are laid from sprites made at the view's own scale, on whole pixels: each stands where,
// and as large as, its sprite drawn scaled at its exact place would, within half a pixel. One
// pixel off, or a sprite of another size, differs far more.
TEST(SandView, ItemsStandWhereTheirSpritesDrawnScaledWould) {
  Sand sand({1300, 832});
  for (int i = 0; i < 9; ++i)
    sand.garden["items"].push_back(Json{{"k", i % 3 == 0   ? "mousse"
                                              : i % 3 == 1 ? "pierre"
                                                           : "feuille"},
                                        {"x", 90.3 + 101.7 * i},
                                        {"y", 150.45 + 37.1 * (i % 4)},
                                        {"r", 14.0 + 1.3 * i},
                                        {"seed", 40 + i}});
  const QSize device = sand.view->size();
  QImage shown(device, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  sand.view->render(&shown);
  const auto [s, ox, oy] = sand.view->sand_frame();
  // The mean difference of each channel over each item's box, the worst item's.
  const auto worst_item = [&](double shift) {
    QImage drawn(device, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(ox, oy);
    p.scale(s, s);
    p.drawImage(0, 0, sand.view->buf);
    for (Json item : sand.garden["items"]) {
      item["x"] = item["x"].get<double>() + shift / s;
      zen::paint_item(p, item);
    }
    p.end();
    double worst = 0;
    for (const Json& item : sand.garden["items"]) {
      const double half = zen::sprite(item).half * s;
      const QRect box = QRectF(ox + item["x"].get<double>() * s - half,
                               oy + item["y"].get<double>() * s - half, 2 * half, 2 * half)
                            .toAlignedRect();
      double total = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
          const QRgb u = shown.pixel(x, y), v = drawn.pixel(x, y);
          total +=
              std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v)) + std::abs(qBlue(u) - qBlue(v));
        }
      worst = std::max(worst, total / (3.0 * box.width() * box.height()));
    }
    return worst;
  };
  // Measured: about 1.1 levels at their place (smoothed once where it was sampled), 2.8 a pixel
  // to the side.
  EXPECT_LT(worst_item(0), 1.6);
  EXPECT_GT(worst_item(1), 1.6);
}

}  // namespace
}  // namespace korvane

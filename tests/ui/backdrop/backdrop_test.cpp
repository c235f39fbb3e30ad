#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>

#include "../../support/backdrop_seams.h"
#include "ui/backdrop/backdrop.h"

namespace korvane {
namespace {

// A page 800 × 500 with one card, its background built over switches the test turns.
struct Page {
  explicit Page(const std::string& kind, bool dark = false) {
    page = std::make_unique<QWidget>();
    page->resize(800, 500);
    BackdropEnv env;
    env.eco = [this] { return eco; };
    env.animations = [this] { return animations; };
    env.paused = [this](QWidget*) { return paused; };
    env.plates_dir = plates.path().toStdString();
    back = new Backdrop(std::move(env), {dark, std::nullopt, QColor("#3366CC"), QColor("#F4F4F4")}, kind,
                        page.get());
    back->resize(page->size());
    card = new QWidget(page.get());
    card->setGeometry(100, 50, 400, 200);
  }
  // One frame, as the background's timer runs it.
  void tick() { QMetaObject::invokeMethod(back->timer, "timeout"); }
  void use_covers() {
    back->covers = [this] {
      ++cover_calls;
      return std::vector<QWidget*>{card};
    };
  }
  QTemporaryDir plates;
  std::unique_ptr<QWidget> page;
  Backdrop* back = nullptr;
  QWidget* card = nullptr;
  bool eco = false, animations = true, paused = false;
  int cover_calls = 0;
};

TEST(BackdropTimer, IntervalsFollowTheKindsFrameRates) {
  const std::pair<const char*, int> cases[] = {{"neurones", 55}, {"anatomie", 83}, {"minimal", 200}};
  for (const auto& [kind, ms] : cases) {
    Page p(kind);
    EXPECT_FALSE(p.back->timer->isActive()) << kind;  // not before it is shown
    p.page->show();
    EXPECT_TRUE(p.back->timer->isActive()) << kind;
    EXPECT_EQ(p.back->timer->interval(), ms) << kind;
    const double before = p.back->clock();
    p.tick();
    EXPECT_DOUBLE_EQ(p.back->clock() - before, ms / 1000.0) << kind;
    p.page->hide();
    EXPECT_FALSE(p.back->timer->isActive()) << kind;
  }
}

TEST(BackdropTimer, EconomyAndAnimationsOffKeepItStill) {
  Page p("minimal");
  p.eco = true;
  p.page->show();
  EXPECT_FALSE(p.back->timer->isActive());
  p.eco = false;
  p.back->apply_eco();  // economy turned off: starts at once
  EXPECT_TRUE(p.back->timer->isActive());
  p.eco = true;  // seen by the next tick: one full repaint, then stopped at the same picture
  const double t = p.back->clock();
  p.tick();
  EXPECT_FALSE(p.back->timer->isActive());
  EXPECT_EQ(p.back->clock(), t);
  p.page->hide();
  p.eco = false;
  p.back->apply_eco();  // hidden: stays stopped
  EXPECT_FALSE(p.back->timer->isActive());
  p.animations = false;
  p.page->show();
  EXPECT_FALSE(p.back->timer->isActive());
}

TEST(BackdropTimer, AnInactiveWindowFreezesTimeAtTheCostOfOneCoversCheck) {
  Page p("neurones");
  p.use_covers();
  p.page->show();
  p.tick();
  const double t = p.back->clock();
  const auto nodes = p.back->net->nodes;
  p.paused = true;
  const int calls = p.cover_calls;
  for (int i = 0; i < 5; ++i) p.tick();
  EXPECT_EQ(p.back->clock(), t);
  EXPECT_EQ(p.back->net->nodes[3].x, nodes[3].x);
  EXPECT_EQ(p.cover_calls - calls, 5);
  EXPECT_TRUE(p.back->timer->isActive());  // keeps ticking, idle
  p.paused = false;
  p.tick();
  EXPECT_DOUBLE_EQ(p.back->clock(), t + 0.055);
}

// The network follows the pointer where the program's windows last saw it move, without asking
// the display at each frame; once it has left the window, nowhere.
TEST(BackdropPointer, TheNetworkFollowsThePointerTheWindowSaw) {
  Page p("neurones");
  p.page->show();
  p.tick();
  QWindow* win = p.page->windowHandle();
  ASSERT_NE(win, nullptr);
  for (const QPoint at : {QPoint(300, 400), QPoint(650, 120)}) {
    QTest::mouseMove(win, at);
    p.tick();
    ASSERT_TRUE(p.back->pointer_seen().has_value());
    EXPECT_EQ(p.back->pointer_seen()->toPoint(), at);
  }
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(win, &leave);
  p.tick();
  EXPECT_FALSE(p.back->pointer_seen().has_value());
}

TEST(BackdropCovers, FirstCheckAfterCoversAreSetThenOnlyOnChanges) {
  Page p("minimal");
  EXPECT_FALSE(seam(*p.back)._covers_moved());  // no covers yet
  p.back->covers = [] { return std::vector<QWidget*>{}; };
  EXPECT_TRUE(seam(*p.back)._covers_moved());
  EXPECT_FALSE(seam(*p.back)._covers_moved());
  p.use_covers();
  p.page->show();
  EXPECT_TRUE(seam(*p.back)._covers_moved());
  EXPECT_FALSE(seam(*p.back)._covers_moved());
  p.card->move(110, 50);
  EXPECT_TRUE(seam(*p.back)._covers_moved());
  p.card->hide();
  EXPECT_TRUE(seam(*p.back)._covers_moved());
  EXPECT_FALSE(seam(*p.back)._covers_moved());
}

TEST(BackdropCovers, FreeRegionKeepsCardCornersAndFindsNestedCards) {
  Page p("minimal");
  EXPECT_EQ(p.back->free_region(), QRegion(p.back->rect()));
  // The card sits inside a container placed at (200, 260) on the page.
  auto* box = new QWidget(p.page.get());
  box->setGeometry(200, 260, 300, 200);
  auto* nested = new QWidget(box);
  nested->setGeometry(10, 20, 100, 80);
  auto* thin = new QWidget(p.page.get());
  thin->setGeometry(600, 50, 30, 200);
  p.back->covers = [&] { return std::vector<QWidget*>{p.card, nested, thin}; };
  p.page->show();
  const QRegion r = p.back->free_region();
  EXPECT_FALSE(r.contains(QPoint(300, 150)));  // the card's inside
  EXPECT_TRUE(r.contains(QPoint(105, 55)));    // its rounded corner
  EXPECT_TRUE(r.contains(QPoint(90, 150)));    // beside it
  EXPECT_FALSE(r.contains(QPoint(260, 320)));  // the nested card, at its place on the page
  EXPECT_TRUE(r.contains(QPoint(60, 70)));     // not where its own parent would put it
  EXPECT_FALSE(r.contains(QPoint(615, 150)));  // a thin card keeps its top-bottom strip
  EXPECT_TRUE(r.contains(QPoint(615, 55)));
  p.card->hide();  // a hidden card is not cut out
  EXPECT_TRUE(p.back->free_region().contains(QPoint(300, 150)));
  // The region follows the cards and the background itself wherever they move.
  p.card->show();
  box->move(400, 260);
  EXPECT_TRUE(p.back->free_region().contains(QPoint(260, 320)));
  EXPECT_FALSE(p.back->free_region().contains(QPoint(460, 320)));
  EXPECT_FALSE(p.back->free_region().contains(QPoint(470, 150)));
  p.back->move(50, 0);
  EXPECT_TRUE(p.back->free_region().contains(QPoint(470, 150)));
  EXPECT_FALSE(p.back->free_region().contains(QPoint(420, 150)));
}

TEST(BackdropPainting, EachKindPaintsTheWholePageAndShadesCards) {
  for (const char* kind : {"neurones", "anatomie", "minimal"}) {
    Page p(kind);
    p.page->show();
    const QImage bare = p.back->grab().toImage();
    p.use_covers();
    const QImage shaded = p.back->grab().toImage();
    EXPECT_EQ(bare.size(), QSize(800, 500)) << kind;
    // Just below the card, inside its shade.
    EXPECT_NE(bare.pixel(300, 258), shaded.pixel(300, 258)) << kind;
    EXPECT_EQ(bare.pixel(700, 450), shaded.pixel(700, 450)) << kind;
  }
}

TEST(BackdropPainting, NeuronFramesRepaintOnlyAroundTheNetworkYetShowItsWholePicture) {
  Page p("neurones");
  p.use_covers();
  p.page->show();
  QImage shown(p.back->size(), QImage::Format_ARGB32_Premultiplied);
  p.back->render(&shown);
  for (int i = 0; i < 60; ++i) {  // three seconds: the neurons drift, impulses run and light them
    p.tick();
    EXPECT_TRUE((p.back->repaint_asked() - p.back->free_region()).isEmpty());
    // A region is rendered from the corner of its bounding rectangle.
    const QRegion& asked = p.back->repaint_asked();
    p.back->render(&shown, asked.boundingRect().topLeft(), asked, QWidget::DrawWindowBackground);
  }
  EXPECT_FALSE(p.back->repaint_asked().isEmpty());
  EXPECT_FALSE((p.back->free_region() - p.back->repaint_asked()).isEmpty());
  // The whole free region painted afresh: nothing of an earlier frame is left anywhere in it.
  p.back->apply_eco();  // what the frames changed is forgotten: the next paint draws it all
  const QRegion free = p.back->free_region();
  QImage whole(p.back->size(), QImage::Format_ARGB32_Premultiplied);
  p.back->render(&whole, QPoint(), free, QWidget::DrawWindowBackground);
  int compared = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if (free.contains(QPoint(x, y))) {
        ASSERT_EQ(shown.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        ++compared;
      }
  EXPECT_GT(compared, 300000);
}

// The lines and dots drift by about a pixel a step: they are laid again one step in three, while
// the impulse and the neurons it lights move at every step in their own small boxes. A moving
// pointer has the lines follow it at every step.
TEST(BackdropPainting, TheNetworksDriftIsLaidEveryThirdStepItsSparksAtEveryStep) {
  const auto area = [](const QRegion& r) {
    long a = 0;
    for (const QRect& rc : r) a += long(rc.width()) * rc.height();
    return a;
  };
  Page p("neurones");
  p.use_covers();
  p.page->show();
  QWindow* win = p.page->windowHandle();
  ASSERT_NE(win, nullptr);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(win, &leave);
  p.tick();
  const long free = area(p.back->free_region());
  std::vector<int> large;
  for (int i = 0; i < 30; ++i) {
    p.tick();
    if (area(p.back->repaint_asked()) > free / 5) large.push_back(i);
  }
  ASSERT_EQ(large.size(), 10u);
  for (size_t k = 1; k < large.size(); ++k) EXPECT_EQ(large[k] - large[k - 1], 3);
  for (int i = 0; i < 6; ++i) {
    const QPoint at(300 + 20 * i, 400);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(win->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &move);
    p.tick();
    EXPECT_GT(area(p.back->repaint_asked()), free / 5) << "pointer step " << i;
  }
}

// The companion or a card over the page has it repainted beneath itself twenty times a second:
// where no frame changed it the kept picture is copied. A frame's change painted in two parts
// leaves no network laid twice in what is kept for the copies that follow.
TEST(BackdropPainting, RepaintsAskedFromAboveCopyTheKeptPicture) {
  const auto shot = [](Backdrop* b, const QRegion& r) {
    QImage img(b->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    b->render(&img, QPoint(), r, QWidget::DrawWindowBackground);
    return img;
  };
  const QRegion above(QRect(600, 300, 120, 160));  // where she stands, clear of the card
  Page p("neurones");
  p.use_covers();
  p.page->show();
  seam(*p.back)._covers_moved();
  shot(p.back, p.back->rect());
  for (int i = 0; i < 4; ++i) {
    p.tick();
    const QRegion left = p.back->repaint_asked() & QRect(0, 0, 400, 500);
    shot(p.back, left);
    shot(p.back, p.back->repaint_asked() - left);
  }
  const long drawn = p.back->pixels_drawn;
  for (int i = 0; i < 5; ++i) shot(p.back, above);
  const QImage kept = shot(p.back, p.back->rect());
  EXPECT_EQ(p.back->pixels_drawn, drawn) << "no frame changed it";
  p.back->timer->stop();  // still: whatever is asked is drawn
  const QImage fresh = shot(p.back, p.back->rect());
  // The kept picture is the drawing it stands for, wherever the card lets it be seen.
  const QRegion free = p.back->free_region();
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x)
      if (free.contains(QPoint(x, y)) && kept.pixel(x, y) != fresh.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(p.back->pixels_drawn, drawn);
}

// The frames Qt has the background paint into the window are copied there row by row: the window
// shows the kept picture at the background's place, as the engine's own copy lays it, with the
// neurons an impulse has just lit.
TEST(BackdropPainting, FramesPaintedIntoTheWindowShowTheKeptPicture) {
  Page p("neurones", true);
  p.back->setGeometry(30, 20, 700, 440);
  p.use_covers();
  p.page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p.page.get()));
  p.page->repaint();
  const QRect card(70, 30, 400, 200);  // in the background's own coordinates
  std::optional<QPoint> lit;
  for (int i = 0; i < 80 && !lit; ++i) {
    p.tick();
    p.back->repaint(p.back->repaint_asked());
    for (const auto& n : p.back->net->nodes) {
      const QPoint at(int(n.x * 700), int(n.y * 440));
      if (n.glow >= 0.8 && !card.adjusted(-30, -30, 30, 30).contains(at) &&
          QRect(8, 8, 684, 424).contains(at))
        lit = at;
    }
  }
  ASSERT_TRUE(lit.has_value());
  const QImage window = p.page->screen()->grabWindow(p.page->winId()).toImage();
  // Its halo, white over the dark ground, within the pixels the slow layer may lag behind.
  int brightest = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      brightest = std::max(brightest, qGray(window.pixel(lit->x() + 30 + dx, lit->y() + 20 + dy)));
  EXPECT_GT(brightest, 180);
  // Non-premultiplied: the background cannot copy its rows into it, the engine converts them.
  QImage kept(p.back->size(), QImage::Format_ARGB32);
  p.back->render(&kept, QPoint(), QRegion(p.back->rect()), QWidget::DrawWindowBackground);
  // Wherever the card lets it be seen.
  const QRegion free = p.back->free_region();
  int differing = 0;
  for (int y = 0; y < kept.height(); ++y)
    for (int x = 0; x < kept.width(); ++x)
      if (free.contains(QPoint(x, y)) && window.pixel(x + 30, y + 20) != kept.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(free.boundingRect().width(), 600);
}

// The impulse and the neurons it lights are laid unclipped: a frame painted in narrow strips,
// each cutting through them, still shows each of them once.
TEST(BackdropPainting, SparksPaintedInStripsAreLaidOnce) {
  const auto shot = [](Backdrop* b, QImage& img, const QRegion& r) {
    b->render(&img, r.boundingRect().topLeft(), r, QWidget::DrawWindowBackground);
  };
  Page p("neurones");
  p.use_covers();
  p.page->show();
  QImage shown(p.back->size(), QImage::Format_ARGB32_Premultiplied);
  shot(p.back, shown, p.back->rect());
  int lit = 0;
  for (int i = 0; i < 24; ++i) {
    p.tick();
    const QRegion asked = p.back->repaint_asked();
    for (int x = 0; x < p.back->width(); x += 6) {
      const QRegion strip = asked & QRect(x, 0, 6, p.back->height());
      if (!strip.isEmpty()) shot(p.back, shown, strip);
    }
    for (const auto& n : p.back->net->nodes) lit += n.glow > 0;
  }
  ASSERT_GT(lit, 0);
  ASSERT_FALSE(p.back->net->pulses.empty());
  // What the strips left in the kept picture, copied as it stands.
  QImage kept(p.back->size(), QImage::Format_ARGB32_Premultiplied);
  shot(p.back, kept, p.back->rect());
  p.back->timer->stop();  // still: whatever is asked is drawn
  QImage fresh(p.back->size(), QImage::Format_ARGB32_Premultiplied);
  shot(p.back, fresh, p.back->rect());
  const QRegion free = p.back->free_region();
  int differing_shown = 0, differing_kept = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x)
      if (free.contains(QPoint(x, y))) {
        differing_shown += shown.pixel(x, y) != fresh.pixel(x, y);
        differing_kept += kept.pixel(x, y) != fresh.pixel(x, y);
      }
  EXPECT_EQ(differing_shown, 0);
  EXPECT_EQ(differing_kept, 0);
}

TEST(BackdropPainting, ResizeEmptiesTheCache) {
  Page p("minimal");
  p.page->show();
  p.back->grab();
  EXPECT_TRUE(p.back->keeps_layers());
  p.back->resize(640, 400);
  EXPECT_FALSE(p.back->keeps_layers());
}

}  // namespace
}  // namespace korvane

#include "ui/sky/cloud_sky.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "../../support/window_host_fixture.h"
#include "art/sky/colours.h"
#include "art/sky/paint_cats.h"
#include "art/sky/paint_frame.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

class TestLink : public AppLink {
 public:
  const Json* config() const override { return &cfg; }
  const Theme* theme() const override { return nullptr; }
  QWidget* window() const override { return nullptr; }
  Json cfg = Json::object();
};

// A widget class of its own: never bare page space. One that takes its presses keeps them; one
// that ignores them lets them go on to its parent.
class Panel : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  bool takes = true;

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->setAccepted(takes); }
};

pet::PetLook a_cat() {
  pet::PetLook l;
  l.name = "Mistigri";
  l.coat = "gris";
  return l;
}

// A window holding a page of 1000 x 600 with the sky under it, a bare container over the whole
// page, a button and a panel in that container, and two covers: a card and a hidden one.
class SkyTest : public testing::WindowHostTest {
 protected:
  SkyTest() : WindowHostTest(std::make_shared<ManualClock>()) {}

  // The sky's program: the fixture's link, cat, window activity and pointer, and what it asked.
  class Host : public SkyHost {
   public:
    explicit Host(SkyTest& t) : t_(t) {}
    AppState& state() const override { return *t_.st; }
    const Theme& theme() const override { return *t_.th; }
    QWidget* main_window() const override { return t_.main_win.get(); }
    const AppLink* link() const override { return &t_.link; }
    std::optional<pet::PetLook> pet_look() const override {
      if (t_.look_fails) throw std::runtime_error("no look");
      return a_cat();
    }
    void open_pet(QWidget* over) override { t_.opened.push_back(over); }
    bool offers_sky_eco() const override { return true; }
    void offer_sky_eco() override { ++t_.offers; }
    bool window_active(const QWidget*) const override { return t_.active; }
    QPoint cursor_pos() const override { return t_.cursor; }

   private:
    SkyTest& t_;
  };

  void SetUp() override {
    WindowHostTest::SetUp();
    build();
  }

  void build(bool show = true) {
    win = std::make_unique<QWidget>();
    win->resize(1000, 600);
    page = new QWidget(win.get());
    page->setGeometry(0, 0, 1000, 600);
    sky = new CloudSky(std::make_unique<Host>(*this), page);
    sky->setGeometry(page->rect());
    sky->lower();
    container = new QWidget(page);
    container->setGeometry(page->rect());
    button = new QPushButton(QStringLiteral("Réviser"), container);
    button->setGeometry(600, 20, 120, 40);
    panel = new Panel(container);
    panel->setGeometry(600, 80, 120, 40);
    card = new QFrame(container);
    card->setGeometry(400, 150, 300, 200);
    hidden = new QFrame(container);
    hidden->setGeometry(50, 50, 200, 100);
    hidden->hide();
    sky->covers = [this] {
      std::vector<QWidget*> out;
      for (QWidget* w : {static_cast<QWidget*>(card), static_cast<QWidget*>(hidden)}) out.push_back(w);
      return out;
    };
    if (show) {
      win->show();
      sky->scene.set_size(1000, 600);
    }
  }

  void TearDown() override {
    win.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowHostTest::TearDown();
  }

  // The sitting cat's body, in page coordinates (the sky fills the page).
  QPoint on_sitter() const { return (sky->scene.cat_pos(sky::Cat::sitter) + QPointF(0, -15)).toPoint(); }

  TestLink link;
  bool look_fails = false;
  bool active = true;
  QPoint cursor{-100, -100};
  int offers = 0;
  std::vector<QWidget*> opened;
  std::unique_ptr<QWidget> win;
  QWidget* page = nullptr;
  CloudSky* sky = nullptr;
  QWidget* container = nullptr;
  QPushButton* button = nullptr;
  Panel* panel = nullptr;
  QFrame* card = nullptr;
  QFrame* hidden = nullptr;
};

// ---------------------------------------------------------------- showing and the filter

TEST_F(SkyTest, TimerRunsOnlyWhileShown) {
  EXPECT_TRUE(sky->timer->isActive());
  EXPECT_EQ(sky->timer->interval(), 66);
  page->hide();
  EXPECT_FALSE(sky->timer->isActive());
  page->show();
  EXPECT_TRUE(sky->timer->isActive());
  win->hide();
  EXPECT_FALSE(sky->timer->isActive());

  link.cfg["animations"] = false;
  build();
  EXPECT_FALSE(sky->timer->isActive()) << "animations off: the sky stays still";
  QTest::mousePress(container, Qt::LeftButton, {}, on_sitter());
  EXPECT_EQ(sky->scene.sitter.jump, sky::JUMP) << "the press still reaches the cats";
  EXPECT_TRUE(sky->scene.hearts.empty()) << "hearts would hang still";
  QTest::mousePress(container, Qt::LeftButton, {}, QPoint(100, 300));
  EXPECT_FALSE(sky->scene.ball.has_value()) << "a ball would hang still";
}

TEST_F(SkyTest, FilterTakesLeftPressesOnBarePageSpaceOnly) {
  struct Case {
    const char* what;
    std::function<QWidget*()> target;
    QPoint at;  // in the target's coordinates
    Qt::MouseButton button;
    bool eco;
    bool taken;
  };
  const Case cases[] = {
      {"bare container", [this] { return container; }, {100, 300}, Qt::LeftButton, false, true},
      {"right press", [this] { return container; }, {100, 300}, Qt::RightButton, false, false},
      {"button", [this] { return button; }, {10, 10}, Qt::LeftButton, false, false},
      {"own widget class", [this] { return panel; }, {10, 10}, Qt::LeftButton, false, false},
      {"ignored, on to the bare container",
       [this] {
         panel->takes = false;
         return panel;
       },
       {10, 10},
       Qt::LeftButton,
       false,
       true},
      {"inside a visible cover", [this] { return container; }, {500, 200}, Qt::LeftButton, false, false},
      {"cover itself", [this] { return card; }, {100, 50}, Qt::LeftButton, false, false},
      {"inside a hidden cover", [this] { return container; }, {100, 80}, Qt::LeftButton, false, true},
      {"economy, empty sky", [this] { return container; }, {100, 300}, Qt::LeftButton, true, false},
      {"economy, on the cat", [this] { return container; }, {}, Qt::LeftButton, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link.cfg["sky_mode"] = c.eco ? "eco" : "anime";
    build();
    const QPoint at = c.at.isNull() ? on_sitter() : c.at;
    QTest::mousePress(c.target(), c.button, {}, at);
    const bool taken = sky->scene.ball.has_value() || sky->scene.sitter.jump > 0;
    EXPECT_EQ(taken, c.taken);
    if (c.target() == button) {
      EXPECT_TRUE(button->isDown()) << "the button got its press";
    }
  }
}

TEST_F(SkyTest, PressOnTheSkyItselfIsItsOwn) {
  card->hide();
  container->hide();
  QTest::mousePress(sky, Qt::LeftButton, {}, QPoint(100, 300));
  EXPECT_TRUE(sky->scene.ball.has_value());
  sky->scene.ball.reset();
  QTest::mousePress(sky, Qt::RightButton, {}, QPoint(100, 300));
  EXPECT_FALSE(sky->scene.ball.has_value());
}

// ---------------------------------------------------------------- the frame

TEST_F(SkyTest, InactiveTickOnlyForgetsTheLastFrame) {
  EXPECT_TRUE(sky->covers_moved());  // take the first snapshot now
  active = false;
  sky->scene.lag.last = 5.0;
  const double t = sky->scene.t, cloud = sky->scene.clouds[0].x;
  const int full = sky->full_repaints, parts = sky->region_repaints;
  sky->step();
  EXPECT_FALSE(sky->scene.lag.last.has_value());
  EXPECT_EQ(sky->scene.t, t);
  EXPECT_EQ(sky->scene.clouds[0].x, cloud);
  EXPECT_EQ(sky->full_repaints, full);
  EXPECT_EQ(sky->region_repaints, parts);

  card->move(410, 150);  // a card that moves is noticed even while inactive
  sky->scene.last_rects = {QRect(1, 1, 2, 2)};
  sky->step();
  EXPECT_EQ(sky->full_repaints, full + 1);
  EXPECT_TRUE(sky->scene.last_rects.empty());
}

TEST_F(SkyTest, FirstFrameFullThenRegionsWithoutCardInteriors) {
  sky->covers_moved();
  const int full = sky->full_repaints;
  sky->step();
  EXPECT_EQ(sky->full_repaints, full + 1) << "the first frame repaints the whole sky";
  sky->step();
  EXPECT_EQ(sky->full_repaints, full + 1);
  EXPECT_GE(sky->region_repaints, 1);
  // The sitting cat's swishing tail.
  EXPECT_TRUE(sky->last_region.intersects(
      sky::cat_box(sky->scene.cat_pos(sky::Cat::sitter), sky->scene.cat_scale).toAlignedRect()));
  EXPECT_FALSE(sky->last_region.contains(QPoint(550, 250))) << "never inside a card";
}

TEST_F(SkyTest, CoverHolesLandWhereTheCardsAre) {
  // The sky lies 30 px right and 40 px down in its page: only global positions agree.
  sky->setGeometry(30, 40, 970, 560);
  sky->scene.set_size(970, 560);
  sky->covers_moved();
  sky->step();
  // The card spans (370, 110)-(670, 310) in the sky's coordinates.
  sky->scene.hearts = {{500, 130, 0, 5}};
  sky->scene.last_rects.clear();
  sky->step();
  const QPoint heart = QPointF(sky->scene.hearts[0].x, sky->scene.hearts[0].y).toPoint();
  EXPECT_FALSE(sky->last_region.contains(heart));
  EXPECT_TRUE(sky->last_region.contains(QPoint(372, 112))) << "the card's corner square stays";
}

TEST_F(SkyTest, CoversMovedSnapshotsAndDestroyedCovers) {
  EXPECT_TRUE(sky->covers_moved());
  EXPECT_FALSE(sky->covers_moved());
  hidden->show();
  EXPECT_TRUE(sky->covers_moved());
  card->resize(301, 200);
  EXPECT_TRUE(sky->covers_moved());
  EXPECT_FALSE(sky->covers_moved());
  delete hidden;  // the page's list still names it
  EXPECT_TRUE(sky->covers_moved()) << "a destroyed cover is an empty entry";
  EXPECT_FALSE(sky->covers_moved());
  sky->step();
  EXPECT_FALSE(sky->is_backdrop(card, card->mapToGlobal(QPoint(5, 5))));
  hidden = nullptr;
  sky->covers = nullptr;
  EXPECT_FALSE(sky->covers_moved());
}

TEST_F(SkyTest, LagOfferComesFromTheEventLoop) {
  sky->scene.offer_eco();
  EXPECT_EQ(offers, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(offers, 1);
}

// ---------------------------------------------------------------- pointer and cursor

TEST_F(SkyTest, CursorFollowsBarePageSpace) {
  cursor = container->mapToGlobal(on_sitter());
  sky->track_cursor();
  ASSERT_TRUE(sky->scene.mouse.has_value());
  EXPECT_EQ(sky->scene.mouse->toPoint(), on_sitter());
  EXPECT_TRUE(sky->page_hand());
  EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);

  cursor = button->mapToGlobal(QPoint(5, 5));
  sky->track_cursor();
  EXPECT_FALSE(sky->scene.mouse.has_value());
  EXPECT_FALSE(sky->page_hand());

  cursor = container->mapToGlobal(on_sitter());
  sky->track_cursor();
  page->hide();
  EXPECT_FALSE(sky->page_hand()) << "hiding gives the page its own cursor back";
  EXPECT_FALSE(page->testAttribute(Qt::WA_SetCursor));
}

// ---------------------------------------------------------------- cats and visits

TEST_F(SkyTest, SittingCatOpensThePetWindowLater) {
  QTest::mousePress(container, Qt::LeftButton, {}, on_sitter());
  EXPECT_TRUE(opened.empty());
  auto* later = sky->findChild<QTimer*>(QStringLiteral("open_pet"));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->interval(), 450);
  later->start(0);
  for (int i = 0; i < 20 && opened.empty(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], win.get());

  QTest::mousePress(container, Qt::LeftButton, {}, on_sitter());
  delete sky;  // the pending call dies with the sky
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SkyTest, VisitsAndTheirRefusals) {
  EXPECT_TRUE(sky->start_visit(a_cat(), QStringLiteral("<b>Léa</b> passe")));
  EXPECT_FALSE(sky->start_visit(a_cat(), QStringLiteral("Encore")));

  // Clicking the visitor shows the friend's words as they are.
  sky->scene.hearts.clear();
  sky->scene.visitor->jump = 0;
  QTest::mousePress(container, Qt::LeftButton, {},
                    (sky->scene.cat_pos(sky::Cat::visitor) + QPointF(0, -15)).toPoint());
  QLabel* shown = current_toast(win.get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), QStringLiteral("<b>Léa</b> passe"));
  EXPECT_EQ(shown->textFormat(), Qt::PlainText);
  EXPECT_EQ(sky->scene.hearts.size(), 3u);

  build();
  sky->timer->stop();
  EXPECT_FALSE(sky->start_visit(a_cat(), {})) << "a still sky would never move the visitor";
  build(false);
  EXPECT_FALSE(sky->start_visit(a_cat(), {})) << "hidden";
  look_fails = true;
  build();
  EXPECT_FALSE(sky->scene.pet.has_value()) << "a look that cannot be made: the default cat";
  EXPECT_FALSE(sky->start_visit(a_cat(), {}));
}

// ---------------------------------------------------------------- painting

// The widget's picture as plain opaque pixels, to compare with another.
QImage picture_of(QWidget* w) {
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ, outside `hidden` (what a card covers).
int differing_pixels(const QImage& a, const QImage& b, const QRect& hidden = {}) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += !hidden.contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST_F(SkyTest, PaintsItsSceneWithCardsMappedThroughTheWindow) {
  // The sky lies 30 px right and 40 px down in its page: the card spans (370, 110)-(670, 310) in
  // the sky's coordinates.
  sky->setGeometry(30, 40, 970, 560);
  sky->scene.set_size(970, 560);
  ASSERT_TRUE(sky->start_visit(a_cat(), QStringLiteral("Coucou")));
  sky->press_at(QPointF(100, 300));
  ASSERT_TRUE(sky->scene.ball.has_value());
  sky->scene.hearts = {{500, 420, 0, 5}};

  const sky::SkyFrameInput in = sky->frame_input();
  EXPECT_EQ(in.w, 970);
  EXPECT_EQ(in.walker_feet, sky->scene.cat_pos(sky::Cat::walker));
  EXPECT_EQ(in.sitter_feet, sky->scene.cat_pos(sky::Cat::sitter));
  ASSERT_TRUE(in.visitor.has_value());
  EXPECT_EQ(in.visitor->feet, sky->scene.cat_pos(sky::Cat::visitor));
  ASSERT_NE(in.pet, nullptr);
  EXPECT_EQ(in.pet->name, "Mistigri");
  EXPECT_EQ(in.clouds.size(), sky->scene.clouds.size());
  ASSERT_TRUE(in.ball.has_value());
  EXPECT_EQ(in.ball->x, sky->scene.ball->x);
  ASSERT_EQ(in.hearts.size(), 1u);
  ASSERT_TRUE(in.covers.has_value());
  ASSERT_EQ(in.covers->size(), 2u);
  EXPECT_EQ((*in.covers)[0].rect, QRectF(370, 110, 300, 200));
  EXPECT_TRUE((*in.covers)[0].visible);
  EXPECT_FALSE((*in.covers)[1].visible) << "the hidden card casts no shadow";

  // The widget shows exactly what the sky's painting makes of that frame.
  const QImage shown = picture_of(sky);
  sky::SkyPainter painter(sky::sky_colours(DEFAULT_THEME), false, sky->scene.cat_scale);
  QImage ref(970, 560, QImage::Format_ARGB32_Premultiplied);
  ref.fill(Qt::transparent);
  painter.paint(ref, in);
  EXPECT_EQ(differing_pixels(shown, ref.convertToFormat(QImage::Format_RGB32)), 0);

  // The card's shadow lies just below it where it is seen, not where its page coordinates
  // would put it in the sky (44 px lower).
  auto covers = sky->covers;
  sky->covers = nullptr;
  const QImage bare = picture_of(sky);
  sky->covers = covers;
  EXPECT_LT(qGray(shown.pixel(520, 314)), qGray(bare.pixel(520, 314)));
  EXPECT_EQ(shown.pixel(520, 354), bare.pixel(520, 354));
}

TEST_F(SkyTest, RepaintingOnlyTheAskedRegionGivesTheWholeFrame) {
  sky->press_at(QPointF(100, 300));  // a ball in flight
  sky->scene.hearts = {{300, 420, 10, 5}, {820, 380, -8, 5}};
  sky->covers_moved();
  sky->step();
  const int full = sky->full_repaints;
  QImage kept(sky->size(), QImage::Format_ARGB32_Premultiplied);
  kept.fill(Qt::transparent);
  sky->render(&kept);
  for (int i = 0; i < 6; ++i) {
    sky->step();
    const QRegion r = sky->last_region;
    ASSERT_FALSE(r.isEmpty());
    sky->render(&kept, r.boundingRect().topLeft(), r);
  }
  EXPECT_EQ(sky->full_repaints, full) << "every frame above was a region";
  QImage whole(sky->size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  sky->refresh_pet();  // the next paint draws the whole frame afresh
  sky->render(&whole);
  // The card's interior is never repainted: it hides whatever moves there.
  EXPECT_EQ(differing_pixels(kept, whole, card->geometry()), 0);
  EXPECT_GT(differing_pixels(kept, whole), 0) << "something moved under the card";
}

// Half a minute of frames: the cats' legs and tails are drawn once for each phase and pose they
// show rather than at every frame, and the frames repainted by regions still give the whole one.
TEST_F(SkyTest, CatsDrawTheirMovingPartsOncePerPhase) {
  sky->covers_moved();
  sky->step();
  QImage kept(sky->size(), QImage::Format_ARGB32_Premultiplied);
  kept.fill(Qt::transparent);
  sky->render(&kept);
  const int frames = 450;
  for (int i = 0; i < frames; ++i) {
    sky->step();
    const QRegion r = sky->last_region;
    if (!r.isEmpty()) sky->render(&kept, r.boundingRect().topLeft(), r);
  }
  // Drawn at every frame, the walker's two parts and the sitting cat's tail would be three a
  // frame; kept, fewer than one, the walker setting off and stopping on the way.
  EXPECT_LT(sky->painter().parts_built(), frames);
  EXPECT_GT(sky->painter().parts_built(), 0);
  QImage whole(sky->size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  sky->refresh_pet();  // the next paint draws the whole frame afresh
  sky->render(&whole);
  EXPECT_EQ(differing_pixels(kept, whole, card->geometry()), 0);
}

// A cat that sits still but for its swishing tail has its tail repainted, not its whole box.
TEST_F(SkyTest, SittingCatRepaintsOnlyWhatItChanged) {
  sky->scene.leaves.clear();
  sky->scene.flock.clear();
  sky->covers_moved();
  sky->step();
  const QRect box = sky::cat_box(sky->scene.cat_pos(sky::Cat::sitter), sky->scene.cat_scale).toAlignedRect();
  for (int i = 0; i < 6; ++i) {
    sky->step();
    long area = 0;
    for (const QRect& r : sky->last_region& box) area += long(r.width()) * r.height();
    EXPECT_GT(area, 0) << "the tail swishes";
    EXPECT_LT(area, long(box.width()) * box.height() / 3) << "the tail, not the cat";
  }
}

// Over three seconds of frames the clouds move by a few pixels each, most frames by less than
// one: the frames repaint a cloud only when it reaches another pixel, and what they leave is
// still the whole frame.
TEST_F(SkyTest, CloudsLeftOutOfStillFramesLeaveNothingBehind) {
  sky->scene.leaves.clear();
  sky->scene.flock.clear();
  sky->covers_moved();
  sky->step();
  QImage kept(sky->size(), QImage::Format_ARGB32_Premultiplied);
  kept.fill(Qt::transparent);
  sky->render(&kept);
  const std::vector<sky::Cloud> start = sky->scene.clouds;
  int left_out = 0;
  for (int i = 0; i < 45; ++i) {
    sky->step();
    const QRegion r = sky->last_region;
    for (const sky::Cloud& c : sky->scene.clouds) {
      const QPoint centre(int(c.x * 1000), int(c.y * 600));
      left_out += !card->geometry().contains(centre) && !r.contains(centre);
    }
    if (!r.isEmpty()) sky->render(&kept, r.boundingRect().topLeft(), r);
  }
  for (size_t i = 0; i < start.size(); ++i)
    ASSERT_GT((sky->scene.clouds[i].x - start[i].x) * 1000, 1.5) << "cloud " << i << " moved on";
  EXPECT_GT(left_out, 10) << "still clouds were left out of frames";
  QImage whole(sky->size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  sky->refresh_pet();
  sky->render(&whole);
  EXPECT_EQ(differing_pixels(kept, whole, card->geometry()), 0);
}

// A widget laid over the sky (the companion, a card) has it repainted beneath itself far more
// often than the frames change it: there the kept picture is copied, and only what the frames
// changed, or everything once the sky cannot know what changed, is drawn anew.
TEST_F(SkyTest, RepaintsAskedFromAboveCopyTheKeptPicture) {
  const auto shot = [this](const QRegion& r) {
    QImage img(sky->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    sky->render(&img, r.boundingRect().topLeft(), r);
    return img.copy(r.boundingRect());
  };
  const auto area = [](const QRegion& r) {
    long n = 0;
    for (const QRect& q : r) n += long(q.width()) * q.height();
    return n;
  };
  sky->covers_moved();
  sky->step();
  shot(sky->rect());
  sky->step();
  const QRegion changed = sky->last_region & sky->rect();
  const QRegion still = QRegion(QRect(0, 0, 300, 140)) - changed;
  ASSERT_FALSE(still.isEmpty());
  long drawn = sky->pixels_drawn;
  const QImage copied = shot(still);
  EXPECT_EQ(sky->pixels_drawn, drawn) << "nothing changed there since it was drawn";
  shot(changed);
  EXPECT_EQ(sky->pixels_drawn, drawn + area(changed)) << "what the frame changed is drawn";
  sky->refresh_pet();
  drawn = sky->pixels_drawn;
  EXPECT_EQ(shot(still), copied) << "the copy is the drawing it stands for";
  EXPECT_EQ(sky->pixels_drawn, drawn + area(still));

  struct Case {
    const char* what;
    std::function<void()> unknown;
  };
  const Case cases[] = {{"timer stopped", [this] { sky->timer->stop(); }},
                        {"a card moved", [this] { card->move(card->pos() + QPoint(0, 30)); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    sky->covers_moved();
    sky->step();
    shot(sky->rect());
    c.unknown();
    drawn = sky->pixels_drawn;
    shot(still);
    EXPECT_EQ(sky->pixels_drawn, drawn + area(still));
  }
}

// The frames Qt has the sky paint into the window are copied there row by row, at the sky's place
// in it: the window shows the kept picture as the engine's own copy lays it.
TEST_F(SkyTest, FramesPaintedIntoTheWindowAreCopiedRowByRow) {
  button->hide();  // nothing drawn over the sky but the sky
  sky->setGeometry(30, 40, 970, 560);
  sky->scene.set_size(970, 560);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  sky->covers_moved();
  win->repaint();
  sky->press_at(QPointF(100, 300));  // a ball in flight: every frame has something to repaint
  const int painted = sky->frames_painted, copied = sky->frames_copied;
  for (int i = 0; i < 12; ++i) {
    sky->step();
    sky->repaint(sky->last_region);
  }
  EXPECT_EQ(sky->frames_copied - copied, sky->frames_painted - painted);
  EXPECT_GE(sky->frames_copied - copied, 12);
  const QImage window = win->screen()->grabWindow(win->winId()).toImage();
  // Not premultiplied: the sky cannot copy its rows into it, the engine converts them.
  QImage kept(sky->size(), QImage::Format_ARGB32);
  sky->render(&kept, QPoint(), QRegion(sky->rect()), QWidget::DrawWindowBackground);
  int differing = 0;
  for (int y = 0; y < kept.height(); ++y)
    for (int x = 0; x < kept.width(); ++x) differing += window.pixel(x + 30, y + 40) != kept.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(SkyTest, MinimisedOrInactiveWindowCostsNoStepNorPaint) {
  const auto settle = [] {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  };
  sky->covers_moved();
  sky->step();
  settle();
  int painted = sky->frames_painted;
  sky->step();
  for (int i = 0; i < 50 && sky->frames_painted == painted; ++i) QCoreApplication::processEvents();
  ASSERT_GT(sky->frames_painted, painted) << "a frame in front is painted";

  struct Case {
    const char* what;
    std::function<void()> away;
  };
  const Case cases[] = {{"inactive", [this] { active = false; }},
                        {"minimised", [this] { win->showMinimized(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    active = true;
    build();
    sky->covers_moved();
    sky->step();
    c.away();
    settle();
    painted = sky->frames_painted;
    const double t = sky->scene.t;
    for (int i = 0; i < 5; ++i) sky->step();
    settle();
    EXPECT_EQ(sky->scene.t, t);
    EXPECT_EQ(sky->frames_painted, painted);
  }
}

}  // namespace
}  // namespace korvane

#include "cloud_sky_test.moc"

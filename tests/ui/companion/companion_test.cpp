#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "../../support/event_loop.h"
#include "art/chibi/frames.h"
#include "companion_fixture.h"

namespace korvane::testing {
namespace {

using chibi::Companion;

TEST_F(CompanionTest, SizeAndDefaultPlaceOfBothKinds) {
  Companion* c = main_companion();
  EXPECT_EQ(c->size(), QSize(379, 300));
  EXPECT_EQ(c->pos(), QPoint(803, 430));
  EXPECT_TRUE(c->isVisible());
  EXPECT_FALSE(c->isWindow()) << "a child of her host";
  Companion* r = review_companion();
  EXPECT_EQ(r->size(), QSize(346, 240));
  // The figure stands 6 px from the bottom and from her outer side.
  EXPECT_EQ(r->shown().figure.left(), 6);
  EXPECT_EQ(c->shown().figure.right(), c->width() - 6);
  EXPECT_EQ(c->shown().figure.bottom(), c->height() - 6);
}

TEST_F(CompanionTest, SavedPlacesAreFractionsOfTheFreeTravelAndDamagedOnesAreIgnored) {
  host->resize(1000, 700);
  struct Case {
    Json saved;
    QPoint at;
  };
  const Case cases[] = {
      {Json::array({0.5, 1.0}), {310, 400}}, {Json::array({2.0, -1.0}), {621, 0}},  // brought back inside
      {Json::array({0.5}), {603, 330}},  // not two items: the corner
      {Json::array({"0.5", 1}), {603, 330}}, {Json("x"), {603, 330}},
  };
  for (const auto& c : cases) {
    st->config["chibi_pos"] = c.saved;
    Companion* k = main_companion();
    EXPECT_EQ(k->pos(), c.at) << c.saved.dump();
    delete k;
  }
  // A host narrower than her puts her at its left edge.
  st->config.erase("chibi_pos");
  host->resize(300, 700);
  EXPECT_EQ(main_companion()->x(), 0);
}

TEST_F(CompanionTest, DraggingNeedsMoreThanSixPixelsAndStoresTheFractions) {
  host->resize(1000, 700);
  Companion* c = main_companion();
  const QPoint start = c->pos();
  const QPoint at = centre(*c);
  // Screen positions stay put while she moves under the pointer.
  const QPoint g = c->mapToGlobal(at);
  mouse_global(*c, QEvent::MouseButtonPress, g);
  mouse_global(*c, QEvent::MouseMove, g + QPoint(4, 2));
  EXPECT_EQ(c->pos(), start);
  mouse_global(*c, QEvent::MouseButtonRelease, g + QPoint(4, 2));
  EXPECT_EQ(seam(*c)._silent, 1) << "a click";
  EXPECT_FALSE(st->config.contains("chibi_pos"));

  // A drag to the place of [0.5, 1.0]: 293 px left and far enough down for the clamp.
  mouse_global(*c, QEvent::MouseButtonPress, g);
  mouse_global(*c, QEvent::MouseMove, g + QPoint(-293, 200));
  EXPECT_EQ(c->pos(), QPoint(310, 400));
  // Back within six pixels of the press: she stays where the drag left her.
  mouse_global(*c, QEvent::MouseMove, g + QPoint(3, 3));
  EXPECT_EQ(c->pos(), QPoint(310, 400));
  mouse_global(*c, QEvent::MouseButtonRelease, g + QPoint(3, 3));
  EXPECT_EQ(st->config["chibi_pos"], Json::array({0.4992, 1.0}));
  EXPECT_EQ(seam(*c)._silent, 1) << "a drag is no click";
}

TEST_F(CompanionTest, OnlyALeftPressOnHerCounts) {
  Companion* c = main_companion();
  mouse(*c, QEvent::MouseButtonPress, centre(*c), Qt::RightButton);
  mouse(*c, QEvent::MouseButtonRelease, centre(*c), Qt::RightButton);
  mouse(*c, QEvent::MouseButtonPress, QPoint(5, 5));  // the empty room for the bubble
  mouse(*c, QEvent::MouseButtonRelease, QPoint(5, 5));
  EXPECT_EQ(seam(*c)._silent, 0);
  EXPECT_FALSE(seam(*c)._press);
}

TEST_F(CompanionTest, AClickOutsideHerFigureReachesTheWidgetUnderneath) {
  auto* button = new QPushButton(QStringLiteral("dessous"), host.get());
  button->setGeometry(810, 440, 120, 40);  // inside her rectangle, above her head
  button->show();
  Companion* c = main_companion();
  c->raise();
  ASSERT_TRUE(c->geometry().contains(button->geometry()));
  ASSERT_FALSE(seam(*c)._on_her(QPointF(button->geometry().center() - c->pos())));
  int clicked = 0;
  QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicked; });
  QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
  EXPECT_EQ(clicked, 1);
  // Her figure itself takes the click, and the bubble takes it while she speaks.
  EXPECT_EQ(host->childAt(c->pos() + centre(*c)), c);
  c->say(QStringLiteral("Coucou"));
  const QRectF bubble = c->shown().bubble;
  EXPECT_EQ(host->childAt(c->pos() + bubble.center().toPoint()), c);
  c->say(QString());
  tick(*c);
}

TEST_F(CompanionTest, SheFollowsHerHostAndStaysHiddenWhilePaused) {
  Companion* c = main_companion();
  host->hide();
  EXPECT_FALSE(c->isVisible()) << "at once";
  host->show();
  c->follow();
  EXPECT_TRUE(c->isVisible());
  c->paused = true;
  c->hide();
  host->resize(900, 700);
  c->follow();
  EXPECT_FALSE(c->isVisible());
  c->paused = false;
  c->follow();
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(c->pos(), QPoint(900 - 379 - 18, 700 - 300 - 70));
  // Built on a hidden host, she waits for it.
  QWidget hidden;
  hidden.resize(800, 600);
  Companion late(*st, &hidden);
  EXPECT_FALSE(late.isVisible());
}

TEST_F(CompanionTest, SayKeepsMarksWithTheirWordsAndPosesRunToTheirEnd) {
  Companion* c = main_companion();
  c->say(QStringLiteral("Ça va ? Oui ! Note : ok… fin?"), 8.0, QStringLiteral("coeur"));
  EXPECT_EQ(c->shown().line, QStringLiteral("Ça va\u00A0? Oui\u00A0! Note\u00A0: ok… fin?"));
  clock->advance(3);
  c->say(QStringLiteral("Autre"), 2.0);
  EXPECT_EQ(c->shown().pose, QStringLiteral("coeur"));
  clock->advance(2.5);
  tick(*c);
  EXPECT_TRUE(c->shown().line.isEmpty()) << "gone at the first step after its end";
  EXPECT_EQ(c->shown().pose, QStringLiteral("coeur"));
  clock->advance(3);
  tick(*c);
  EXPECT_EQ(c->shown().pose, QStringLiteral("salut"));
}

TEST_F(CompanionTest, PicksAvoidTheLastLines) {
  Companion* c = main_companion();
  std::set<QString> seen;
  for (int i = 0; i < 9; ++i) {
    queue->push_back(0.0);  // always the first fresh line
    seen.insert(c->pick(chibi::POKES));
  }
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(seam(*c)._recent.size(), 8u);
  const std::array<const char*, 2> two{"un", "deux"};
  QString prev = c->pick(two);
  for (int i = 0; i < 5; ++i) {
    const QString next = c->pick(two);
    EXPECT_NE(next, prev);
    prev = next;
  }
  const std::array<const char*, 1> one{"seul"};
  EXPECT_EQ(c->pick(one), QStringLiteral("seul"));
  EXPECT_EQ(c->pick(one), QStringLiteral("seul"));
}

TEST_F(CompanionTest, ThePagesCompanionAnswersEverySecondOrThirdClickAndTicklesOnABurst) {
  Companion* c = main_companion();
  click(*c);
  EXPECT_TRUE(c->shown().line.isEmpty());
  queue->assign({0.9, 0.0, 0.9, 0.0});  // no hop; next answer at 2; no cheer; first poke
  click(*c);
  EXPECT_EQ(c->shown().line, QStringLiteral("Hein\u00A0? 👀"));
  EXPECT_EQ(c->talk_at, 2);
  // Four clicks within four seconds answered: no tickle yet; the fifth is.
  click(*c);
  queue->assign({0.9, 0.0, 0.9, 0.0});
  click(*c);
  EXPECT_TRUE(std::find(chibi::TICKLED.begin(), chibi::TICKLED.end(), c->shown().line.toStdString()) ==
              chibi::TICKLED.end());
  click(*c);
  queue->assign({0.9, 0.0, 0.0});
  click(*c);
  EXPECT_EQ(c->shown().line, QStringLiteral("Hé\u00A0! Arrête, ça chatouille\u00A0! 😆"));
  EXPECT_EQ(c->shown().pose, QStringLiteral("coeur"));
  // Clicks older than four seconds no longer count.
  clock->advance(4.5);
  click(*c);
  EXPECT_EQ(seam(*c)._clicks.size(), 1u);
}

TEST_F(CompanionTest, TheReviewCompanionHushesOnTheFifthClick) {
  Companion* r = review_companion();
  for (int i = 0; i < 4; ++i) click(*r);
  EXPECT_TRUE(r->shown().line.isEmpty());
  queue->assign({0.9, 0.99, 0.0});  // no hop; next answer at 8; the first hushing line
  click(*r);
  EXPECT_EQ(r->shown().line, QStringLiteral("Moins de bavardage, on révise\u00A0! 📚"));
  EXPECT_EQ(r->talk_at, 8);
  EXPECT_EQ(r->shown().pose, QStringLiteral("salut"));
}

TEST_F(CompanionTest, HopsComeOnlyFromClicksAndBlinksFollowTheClock) {
  Companion* c = main_companion();
  EXPECT_EQ(seam(*c)._hop_t, -10);
  queue->assign({0.1});
  click(*c);
  EXPECT_EQ(seam(*c)._hop_t, clock->monotonic());
  // The first blink is due 2 to 5 s after her birth: with a draw of 0.5, at 3.5 s.
  EXPECT_DOUBLE_EQ(seam(*c)._next_blink, seam(*c)._t0 + 3.5);
  clock->advance(3.6);
  queue->assign({0.0, 0.1});  // 2.5 s to the next, then a double blink
  tick(*c);
  EXPECT_DOUBLE_EQ(seam(*c)._blink_until, clock->monotonic() + 0.14);
  EXPECT_DOUBLE_EQ(seam(*c)._next_blink, clock->monotonic() + 0.35);
}

TEST_F(CompanionTest, TheBubbleStaysInsideHerWindowOnHerInnerSide) {
  for (Companion* c : {main_companion(), review_companion()}) {
    c->say(QStringLiteral("Une ligne assez longue pour passer à la ligne dans la bulle, et encore un peu"));
    const QRectF r = c->shown().figure;
    const QRectF b = c->shown().bubble;
    EXPECT_GE(b.left(), 4);
    EXPECT_LE(b.right(), c->width() - 4 + 0.01);
    EXPECT_GE(b.top(), 4);
    EXPECT_LE(b.width(), Companion::BUBBLE_W);
    if (c->left)
      EXPECT_GT(b.right(), r.right() - 27);
    else
      EXPECT_LT(b.left(), r.left());
    // One paint draws the figure and the bubble.
    const QImage img = c->grab().toImage();
    EXPECT_GT(qAlpha(img.pixel(b.center().toPoint())), 200);
  }
}

// Everything she paints, the bubble's tail and shadow included, lies inside her mask: outside it
// the host's pixels would cut her drawing off.
TEST_F(CompanionTest, HerMaskHoldsAllSheDraws) {
  for (Companion* c : {main_companion(), review_companion()}) {
    c->say(QStringLiteral("Une ligne assez longue pour passer à la ligne dans la bulle, et encore un peu"));
    const QRegion mask = c->mask();
    c->clearMask();
    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    c->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    int outside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) > 0 && !mask.contains(QPoint(x, y))) ++outside;
    EXPECT_EQ(outside, 0) << (c->left ? "review" : "page");
    c->say(QStringLiteral("Coucou"));
  }
}

// Moves one animation step on.
void step(Companion& c, ManualClock& clock, int n = 1) {
  for (int i = 0; i < n; ++i) {
    clock.advance(0.05);
    tick(c);
  }
}

// Where the student reaches for a control or types in a field under her, she fades and lets the
// clicks through; over bare ground she stays; once the work is over she comes back.
TEST_F(CompanionTest, SheStepsAsideForTheWorkUnderHer) {
  // Held in her place, so that only the pointer and the keys move her out of the way.
  Companion::Options o;
  o.draw = draw();
  o.keep_clear = false;
  Companion* c = new Companion(*st, host.get(), std::move(o));
  const QPoint feet = c->pos() + centre(*c);
  auto* button = new QPushButton(QStringLiteral("Supprimer"), host.get());
  button->setGeometry(QRect(feet - QPoint(60, 20), QSize(120, 40)));
  button->show();
  auto* field = new QLineEdit(host.get());
  field->setGeometry(
      QRect(c->pos() + c->shown().figure.topLeft().toPoint() + QPoint(-30, 10), QSize(80, 26)));
  field->show();
  c->raise();
  QCursor::setPos(host->mapToGlobal(QPoint(5, 5)));
  const auto move_over = [&](QPoint at) { mouse(*c, QEvent::MouseMove, at - c->pos(), Qt::NoButton); };

  // Bare ground under her head: she stays.
  move_over(c->pos() + c->shown().figure.topRight().toPoint() + QPoint(-4, 2));
  step(*c, *clock, 5);
  EXPECT_EQ(c->opacity(), 1.0);
  EXPECT_EQ(host->childAt(feet), c);

  // The pointer on the button beneath her: she fades, and a click reaches the button.
  move_over(feet);
  QCursor::setPos(host->mapToGlobal(feet));
  step(*c, *clock, 5);
  EXPECT_EQ(c->opacity(), Companion::FADED);
  int clicked = 0;
  QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicked; });
  QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, feet);
  EXPECT_EQ(clicked, 1);
  // She stays out of the way while the pointer is there, and comes back once it has left.
  step(*c, *clock, 40);
  EXPECT_EQ(c->opacity(), Companion::FADED);
  QCursor::setPos(host->mapToGlobal(QPoint(5, 5)));
  step(*c, *clock, 40);
  EXPECT_EQ(c->opacity(), 1.0);
  EXPECT_EQ(host->childAt(feet), c);

  // Typing in the field she stands over.
  QTest::keyClick(field, Qt::Key_A);
  step(*c, *clock, 5);
  EXPECT_EQ(c->opacity(), Companion::FADED);
  step(*c, *clock, 40);
  EXPECT_EQ(c->opacity(), 1.0);
  // Typing elsewhere leaves her be.
  auto* far = new QLineEdit(host.get());
  far->setGeometry(20, 20, 80, 26);
  far->show();
  QTest::keyClick(far, Qt::Key_A);
  step(*c, *clock, 5);
  EXPECT_EQ(c->opacity(), 1.0);
}

// Gathers what its widgets are asked to paint.
class PaintRecorder : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// At rest a step repaints her only when her figure moved by a pixel or changed its frame, and then
// only where her figure floats; nothing at all while her window is in the background.
TEST_F(CompanionTest, AtRestSheRepaintsOnlyWhenHerFigureMovesAndStandsStillInTheBackground) {
  Companion* c = main_companion();
  c->say(QStringLiteral("Coucou"));
  PaintRecorder recorder;
  c->installEventFilter(&recorder);
  QRegion& painted = recorder.painted;
  QApplication::setActiveWindow(host.get());
  process_events(5);
  if (!host->isActiveWindow()) GTEST_SKIP() << "this platform makes no window active";
  const QRect figure = c->shown().figure.adjusted(-10, -24, 10, 6).toAlignedRect();
  // Two seconds of steps, with a blink among them: a step paints exactly when what she shows
  // changed since her last paint.
  seam(*c)._next_blink = clock->monotonic() + 1.0;
  int paints = 0, still = 0;
  for (int i = 0; i < 40; ++i) {
    const auto shown = c->painted();
    painted = QRegion();
    step(*c, *clock);
    process_events(5);
    const bool moved = shown != c->pose();
    EXPECT_EQ(!painted.isEmpty(), moved) << "step " << i;
    if (moved) {
      EXPECT_TRUE(QRegion(figure).contains(painted.boundingRect())) << "step " << i;
    }
    paints += moved ? 1 : 0;
    still += moved ? 0 : 1;
  }
  EXPECT_GT(paints, 4) << "she floats and sways";
  EXPECT_GT(still, 10) << "a step in which she moves by less than a pixel costs nothing";

  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  process_events(5);
  ASSERT_FALSE(host->isActiveWindow());
  painted = QRegion();
  step(*c, *clock, 3);
  process_events(5);
  EXPECT_TRUE(painted.isEmpty());
}

// A ground of stripes: any pixel of her left behind shows on it.
class Stripes : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int y = 0; y < height(); y += 6)
      p.fillRect(0, y, width(), 3, y % 12 ? QColor(30, 90, 160) : QColor(240, 200, 40));
  }
};

// The area of a region, in pixels.
long area(const QRegion& r) {
  long n = 0;
  for (const QRect& rect : r) n += long(rect.width()) * rect.height();
  return n;
}

// The page's companion standing over a ground of stripes, her window active; her figure's box.
struct OnStripes {
  Companion* c;
  QRect figure;
  Stripes* ground;
};
OnStripes on_stripes(Companion* c, QWidget& host) {
  const QRect figure = c->shown().figure.adjusted(-10, -24, 10, 6).toAlignedRect();
  auto* ground = new Stripes(&host);
  ground->setGeometry(QRect(c->pos() + figure.topLeft() - QPoint(20, 20), figure.size() + QSize(40, 40)));
  ground->show();
  c->raise();
  QApplication::setActiveWindow(&host);
  process_events(5);
  return {c, figure, ground};
}

// A step repaints only the pixels her figure and her shadow leave and take, well less than her
// box; the screen after it shows her as she now stands, drawn whole, even where something beneath
// her repainted part of her while she was already due to move.
TEST_F(CompanionTest, AStepRepaintsOnlyWhereSheWasAndGoesAndLeavesNoTrace) {
  const auto [c, figure, ground] = on_stripes(main_companion(), *host);
  if (!host->isActiveWindow()) GTEST_SKIP() << "this platform makes no window active";
  PaintRecorder recorder;
  c->installEventFilter(&recorder);
  const auto on_screen = [&] {
    return QGuiApplication::primaryScreen()
        ->grabWindow(host->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const auto fresh = [&] { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // Her upper half, as the ground repaints it: the head she sways most.
  const QRect part = QRect(c->pos() + figure.topLeft(), QSize(figure.width(), figure.height() / 2))
                         .translated(-ground->pos());
  seam(*c)._next_blink = clock->monotonic() + 1.0;
  long box = 0, repainted = 0;
  for (int i = 0; i < 60; ++i) {
    const auto shown = c->painted();
    recorder.painted = QRegion();
    const bool beneath = i % 3 == 1;
    if (beneath) {
      clock->advance(0.05);
      ground->update(part);
      process_events(5);
      tick(*c);
    } else {
      step(*c, *clock);
    }
    process_events(5);
    const QRegion painted = recorder.painted;
    const QImage screen = on_screen();
    EXPECT_EQ(fresh(), screen) << "step " << i << (beneath ? ", repainted from beneath" : "");
    if (!beneath && shown != c->painted()) {
      box += area(QRegion(figure));
      repainted += area(painted);
    }
  }
  ASSERT_GT(box, 0);
  EXPECT_LT(double(repainted) / box, 0.7) << repainted << " of " << box;
}

// Counts the paint passes of a window.
class PassCounter : public QObject {
 public:
  int passes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) ++passes;
    return false;
  }
};

// Over a ground that repaints fifteen times a second, as the animated sky does, she moves in its
// passes and asks for none of her own, showing in each pass her figure of that moment; once the
// ground stops, her steps repaint her again by themselves.
TEST_F(CompanionTest, OverAGroundRepaintingEachFrameSheMovesInItsPasses) {
  const auto [c, figure, ground] = on_stripes(main_companion(), *host);
  if (!host->isActiveWindow()) GTEST_SKIP() << "this platform makes no window active";
  PassCounter counter;
  host->installEventFilter(&counter);
  PaintRecorder recorder;
  c->installEventFilter(&recorder);
  seam(*c)._next_blink = clock->monotonic() + 1.0;
  // Her steps every 50 ms and the ground's frames every 66 ms, in the order of their times.
  const double start = clock->monotonic();
  double at = 0;
  int next_step = 1, next_frame = 1, own_passes = 0, her_paints = 0, frames = 0;
  const auto run = [&](double until, bool ground_runs) {
    while (at < until) {
      const double step_at = next_step * 0.05, frame_at = ground_runs ? next_frame * 0.066 : 1e9;
      const bool frame = frame_at < step_at;
      const double t = std::min(step_at, frame_at);
      clock->advance(start + t - clock->monotonic());
      at = t;
      const int before = counter.passes;
      recorder.painted = QRegion();
      if (frame) {
        ++next_frame;
        ++frames;
        ground->update();
      } else {
        ++next_step;
        tick(*c);
      }
      process_events(5);
      if (!frame && counter.passes > before) ++own_passes;
      if (!recorder.painted.isEmpty()) ++her_paints;
      if (frame) {
        EXPECT_EQ(c->painted(), c->pose()) << "frame at " << t;
      }
    }
  };
  run(0.5, true);  // the first frames tell her the ground repaints by itself
  own_passes = her_paints = frames = 0;
  run(3.5, true);
  EXPECT_EQ(own_passes, 0) << "every change of hers went into a frame of the ground";
  EXPECT_GT(her_paints, frames / 3) << "she floats and sways all the same";
  // The ground stops: within a step or two she repaints herself when she moves.
  run(4.0, false);
  own_passes = her_paints = 0;
  run(6.0, false);
  EXPECT_GT(own_passes, 4);
  EXPECT_EQ(own_passes, her_paints);
  EXPECT_EQ(c->painted(), c->pose());
}

// Her figure drawn from her kept pictures looks as her frame smoothly rocked about the middle of
// her base line and floated, with her shadow under her feet, drawn anew.
TEST_F(CompanionTest, HerKeptPicturesLookAsHerFrameRockedAndFloated) {
  for (Companion* c : {main_companion(), review_companion()}) {
    // Times at which her float and sway fall on whole pixels and quarter degrees, where the
    // rounding of her kept pictures changes nothing: rest, and her sway and float well aside.
    std::vector<double> times{0.0};
    for (double t = 0.3; t < 7 && times.size() < 3; t += 0.0005) {
      const double bob = 4 * std::sin(1.7 * t), tilt = 8 * std::sin(0.9 * t);
      if (std::abs(bob - std::round(bob)) < 0.01 && std::abs(tilt - std::round(tilt)) < 0.01 &&
          std::abs(tilt) >= 4 && std::abs(bob) >= 2) {
        times.push_back(t);
        t += 1.0;  // the next one well apart
      }
    }
    ASSERT_EQ(times.size(), 3u);
    for (double t : times) {
      seam(*c)._t0 = clock->monotonic() - t;
      seam(*c)._next_blink = clock->monotonic() + 100;
      QImage got(c->size(), QImage::Format_ARGB32_Premultiplied);
      got.fill(Qt::transparent);
      // Without her mask: a widget with one renders from the corner of what it holds.
      c->clearMask();
      c->render(&got, QPoint(), QRegion(), QWidget::DrawChildren);

      QImage want(c->size(), QImage::Format_ARGB32_Premultiplied);
      want.fill(Qt::transparent);
      {
        QPainter p(&want);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF r = c->shown().figure;
        const double bob = 4.0 * std::sin(1.7 * t);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(61, 36, 51, 34));
        p.drawEllipse(QPointF(r.center().x(), r.bottom() - 2),
                      r.width() * (0.62 - 0.03 * std::sin(1.7 * t)) / 2, 5);
        p.translate(r.center().x(), r.bottom());
        p.rotate(2.0 * std::sin(0.9 * t));
        p.translate(-r.center().x(), -r.bottom());
        p.drawPixmap(QPointF(r.left(), r.top() - 8 + bob), chibi::frame(QStringLiteral("salut"), c->h, 1.0));
      }
      // Both resample the same frame once; they may differ by a few levels along its edges, never
      // by a shifted or wrongly rocked figure.
      int worst = 0;
      long ink = 0, sum = 0;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
          const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
          ink += qAlpha(b) > 128;
          const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
          worst = std::max(worst, d);
          sum += d;
        }
      EXPECT_GT(ink, 1000) << "t " << t;
      EXPECT_LT(double(sum) / ink, 8.0) << (c->left ? "review" : "page") << ", t " << t;
      EXPECT_LE(worst, 64) << (c->left ? "review" : "page") << ", t " << t;
    }
  }
}

// When her bubble goes, its place is painted once more, without it, before her mask lets go of
// it: a mask that only shrinks leaves the last picture of the bubble on an X11 screen.
TEST_F(CompanionTest, HerBubbleLeavesNothingBehind) {
  Companion* c = main_companion();
  c->say(QStringLiteral("Coucou Docteur ! Tout est révisé, bravo !"), 1.0);
  process_events(5);
  const QRect bubble = c->shown().bubble.toAlignedRect();
  PaintRecorder recorder;
  c->installEventFilter(&recorder);
  for (int i = 0; i < 30 && !c->shown().line.isEmpty(); ++i) step(*c, *clock);
  process_events(5);
  EXPECT_TRUE(c->shown().line.isEmpty());
  EXPECT_TRUE((QRegion(bubble) - recorder.painted).isEmpty()) << "she paints the bubble's place without it";
  step(*c, *clock);
  EXPECT_FALSE(c->mask().intersects(bubble.adjusted(0, 0, 0, -30))) << "then lets it go";
}

}  // namespace
}  // namespace korvane::testing

/*
 * Checks the two widgets that show the user's character: the large animated view and the round
 * portrait. The tests emit the widgets' timer signals themselves, so poses and fades advance by a
 * known number of frames instead of by real time. Pictures are taken by rendering into transparent
 * images and are compared with a reference drawing or with each other. Paint counts and the decode
 * and kept-picture counters show when work is repeated. Both widgets hold on to the record they
 * have read until `set_record()` or `refresh()` is called.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "art/avatar/character.h"
#include "art/cat/cat.h"
#include "core/play/avatar.h"
#include "core/state/state.h"
#include "ui/kit/theme.h"
#include "ui/play/avatar_portrait.h"
#include "ui/play/avatar_view.h"

namespace korvane {
namespace {

// Emits `timeout` directly, so the connected slots have run before this returns, even when the
// timer is stopped.
void tick(QTimer* timer, int times = 1) {
  for (int i = 0; i < times; ++i) QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

QImage shot(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // With `DrawChildren` alone the window background is left out, so pixels the widget does not
  // paint stay transparent and the corner checks can rely on their alpha.
  w.render(&img, {}, {}, QWidget::DrawChildren);
  return img;
}

// Counts the paints a widget receives while the events posted so far are handled.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not suppress the paint.
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

const Json LONG{{"sexe", "f"}, {"style", "long"}, {"bloc", "bleu"}};
const Json BARBE{{"sexe", "h"}, {"style", "barbe"}, {"bloc", "vert"}};

TEST(AvatarView, DrawsTheCardAndTheCharacterInItsBox) {
  struct Case {
    int w, h;
  } cases[] = {{250, 300}, {180, 220}};
  for (const auto& c : cases) {
    AvatarView v(LONG, std::nullopt, c.w, c.h);
    v.timer->stop();
    ASSERT_EQ(v.size(), QSize(c.w, c.h));
    QImage expected(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor("#DCEBF7"));
      p.drawRoundedRect(QRectF(0, 0, c.w, c.h), 18, 18);
      // The figure's box is inset in the card: for 250 x 300 it starts at (14, 10) and measures
      // 222 x 284.
      avatar::draw_full(p, LONG, QRectF(14, 10, c.w - 28, c.h - 16), "salut");
    }
    // The view blends a copy scaled once: outlines may differ a little, the figure's place not.
    const QImage got = shot(v);
    const QRgb card = QColor("#DCEBF7").rgba();
    QRect drawn, wanted;
    double diff = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const QColor a(got.pixel(x, y)), b(expected.pixel(x, y));
        diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        // Grows a bounding box around the opaque pixels that differ from the card colour, which
        // gives the figure's extent. Antialiased pixels on the card's outer edge are not fully
        // opaque and stay out of it.
        if (qAlpha(got.pixel(x, y)) == 255 && got.pixel(x, y) != card) drawn |= QRect(x, y, 1, 1);
        if (qAlpha(expected.pixel(x, y)) == 255 && expected.pixel(x, y) != card) wanted |= QRect(x, y, 1, 1);
      }
    // The mean difference per pixel, summed over red, green and blue, absorbs the smoothing of the
    // scaled copy; the extents below catch a figure that has moved.
    EXPECT_LT(diff / (c.w * c.h), 8.0) << c.w << "x" << c.h;
    EXPECT_NEAR(drawn.left(), wanted.left(), 2) << c.w;
    EXPECT_NEAR(drawn.right(), wanted.right(), 2) << c.w;
    EXPECT_NEAR(drawn.top(), wanted.top(), 2) << c.w;
    EXPECT_NEAR(drawn.bottom(), wanted.bottom(), 2) << c.w;
    EXPECT_EQ(got.pixel(c.w / 2, 3), expected.pixel(c.w / 2, 3)) << "the card above the head";
    EXPECT_EQ(qAlpha(got.pixel(0, 0)), 0) << "the rounded corner";
  }
}

TEST(AvatarView, HoldsEachPoseThenFadesIntoTheNext) {
  AvatarView v(LONG);
  v.timer->stop();
  v.show();
  QCoreApplication::processEvents();
  PaintCounter counter;
  v.installEventFilter(&counter);
  std::vector<int> poses;
  std::vector<double> fades;
  for (int i = 1; i <= 3 * 74; ++i) {
    tick(v.timer);
    // Qt merges pending update requests, so events are handled after each tick; otherwise several
    // frames could count as one paint.
    QCoreApplication::processEvents();
    if (i % 74 == 0) poses.push_back(v.pose_index());
    // Fades are collected in the second cycle alone, ticks 75 to 148, which starts from a pose
    // change and not from the first showing.
    if (i > 74 && i <= 148 && v.fade() > 0) fades.push_back(v.fade());
  }
  EXPECT_EQ(poses, (std::vector<int>{1, 2, 0})) << "salut, cligne, coeur, salut";
  // Only around a change: nine fading frames, the change itself and the frame after it.
  EXPECT_EQ(counter.paints, 3 * 11);
  ASSERT_EQ(fades.size(), 9u);
  // The fade grows by 0.04 / 0.35 per tick, about 0.114, so the ninth value is 8 * 0.04 / 0.35,
  // about 0.914. The first is zero but for rounding, yet it passed the `> 0` filter.
  for (size_t i = 0; i < fades.size(); ++i) EXPECT_NEAR(fades[i], i * 0.04 / 0.35, 1e-9) << i;

  // A new record mid-fade starts again from its first pose at full opacity.
  tick(v.timer, 68);
  ASSERT_GT(v.fade(), 0);
  v.set_record(BARBE);
  EXPECT_EQ(v.pose_index(), 0);
  EXPECT_EQ(v.fade(), 0.0);
  // Tick 65 is where the fade starts at about zero and rounding decides its sign, so the test
  // looks at ticks 64 and 66 instead.
  tick(v.timer, 64);
  EXPECT_EQ(v.fade(), 0.0);
  tick(v.timer, 2);
  EXPECT_GT(v.fade(), 0.0);
}

TEST(AvatarView, KeepsItsOwnCopyOfTheRecordAndShowsTheCat) {
  Json av = LONG;
  AvatarView v(av, pet::look_of("roux", "chaton"));
  v.timer->stop();
  const QImage before = shot(v);
  av["style"] = "hijab";
  EXPECT_EQ(shot(v), before) << "the caller's record is not looked at";
  v.set_record(av);
  EXPECT_NE(shot(v), before);

  // The cat stands in the lower right corner, where the bare card shows without it.
  AvatarView bare(av);
  bare.timer->stop();
  const QImage with_cat = shot(v), without = shot(bare);
  int differ = 0;
  for (int y = 240; y < 300; ++y)
    for (int x = 190; x < 250; ++x) differ += with_cat.pixel(x, y) != without.pixel(x, y);
  // The corner compared holds 60 x 60 = 3600 pixels, of which more than 200 must differ.
  EXPECT_GT(differ, 200);

  // With a cat every tick repaints.
  v.show();
  QCoreApplication::processEvents();
  PaintCounter counter;
  v.installEventFilter(&counter);
  for (int i = 0; i < 10; ++i) {
    tick(v.timer);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(counter.paints, 10);
}

class AvatarPortraitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    st = std::make_unique<AppState>(o);
  }
  // Declared before `st`, so the state is destroyed first and its data directory is removed after
  // it.
  QTemporaryDir dir;
  std::unique_ptr<AppState> st;
  Theme theme{"clair"};
};

TEST_F(AvatarPortraitTest, StepsThroughThePosesWhileShown) {
  AvatarPortrait p(*st, theme, 122);
  EXPECT_EQ(p.size(), QSize(122, 122));
  EXPECT_EQ(p.toolTip(), QStringLiteral("Mon profil\u00a0: personnaliser mon avatar"));
  EXPECT_EQ(p.cursor().shape(), Qt::PointingHandCursor);
  auto* timer = p.findChild<QTimer*>();
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->interval(), 3000);
  EXPECT_TRUE(timer->isActive());

  tick(timer, 2);
  EXPECT_EQ(p.current_pose(), "salut") << "hidden: the pose stays";
  p.show();
  std::vector<std::string> shown{p.current_pose()};
  for (int i = 0; i < 3; ++i) {
    tick(timer);
    shown.push_back(p.current_pose());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"salut", "cligne", "coeur", "salut"}));

  // A new record keeps the counter.
  st->config["avatar"] = BARBE;
  p.refresh();
  // The two hidden ticks were not counted and the three shown ones were. The counter runs on past
  // the last pose instead of wrapping, so 3 stands for the first pose again.
  EXPECT_EQ(p.pose_counter(), 3);
}

TEST_F(AvatarPortraitTest, PaintsTheBustInsideTheRingAndRereadsTheRecord) {
  AvatarPortrait p(*st, theme, 122);
  const QImage img = shot(p);
  // The centre is at (61, 61), so (3, 3) lies about 82 pixels away, well beyond the radius of 61.
  EXPECT_EQ(qAlpha(img.pixel(3, 3)), 0) << "nothing outside the disc";
  const QColor ring = QColor(theme.role("accent"));
  const QColor top(img.pixel(61, 1));
  // The ring's outermost pixels are antialiased, hence a tolerance over the three channels
  // together instead of equality.
  EXPECT_LE(std::abs(top.red() - ring.red()) + std::abs(top.green() - ring.green()) +
                std::abs(top.blue() - ring.blue()),
            24)
      << "the ring";
  EXPECT_EQ(QColor(img.pixel(61, 5)), QColor(theme.tint(theme.role("accent"), 0.18)))
      << "the disc above the head";

  // The home page's refresh after a save shows the new look.
  st->config["avatar"] = BARBE;
  EXPECT_EQ(shot(p), img) << "nothing is read until refresh";
  p.refresh();
  AvatarPortrait fresh(*st, theme, 122);
  EXPECT_EQ(shot(p), shot(fresh));
  EXPECT_NE(shot(p), img);
}

TEST_F(AvatarPortraitTest, KeepsEachPoseAsItsOwnSmallPictureAndNotTheCharactersWholeOnes) {
  // A look no other window of these tests draws: its whole pictures are kept by nobody yet.
  const Json look{{"sexe", "h"}, {"style", "lunettes"}, {"bloc", "violet"}};
  st->config["avatar"] = look;
  AvatarPortrait p(*st, theme, 122);
  p.show();
  auto* timer = p.findChild<QTimer*>();
  // Taken before the first picture, so anything the portrait adds to the shared store shows up as
  // a difference.
  const int kept = avatar::kept_pictures();
  std::vector<QImage> first_round;
  // The tick sits in the loop's increment, so picture `i` shows pose `i`, and three rounds bring
  // the portrait back to the first pose for the next loop.
  for (int i = 0; i < 3; ++i, tick(timer)) first_round.push_back(shot(p));
  EXPECT_EQ(avatar::kept_pictures(), kept) << "a 400 x 520 picture per pose for a disc of 122 pixels";
  const int decoded = avatar::decodes();
  for (int i = 0; i < 3; ++i, tick(timer)) EXPECT_EQ(shot(p), first_round[i]) << p.current_pose();
  EXPECT_EQ(avatar::decodes(), decoded) << "each pose is drawn once";
  // The home page refreshes after each review and dialog: the same look keeps its poses drawn.
  p.refresh();
  for (int i = 0; i < 3; ++i, tick(timer)) EXPECT_EQ(shot(p), first_round[i]) << p.current_pose();
  EXPECT_EQ(avatar::decodes(), decoded) << "a refresh with the same look draws nothing again";

  // The same bust as the one drawn from the kept picture.
  QImage expected(122, 122, QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  {
    QPainter q(&expected);
    q.setRenderHint(QPainter::Antialiasing);
    const QString accent = theme.role("accent");
    // This direct drawing comes after the counter checks because it goes through the whole kept
    // picture and could change the counts.
    avatar::draw_portrait(q, avatar::data(st->config), QRectF(1, 1, 120, 120),
                          QColor(theme.tint(accent, 0.18)), "salut");
    // A pen 2 wide on a circle inset by 1 reaches exactly to the edge of the 122-pixel square.
    q.setPen(QPen(QColor(accent), 2));
    q.drawEllipse(QRectF(1, 1, 120, 120));
  }
  EXPECT_EQ(first_round[0], expected);
}

TEST_F(AvatarPortraitTest, OnlyALeftReleaseClicks) {
  AvatarPortrait p(*st, theme);
  EXPECT_EQ(p.size(), QSize(64, 64));
  int clicks = 0;
  QObject::connect(&p, &AvatarPortrait::clicked, &p, [&] { ++clicks; });
  QTest::mouseRelease(&p, Qt::RightButton);
  QTest::mouseRelease(&p, Qt::MiddleButton);
  EXPECT_EQ(clicks, 0);
  QTest::mousePress(&p, Qt::LeftButton);
  // The point (300, 300) is far outside the 64 x 64 widget; the release is still delivered to it
  // and must count as a click.
  QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(clicks, 1) << "even when the pointer left the portrait";
}

}  // namespace
}  // namespace korvane

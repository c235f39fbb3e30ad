/*
 * Places a CornerBar on pages of known size and compares its geometry, button order, host calls
 * and time text with worked values. Geometry is read after process_events(), since the bar moves
 * in a later turn of the event loop, or after a direct call of place(). The last test covers the
 * clock font helpers, which need neither a bar nor a host.
 */
#include "ui/tools/corner_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include "tools_fixture.h"
#include "ui/tools/clock_font.h"

namespace korvane::testing {
namespace {

using CornerBarTest = ToolsTest;

TEST_F(CornerBarTest, SitsInItsCornerAfterEachResize) {
  struct Case {
    std::array<int, 3> margin;
  } cases[] = {{{14, 16, 26}}, {{14, 30, 34}}, {{14, 12, 24}}};
  for (const Case& c : cases) {
    QWidget page;
    page.resize(1000, 600);
    auto* bar = new CornerBar(host, &page, nullptr, false, 28, c.margin);
    page.show();
    process_events();
    // right() is x + width - 1, hence the final 1: with a right margin of 26, the bar's last pixel
    // column is 973.
    EXPECT_EQ(bar->geometry().right(), 1000 - c.margin[2] - 1);
    EXPECT_EQ(bar->y(), c.margin[1]);
    page.resize(700, 500);
    process_events();
    EXPECT_EQ(bar->x(), 700 - bar->width() - c.margin[2]) << "back in its corner in the next turn";
  }
}

TEST_F(CornerBarTest, BesideAVisibleAnchorElseInTheCorner) {
  QWidget page;
  page.resize(1000, 600);
  auto* anchor = new QWidget(&page);
  anchor->setGeometry(800, 100, 50, 41);
  auto* bar = new CornerBar(host, &page, anchor, false, 28, {14, 16, 26});
  page.show();
  process_events();
  // The first margin is the gap to the anchor, so the bar ends at 786; half the height difference
  // then centres it on the 41-pixel anchor.
  EXPECT_EQ(bar->x() + bar->width(), 800 - 14);
  EXPECT_EQ(bar->y(), 100 + (41 - bar->height()) / 2);
  anchor->hide();
  bar->place();
  EXPECT_EQ(bar->x(), 1000 - bar->width() - 26);
}

TEST_F(CornerBarTest, ButtonsInOrderTimeAndNoFocus) {
  QWidget page;
  page.resize(1000, 600);
  auto* field = new QLineEdit(&page);
  auto* bar = new CornerBar(host, &page, nullptr, true);
  auto* music = new QPushButton(QStringLiteral("♪"));
  bar->add_before_time(music);
  page.show();
  process_events();
  auto* row = static_cast<QHBoxLayout*>(bar->layout());
  ASSERT_EQ(row->count(), 5);
  EXPECT_EQ(row->itemAt(0)->widget(), bar->home_btn);
  EXPECT_EQ(row->itemAt(2)->widget(), bar->fs_btn);
  EXPECT_EQ(row->itemAt(3)->widget(), music);
  EXPECT_EQ(row->itemAt(4)->widget(), bar->time);
  EXPECT_EQ(bar->time->text(), "09:05");
  EXPECT_EQ(bar->time->font().pixelSize(), 28);

  main_win->show();
  main_win->activateWindow();
  field->setFocus();
  for (QPushButton* b : bar->findChildren<QPushButton*>()) {
    // The music button is the test's own, with Qt's default focus policy, so the check passes over
    // it.
    if (b == music) continue;
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // `register_fs` comes first because building the bar already makes that call, before the clicks.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"register_fs", "home", "tour", "fullscreen"}));
  QTest::mouseClick(bar->time, Qt::RightButton);
  EXPECT_EQ(host->calls.size(), 4u) << "only the left button opens the stopwatch";
  // A press without its release is enough to open the stopwatch.
  QTest::mousePress(bar->time, Qt::LeftButton);
  EXPECT_EQ(host->calls.back(), "chrono");

  clock->advance(60);  // the minute changes
  bar->refresh();
  EXPECT_EQ(bar->time->text(), QStringLiteral("09:06"));
}

TEST(ClockFont, SizesWeightsAndFit) {
  struct Case {
    double px;
    int pixel;
  } cases[] = {{5, 8}, {27.9, 27}, {28, 28}};
  // 27.9 is cut to 27 rather than rounded, and 5 is raised to the floor of 8.
  for (const Case& c : cases) {
    QFont f = clock_font(c.px);
    EXPECT_EQ(f.pixelSize(), c.pixel);
    EXPECT_EQ(f.weight(), QFont::Light);
  }
  EXPECT_EQ(clock_font(20, QFont::Bold).weight(), QFont::Bold);
  EXPECT_EQ(clock_font(20).family(), clock_font(40).family());

  for (auto [w, h] : {std::pair{200.0, 60.0}, {90.0, 120.0}, {600.0, 300.0}}) {
    const QString s = QStringLiteral("88:88");
    int px = fit_clock_px(s, w, h);
    auto fits = [&](int p) {
      QFontMetrics fm(clock_font(p));
      return fm.horizontalAdvance(s) <= w && fm.tightBoundingRect(s).height() <= h;
    };
    // Fitting at px and failing at px + 1 pins the result to the edge of what the box can hold.
    EXPECT_TRUE(fits(px)) << w << "x" << h;
    EXPECT_FALSE(fits(px + 1)) << w << "x" << h;
  }
  EXPECT_EQ(fit_clock_px(QStringLiteral("88:88"), 3, 3), 8) << "nothing fits: the floor";
}

}  // namespace
}  // namespace korvane::testing

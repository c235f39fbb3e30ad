#include <gtest/gtest.h>

#include <QEnterEvent>

#include "core/dashboard/constants.h"
#include "frame_fake_page.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/grips.h"

namespace korvane::testing {
namespace {

using std::optional;
constexpr auto PRESS = QEvent::MouseButtonPress;
constexpr auto MOVE = QEvent::MouseMove;
constexpr auto RELEASE = QEvent::MouseButtonRelease;
constexpr auto DOUBLE = QEvent::MouseButtonDblClick;

QColor at(const QImage& img, int x, int y) {
  return img.pixelColor(x, y);
}

void expect_near(const QColor& got, const QString& rgb, int alpha) {
  const QColor want(rgb);
  EXPECT_NEAR(got.red(), want.red(), 2);
  EXPECT_NEAR(got.green(), want.green(), 2);
  EXPECT_NEAR(got.blue(), want.blue(), 2);
  EXPECT_NEAR(got.alpha(), alpha, 2);
}

// ---- both bars

TEST(FrameGrips, PlacedOnTheParentsBottomEdgeAboveItsChildren) {
  FakePage page;
  QWidget card;
  card.resize(401, 300);
  TableGrip grip(page, &card);
  QWidget later(&card);  // a child made after the grip would cover it
  grip.place();
  EXPECT_EQ(grip.geometry(), QRect(165, 287, 70, 12));
  EXPECT_EQ(card.children().last(), &grip);
  EXPECT_EQ(grip.cursor().shape(), Qt::SizeVerCursor);
  EXPECT_EQ(grip.toolTip(), "Tirer pour voir plus ou moins de fiches");
}

TEST(FrameGrips, FaintWhenIdleStrongWhenHoveredOrDragged) {
  FakePage page;
  QWidget card;
  TableGrip grip(page, &card);
  const QString muted = page.th.role("fg_muted");
  const QString accent = page.th.role("accent");

  QImage img = painted(grip);
  expect_near(at(img, 35, 6), muted, 110);
  EXPECT_EQ(at(img, 5, 6).alpha(), 0);   // left of the 46 px bar
  EXPECT_EQ(at(img, 35, 1).alpha(), 0);  // above it

  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QCoreApplication::sendEvent(&grip, &enter);
  expect_near(at(painted(grip), 35, 6), accent, 230);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&grip, &leave);
  expect_near(at(painted(grip), 35, 6), muted, 110);

  mouse(&grip, PRESS, 100);  // a drag without hover is strong too
  expect_near(at(painted(grip), 35, 6), accent, 230);

  // The colours follow a theme change at the next paint.
  page.th.set(*DARK_THEMES().begin());
  mouse(&grip, RELEASE, 100);
  expect_near(at(painted(grip), 35, 6), page.th.role("fg_muted"), 110);
}

// ---- under the card table

TEST(FrameTableGrip, ClickWithoutMovementChangesNothing) {
  FakePage page;
  QWidget card;
  TableGrip grip(page, &card);
  mouse(&grip, PRESS, 100);
  mouse(&grip, RELEASE, 100);
  EXPECT_TRUE(page.applied.empty());
  EXPECT_EQ(page.saves, 0);
  EXPECT_FALSE(page.cfg.contains("table_rows"));
}

TEST(FrameTableGrip, DragAppliesEachNewCountOnceAndStoresTheLastOnRelease) {
  FakePage page;  // rows 50 px high, 6 rows shown
  QWidget card;
  TableGrip grip(page, &card);
  mouse(&grip, PRESS, 100);
  for (double y : {110.0, 120.0, 175.0, 225.0}) mouse(&grip, MOVE, y);  // 0.2, 0.4, 1.5, 2.5 rows
  EXPECT_EQ(page.applied, (std::vector<optional<int>>{6, 8}));
  EXPECT_EQ(page.saves, 0) << "nothing is written during the drag";
  EXPECT_FALSE(page.cfg.contains("table_rows"));
  mouse(&grip, MOVE, 75);  // -0.5 row from the press
  mouse(&grip, MOVE, 25);  // -1.5 rows
  mouse(&grip, RELEASE, 25);
  EXPECT_EQ(page.applied, (std::vector<optional<int>>{6, 8, 6, 4}));
  EXPECT_EQ(page.cfg["table_rows"], 4);
  EXPECT_EQ(page.saves, 1);
  mouse(&grip, MOVE, 500);  // the drag is over
  EXPECT_EQ(page.applied.size(), 4u);
}

TEST(FrameTableGrip, DragBackToTheStartStillStores) {
  FakePage page;
  page.cfg["table_rows"] = 7;
  QWidget card;
  TableGrip grip(page, &card);
  mouse(&grip, PRESS, 100);
  mouse(&grip, MOVE, 200);
  mouse(&grip, MOVE, 100);
  mouse(&grip, RELEASE, 100, Qt::RightButton);  // any button's release ends the drag
  EXPECT_EQ(page.applied, (std::vector<optional<int>>{9, 7}));
  EXPECT_EQ(page.cfg["table_rows"], 7);
  EXPECT_EQ(page.saves, 1);
}

TEST(FrameTableGrip, LimitsAndButtons) {
  FakePage page;
  page.max_rows = 2;  // fewer than 3 fit: 3 is asked for and stored
  QWidget card;
  TableGrip grip(page, &card);
  mouse(&grip, PRESS, 100, Qt::RightButton);
  mouse(&grip, MOVE, 400);
  mouse(&grip, RELEASE, 400, Qt::RightButton);
  EXPECT_TRUE(page.applied.empty()) << "only the left button drags";

  mouse(&grip, PRESS, 100);
  mouse(&grip, MOVE, 5000);
  mouse(&grip, RELEASE, 5000);
  EXPECT_EQ(page.applied, (std::vector<optional<int>>{3}));
  EXPECT_EQ(page.cfg["table_rows"], 3);

  // A double click is one more press, starting a new drag from the stored count.
  page.max_rows = 20;
  mouse(&grip, DOUBLE, 300);
  mouse(&grip, MOVE, 350);
  mouse(&grip, RELEASE, 350);
  EXPECT_EQ(page.applied.back(), 4);
  EXPECT_EQ(page.cfg["table_rows"], 4);
  EXPECT_EQ(page.saves, 2);
}

// ---- under the "Nouvelle fiche" panel

struct FrameFormGrip : ::testing::Test {
  FakePage page;
  QWidget window;
  Drawer* drawer = nullptr;
  FormGrip* grip = nullptr;

  void open(int panel_h) {
    window.resize(1000, 900);
    drawer = new Drawer(new PanelStub, FORM_WIDTH, panel_h);
    drawer->setParent(&window);
    drawer->setMaximumWidth(FORM_WIDTH);
    drawer->show();
    window.show();
    grip = new FormGrip(page, drawer);
    drawer->grip = grip;
    drawer->setGeometry(0, 0, FORM_WIDTH, 700);
  }
};

TEST_F(FrameFormGrip, DragSetsTheDrawersHeightAndStoresItOnRelease) {
  open(0);
  EXPECT_EQ(grip->parentWidget(), drawer->panel);
  EXPECT_EQ(grip->geometry(), QRect(155, 700 - 13, 70, 12));  // placed by the drawer's fitting
  mouse(grip, PRESS, 1000);                                   // the panel is 700 px high at the press
  struct Step {
    double y;
    int panel_h;
  };
  const Step steps[] = {
      {700, 400}, {995, 0},  // within 6 px of the drawer's bottom: full height
      {993, 693},            // just above
      {500, 260},            // 200 px: raised to FORM_H_MIN
      {301, 260},            // 1 px
      {300, 0},              // 0 px: full height
      {100, 0},              // above the panel's top: full height
      {650, 350},
  };
  for (const auto& s : steps) {
    mouse(grip, MOVE, s.y);
    EXPECT_EQ(drawer->panel_h, s.panel_h) << s.y;
  }
  EXPECT_EQ(drawer->panel->height(), 350);
  EXPECT_EQ(grip->geometry().top(), 350 - 13) << "the grip follows the panel's bottom";
  EXPECT_EQ(page.saves, 0);
  EXPECT_FALSE(page.cfg.contains("form_height"));
  mouse(grip, RELEASE, 650);
  EXPECT_EQ(page.cfg["form_height"], 350);
  EXPECT_EQ(page.saves, 1);
  EXPECT_TRUE(page.dragged_to.empty());
  EXPECT_EQ(page.table_saves, 0);
}

TEST_F(FrameFormGrip, EveryPressSavesAndDoubleClickGivesTheFullHeight) {
  open(400);
  mouse(grip, PRESS, 300);
  mouse(grip, RELEASE, 300);
  EXPECT_EQ(page.cfg["form_height"], 400) << "a click writes the unchanged value";
  EXPECT_EQ(page.saves, 1);

  mouse(grip, DOUBLE, 300, Qt::RightButton);
  EXPECT_EQ(drawer->panel_h, 0);
  EXPECT_EQ(page.cfg["form_height"], 0);
  EXPECT_EQ(page.saves, 2);
  mouse(grip, RELEASE, 300, Qt::RightButton);  // no drag: nothing more
  EXPECT_EQ(page.saves, 2);

  mouse(grip, PRESS, 300, Qt::RightButton);  // only the left button drags
  mouse(grip, MOVE, 100);
  EXPECT_EQ(drawer->panel_h, 0);
  mouse(grip, RELEASE, 100, Qt::RightButton);
  EXPECT_EQ(page.saves, 2);
}

TEST_F(FrameFormGrip, LinkedModeDrivesTheTablesRows) {
  open(400);
  page.synced = true;
  mouse(grip, PRESS, 500);  // the panel is 400 px high
  mouse(grip, MOVE, 420);
  mouse(grip, MOVE, 420);  // repeated heights are the page's to filter
  mouse(grip, RELEASE, 420);
  EXPECT_EQ(page.dragged_to, (std::vector<int>{320, 320}));
  EXPECT_EQ(page.table_saves, 1);
  mouse(grip, DOUBLE, 420);
  EXPECT_EQ(page.dragged_to.back(), 1000000);
  EXPECT_EQ(page.table_saves, 2);
  EXPECT_EQ(drawer->panel_h, 400) << "the panel's height is the page's in this mode";
  EXPECT_EQ(page.saves, 0);
  EXPECT_FALSE(page.cfg.contains("form_height"));
}

}  // namespace
}  // namespace korvane::testing

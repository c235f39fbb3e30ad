/*
 * Checks how a drawer sizes the panel inside it. The asked height, panel_h, is kept apart from the
 * height on screen: 0 means the full height of the drawer, and other values are fitted to the room
 * there is. Closed drawers are built directly from stored settings, while the fixture opens one in
 * a shown window and the tests then resize it or call set_panel_height.
 */
#include <gtest/gtest.h>

#include "core/dashboard/constants.h"
#include "frame_fake_page.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/grips.h"

namespace korvane::testing {
namespace {

// A drawer of FORM_WIDTH standing open in a shown window, so that its resizes reach it at once.
struct FrameDrawnDrawer : ::testing::Test {
  // Owns the drawers given to it as children, so a test may call open twice without deleting
  // anything.
  QWidget window;
  Drawer* drawer = nullptr;

  void open(const Json& config, int height = 700, int width = FORM_WIDTH) {
    window.resize(1200, 1000);
    drawer = new Drawer(new PanelStub, FORM_WIDTH, settings::FORM_HEIGHT.read(config));
    drawer->setParent(&window);
    // A new drawer has a maximum width of 0 and could not be seen until this is raised. A value
    // below FORM_WIDTH stands for a drawer halfway through its slide.
    drawer->setMaximumWidth(width);
    drawer->show();
    window.show();
    drawer->setGeometry(0, 0, width, height);
  }
  QSize panel() const { return drawer->panel->size(); }
};

TEST(FrameDrawer, StartsClosedWithTheStoredHeight) {
  struct Case {
    Json stored;
    int panel_h;
  };
  // Missing, empty and negative values fall back to 0. A whole number is accepted as text too, but
  // "12.5" as text gives 0 whereas the number 12.9 is cut to 12.
  const Case cases[] = {{Json::object(), 0},           {{{"form_height", ""}}, 0},
                        {{{"form_height", -20}}, 0},   {{{"form_height", "12.5"}}, 0},
                        {{{"form_height", 350}}, 350}, {{{"form_height", "350"}}, 350},
                        {{{"form_height", 12.9}}, 12}};
  for (const auto& c : cases) {
    // The drawer becomes the panel's parent and deletes it.
    auto* panel = new PanelStub;
    Drawer drawer(panel, FORM_WIDTH, settings::FORM_HEIGHT.read(c.stored));
    EXPECT_EQ(drawer.panel_h, c.panel_h) << c.stored.dump();
    EXPECT_TRUE(drawer.isHidden());
    EXPECT_EQ(drawer.maximumWidth(), 0);
    EXPECT_EQ(drawer.minimumWidth(), 0);
    EXPECT_EQ(panel->parentWidget(), &drawer);
    EXPECT_EQ(drawer.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(drawer.sizeHint(), QSize(380, 640)) << "whatever its maximum width";
  }
  // The constructor refuses a negative height itself, without help from the settings.
  Drawer negative(new PanelStub, FORM_WIDTH, -5);
  EXPECT_EQ(negative.panel_h, 0);
}

TEST_F(FrameDrawnDrawer, FullHeightFollowsTheDrawer) {
  open(Json::object());
  EXPECT_EQ(drawer->panel->geometry(), QRect(0, 0, 380, 700));
  drawer->resize(FORM_WIDTH, 800);
  EXPECT_EQ(panel(), QSize(380, 800));
}

TEST_F(FrameDrawnDrawer, AskedHeightsClampedOrExact) {
  open(Json::object());
  // By default the height is raised to at least 260; with false the asked value is kept, and 120
  // is the lowest shown.
  drawer->set_panel_height(200);
  EXPECT_EQ(drawer->panel_h, 260);
  EXPECT_EQ(panel(), QSize(380, 260));
  drawer->set_panel_height(200, false);
  EXPECT_EQ(drawer->panel_h, 200);
  EXPECT_EQ(panel(), QSize(380, 200));
  drawer->set_panel_height(50, false);
  EXPECT_EQ(drawer->panel_h, 50);
  EXPECT_EQ(panel(), QSize(380, 120)) << "never lower than 120 px on screen";
  drawer->set_panel_height(5000);
  EXPECT_EQ(drawer->panel_h, 700) << "the drawer's height, not the full height";
  // 700 is now a fixed height, so a taller drawer no longer stretches the panel, until a negative
  // value resets it to 0, the full height.
  drawer->resize(FORM_WIDTH, 800);
  EXPECT_EQ(panel(), QSize(380, 700));
  drawer->set_panel_height(-3);
  EXPECT_EQ(drawer->panel_h, 0);
  EXPECT_EQ(panel(), QSize(380, 800));
}

TEST_F(FrameDrawnDrawer, LowDrawers) {
  open(Json::object(), 200);
  drawer->set_panel_height(300);
  // In a drawer 200 px high the minimum of 260 still wins for the asked height, while the screen
  // shows the 200 there is.
  EXPECT_EQ(drawer->panel_h, 260);
  EXPECT_EQ(panel(), QSize(380, 200));
  drawer->set_panel_height(300, false);  // exact, within the drawer
  EXPECT_EQ(drawer->panel_h, 200);
  open({{"form_height", 300}}, 100);
  // The drawer's own height also beats the 120 px minimum.
  EXPECT_EQ(panel(), QSize(380, 100));
}

TEST_F(FrameDrawnDrawer, UnchangedHeightDoesNothing) {
  FakePage page;
  open({{"form_height", 400}});
  auto* grip = new FormGrip(page, drawer);
  drawer->grip = grip;
  // Panel and grip are put in wrong places on purpose: asking for the 400 already set must leave
  // them there.
  drawer->panel->setGeometry(0, 0, 380, 333);  // what a refit would undo
  grip->move(0, 0);
  drawer->set_panel_height(400);
  EXPECT_EQ(drawer->panel->height(), 333);
  EXPECT_EQ(grip->pos(), QPoint(0, 0));
  drawer->set_panel_height(450);
  EXPECT_EQ(drawer->panel->geometry(), QRect(0, 0, 380, 450));
  // A new height moves the grip too: centred at (380 - 70) / 2 = 155, with its top 13 px above the
  // panel's bottom edge.
  EXPECT_EQ(grip->geometry(), QRect(155, 450 - 13, 70, 12));
}

TEST_F(FrameDrawnDrawer, SlidingCutsThePanelWithoutNarrowingIt) {
  open(Json::object(), 700, 150);
  EXPECT_EQ(drawer->width(), 150);
  // The panel keeps its full 380 px, and the drawer's edge hides the rest, so its contents are not
  // laid out again during the slide.
  EXPECT_EQ(panel(), QSize(380, 700));
  EXPECT_EQ(drawer->panel->visibleRegion().boundingRect(), QRect(0, 0, 150, 700));
  EXPECT_EQ(drawer->sizeHint().width(), 380);
}

}  // namespace
}  // namespace korvane::testing

#include "core/dashboard/constants.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/config/settings.h"

namespace korvane::dashboard {
namespace {

struct Stored {
  const char* what;
  Json config;
  int expected;
};

TEST(DashboardSettings, TableRowsReadLeniently) {
  const Stored cases[] = {
      {"absent", Json::object(), 6},
      {"null", {{"table_rows", nullptr}}, 6},
      {"no whole number", {{"table_rows", "beaucoup"}}, 6},
      {"decimal text", {{"table_rows", "7.5"}}, 6},
      {"list", {{"table_rows", Json::array({9})}}, 6},
      {"one", {{"table_rows", 1}}, 3},
      {"two", {{"table_rows", 2}}, 3},
      {"negative", {{"table_rows", -8}}, 3},
      {"float cut", {{"table_rows", 7.9}}, 7},
      {"whole text", {{"table_rows", " 12 "}}, 12},
      {"huge", {{"table_rows", 1e30}}, INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::TABLE_ROWS.read(c.config), c.expected) << c.what;
}

TEST(DashboardSettings, FormHeightReadLeniently) {
  const Stored cases[] = {
      {"absent", Json::object(), 0},
      {"empty text", {{"form_height", ""}}, 0},
      {"null", {{"form_height", nullptr}}, 0},
      {"negative", {{"form_height", -40}}, 0},
      {"decimal text", {{"form_height", "12.5"}}, 0},
      {"other text", {{"form_height", "haut"}}, 0},
      {"number", {{"form_height", 350}}, 350},
      {"whole text", {{"form_height", "350"}}, 350},
      {"float cut", {{"form_height", 12.9}}, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::FORM_HEIGHT.read(c.config), c.expected) << c.what;
}

TEST(DashboardSettings, LayoutKeysDefaults) {
  const Json none = Json::object();
  EXPECT_FALSE(settings::SIDEBAR_PINNED.read(none));
  EXPECT_FALSE(settings::TABLE_HIDDEN.read(none));
  EXPECT_FALSE(settings::TABLE_EXPANDED.read(none));
  EXPECT_FALSE(settings::FORM_SYNC.read(none));
  EXPECT_EQ(settings::SIDEBAR_SECTIONS_HIDDEN.read(none), Json::array());
  EXPECT_EQ(settings::SAVE_SHORTCUT.read(none), "<Control-Return>");
  // Course folders: an empty or foreign value is no folders at all.
  for (const Json& v : {Json(nullptr), Json(""), Json::array(), Json(3)})
    EXPECT_EQ(settings::MODULE_FOLDERS.read({{"module_folders", v}}), Json::object()) << v.dump();
  const Json folders = {{"Cardio", {{"Cours 1", Json::array()}}}};
  EXPECT_EQ(settings::MODULE_FOLDERS.read({{"module_folders", folders}}), folders);
}

TEST(DashboardLayout, WidthThresholds) {
  EXPECT_FALSE(is_narrow(1530));
  EXPECT_TRUE(is_narrow(1529));
  // The page width is tested first: a title that fits still takes two rows below 1450.
  EXPECT_FALSE(header_one_row(1449, 2000, 300, 10, 500));
  EXPECT_TRUE(header_one_row(1450, 810, 300, 10, 500));
  EXPECT_FALSE(header_one_row(1450, 809, 300, 10, 500));
  EXPECT_EQ(sidebar_slot_width(true), 300);
  EXPECT_EQ(sidebar_slot_width(false), 16);
}

TEST(DashboardLayout, DraggedRowsRoundHalfToEvenThenLimit) {
  struct Case {
    double dy;
    int rows_at_press, max_rows, expected;
  };
  // Rows 50 px high.
  const Case cases[] = {
      {75, 6, 20, 8},     // 1.5 rows: +2
      {125, 6, 20, 8},    // 2.5 rows: +2
      {-25, 6, 20, 6},    // -0.5 row: none
      {-75, 6, 20, 4},    // -1.5 rows: -2
      {74, 6, 20, 7},     // just below a half
      {5000, 6, 20, 20},  // far down: what fits
      {-5000, 6, 20, 3},  // far up: the minimum
      {0, 6, 2, 3},       // fewer than 3 fit: the minimum wins
  };
  for (const auto& c : cases)
    EXPECT_EQ(dragged_rows(c.dy, 50, c.rows_at_press, c.max_rows), c.expected) << c.dy;
}

TEST(DashboardLayout, RowsForHeightNearestWithinLimits) {
  // Frame with 40 px not used by rows, rows 50 px: 40 + 2 + n * 50 is the frame height of n rows.
  EXPECT_EQ(rows_for_height(42 + 5 * 50, 40, 50, 20), 5);
  EXPECT_EQ(rows_for_height(42 + 225, 40, 50, 20), 4);  // 4.5 rows: the even count
  EXPECT_EQ(rows_for_height(42 + 275, 40, 50, 20), 6);  // 5.5 rows: the even count
  EXPECT_EQ(rows_for_height(1000000, 40, 50, 11), 11);
  EXPECT_EQ(rows_for_height(0, 40, 50, 11), 3);
}

TEST(DashboardLayout, DraggedHeightCutTowardZero) {
  EXPECT_EQ(dragged_height(89.3, 300), 389);
  EXPECT_EQ(dragged_height(-0.7, 300), 299);
  EXPECT_EQ(dragged_height(-300.5, 300), 0);
}

TEST(DashboardLayout, DrawerHeights) {
  struct Case {
    int h, drawer_h;
    bool clamp;
    int kept, fitted;
  };
  const Case cases[] = {
      {0, 700, true, 0, 700},       // full height
      {-3, 700, true, 0, 700},      // below 0: full height
      {200, 700, true, 260, 260},   // clamped up to FORM_H_MIN
      {200, 700, false, 200, 200},  // exact when aligned with the table
      {50, 700, false, 50, 120},    // kept, but the panel is never below 120 px
      {5000, 700, true, 700, 700},  // capped at the drawer, not full height
      {300, 200, true, 260, 200},   // low drawer: kept 260, shown within the drawer
      {400, 100, false, 100, 100},  // drawer lower than 120 px
  };
  for (const auto& c : cases) {
    const int kept = asked_panel_height(c.h, c.drawer_h, c.clamp);
    EXPECT_EQ(kept, c.kept) << c.h << " in " << c.drawer_h;
    EXPECT_EQ(fitted_panel_height(kept, c.drawer_h), c.fitted) << c.h << " in " << c.drawer_h;
  }
  // A kept 700 stays 700 when the drawer grows; a kept 300 shows whole drawer of 100 px.
  EXPECT_EQ(fitted_panel_height(700, 800), 700);
  EXPECT_EQ(fitted_panel_height(300, 100), 100);
}

}  // namespace
}  // namespace korvane::dashboard

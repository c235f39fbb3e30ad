/*
 * Checks how the daily streak is worked out from reviewed days and freeze days, and how the
 * reserve of freezes is spent and refilled. Each test writes days into the history, as offsets
 * from today, sets configuration keys by hand, then calls the badges functions on that state.
 * update_gels changes the configuration, and its effects are read back there and through gels and
 * the streak.
 */
#include <gtest/gtest.h>

#include "core/play/badges.h"
#include "play_fixture.h"

namespace korvane::testing {

using BadgeRun = badges::Run;

class StreakTest : public PlayTest {};

namespace {
// Both ends are included: span(-8, -3) gives six days.
std::vector<int> span(int first, int last) {
  std::vector<int> out;
  for (int d = first; d <= last; ++d) out.push_back(d);
  return out;
}
}  // namespace

// Freezes are spent only when the reserve covers the whole gap up to yesterday: three missed days
// with two freezes spend nothing. Weeks are counted after the fill: six reviewed days and two
// freezes make eight days, so one week is paid and the reserve goes 2 - 2 + 1 = 1. The reserve
// stops at 2, yet gel_weeks still moves from 2 to 3 when a 21-day streak finds it full.
TEST_F(StreakTest, UpdateGelsFillsRecentHolesAndPaysCompleteWeeks) {
  struct Case {
    const char* what;
    std::vector<int> days;           // reviewed days, offsets from today
    Json gels, gel_weeks, gel_days;  // stored values (null: absent)
    int used, want_gels, want_weeks;
    std::vector<int> want_freezes;  // offsets of the freeze days added
    // A reserve that is absent, above 2 or not a number is written back even when no freeze is
    // spent; a missing gel_days alone causes no write.
    bool saves;
  };
  const Case cases[] = {
      {"nothing at all", {}, nullptr, nullptr, nullptr, 0, 0, 0, {}, true},
      {"yesterday reviewed", {-1}, 2, 0, nullptr, 0, 2, 0, {}, false},
      {"a hole before a reviewed yesterday stays", {-3, -1}, 2, 0, nullptr, 0, 2, 0, {}, false},
      {"one missed day, one freeze", {-2}, 1, 0, nullptr, 1, 0, 0, {-1}, true},
      {"two missed days, one freeze", {-3}, 1, 0, nullptr, 0, 1, 0, {}, false},
      {"three missed days, two freezes", {-4}, 2, 0, nullptr, 0, 2, 0, {}, false},
      {"two missed days, two freezes", span(-8, -3), 2, 0, nullptr, 2, 1, 1, {-2, -1}, true},
      {"fourteen days pay two weeks", span(-14, -1), 0, 0, nullptr, 0, 2, 2, {}, true},
      {"the third week's freeze is lost", span(-21, -1), 2, 2, nullptr, 0, 2, 3, {}, true},
      {"a broken streak pays again from zero", span(-10, -5), 1, 3, nullptr, 0, 1, 0, {}, true},
      {"a fill that completes a week", span(-7, -2), 1, 0, nullptr, 1, 1, 1, {-1}, true},
      {"a reserve of 5 reads as 2", {-1}, 5, 0, nullptr, 0, 2, 0, {}, true},
      {"a reserve as text is rewritten", {-1}, "1", 0, nullptr, 0, 1, 0, {}, true},
      {"a reserve that is no number", {-2}, "beaucoup", 0, nullptr, 0, 0, 0, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row before left a directory in the place of the configuration file, so it has to go
    // before make() builds the next state.
    st.reset();
    std::filesystem::remove_all(path("config_app.json"));
    st = make();
    st->history().days() = Json::object();
    for (int d : c.days) st->history().days()[day(d)] = 2;
    // A null in the row leaves its key out of the configuration instead of storing a null.
    for (auto [key, v] : {std::pair{"gels", &c.gels}, {"gel_weeks", &c.gel_weeks}, {"gel_days", &c.gel_days}})
      if (!v->is_null()) st->config[key] = *v;
    const Json before = st->config.contains("gel_days") ? st->config["gel_days"] : Json::array();
    notices.clear();
    break_config_file();
    EXPECT_EQ(badges::update_gels(*st), c.used);
    EXPECT_EQ(st->config.value("gels", Json()), c.want_gels);
    EXPECT_EQ(badges::gels(*st), c.want_gels);
    if (c.saves) {
      EXPECT_EQ(st->config.value("gel_weeks", Json()), c.want_weeks);
    }
    Json want_days = before;
    for (int d : c.want_freezes) want_days.push_back(day(d));
    EXPECT_EQ(st->config.value("gel_days", Json::array()), want_days);
    // Freezes spent and weeks paid by one call go out in a single write.
    EXPECT_EQ(saves(), c.saves ? 1 : 0);
    // The same day again: nothing left to change, nothing written.
    mark_saves();
    EXPECT_EQ(badges::update_gels(*st), 0);
    EXPECT_EQ(saves(), 0);
  }
}

// Freeze days are compared as dates: one hand-written in the compact ISO form still saves its day,
// and the list stays in date order whatever form its entries take.
TEST_F(StreakTest, FreezeDaysInAnotherIsoFormCountAsTheirDay) {
  reviewed(-4, -3);
  const std::string compact = today().addDays(-2).toString("yyyyMMdd").toStdString();
  st->config["gel_days"] = {compact, "pas une date"};
  st->config["gels"] = 1;
  EXPECT_TRUE(badges::covered(*st, today().addDays(-2)));
  // Only yesterday needs a freeze. If the compact entry did not count, there would be two holes
  // and the reserve of one would fill neither.
  EXPECT_EQ(badges::update_gels(*st), 1);
  // The entry that is no date is dropped, and the compact one stays as it was written.
  EXPECT_EQ(st->config["gel_days"], Json({compact, day(-1)}));
  EXPECT_EQ(st->history().streak(), 4);
  EXPECT_EQ(badges::gels(*st), 0);
}

TEST_F(StreakTest, RunsJoinReviewedAndFrozenDays) {
  st->history().days() = {{day(-3), 2}, {day(-2), 1}, {day(0), 4}, {day(-9), 0}, {"hier", 3}};
  // A run is its first day and its length. The day with a count of 0 and the key that is no date
  // belong to no run.
  EXPECT_EQ(badges::_runs(*st), (std::vector<BadgeRun>{{today().addDays(-3), 2}, {today(), 1}}));
  EXPECT_EQ(badges::best_streak(*st), 2);
  st->config["gel_days"] = {day(-1)};
  // Freezing yesterday joins the two runs: two days, the frozen one and today make four.
  EXPECT_EQ(badges::_runs(*st), (std::vector<BadgeRun>{{today().addDays(-3), 4}}));
  EXPECT_EQ(badges::best_streak(*st), 4);
  EXPECT_EQ(st->history().streak(), 4);

  st->history().days() = Json::object();
  st->config.erase("gel_days");
  EXPECT_TRUE(badges::_runs(*st).empty());
  EXPECT_EQ(badges::best_streak(*st), 0);
}

TEST_F(StreakTest, SmallReaders) {
  EXPECT_EQ(badges::sid(7), "s7");
  EXPECT_EQ(badges::sid(365), "s365");
  st->config["badges"] = Json::array({"s7"});
  // Badges stored as a list read as none earned; an object of badge and date is expected.
  EXPECT_EQ(badges::earned(*st), Json::object());
  st->config["badges"] = {{"s7", "2026-01-01"}};
  EXPECT_EQ(badges::earned(*st).size(), 1u);
  // These are three ISO spellings of the same day, 8 January 2026.
  for (const Json& v : {Json("2026-W02-4"), Json("20260108"), Json("2026-01-08")})
    EXPECT_TRUE(badges::_is_date(v));
  for (const Json& v : {Json("2026-02-30"), Json(20260108), Json(), Json("8 janvier")})
    EXPECT_FALSE(badges::_is_date(v));
}

}  // namespace korvane::testing

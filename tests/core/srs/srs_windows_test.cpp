/*
 * Pins the French wording and the small calculations shown in the review windows, mostly as tables
 * pairing an input with its exact text or number. Dates and configuration are passed in, so no
 * result depends on the day the tests run. The example lines share one configuration object that
 * changes from fsrs to sm2 partway through, so the order of those checks matters. Expected strings
 * spell out their no-break and narrow spaces, because a plain space would fail the comparison.
 */
#include "core/srs/srs_windows.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/config/settings.h"
#include "core/storage/json_format.h"

namespace korvane::srs_windows {
namespace {

// The ties show the rounding rule: 1/8 is 12.5 and goes down to 12, while 3/8 is 37.5 and goes up
// to 38. A zero total gives a dash instead of a division, and a ratio above one is not capped: 9/8
// is 112.5, shown as 112.
TEST(SrsWindowTexts, PercentagesRoundHalfToEvenWithAPlainSpace) {
  struct Case {
    long long ok, total;
    const char* text;
  } cases[] = {{0, 0, "—"},         {0, 7, "0\u00a0%"},  {7, 7, "100\u00a0%"}, {2, 3, "67\u00a0%"},
               {1, 8, "12\u00a0%"}, {3, 8, "38\u00a0%"}, {9, 8, "112\u00a0%"}, {5, 0, "—"}};
  for (const auto& c : cases)
    EXPECT_EQ(pct_text(c.ok, c.total), QString::fromUtf8(c.text)) << c.ok << "/" << c.total;
}

// The rate is a plain integer, so an empty total yields 0 here where the percentage text has a
// dash. Halves still go to the even number: 7/8 is 87.5 and gives 88, 5/8 is 62.5 and gives 62.
TEST(SrsWindowTexts, SummaryRateAndDuration) {
  struct Rate {
    long long ok, total;
    int rate;
  } rates[] = {{4, 4, 100}, {7, 8, 88}, {5, 8, 62}, {0, 0, 0}, {0, 3, 0}, {1, 3, 33}};
  for (const auto& r : rates) EXPECT_EQ(success_rate(r.ok, r.total), r.rate) << r.ok << "/" << r.total;
  // Seconds are cut, not rounded, so 59.9 stays "59 s" and never becomes a full minute. Minutes do
  // not roll over into hours: 3725 is 62 * 60 + 5.
  struct Duration {
    double seconds;
    const char* text;
  } durations[] = {{0, "0 s"},
                   {59.9, "59 s"},
                   {60, "1 min 00 s"},
                   {125.9, "2 min 05 s"},
                   {3725, "62 min 05 s"},
                   {599.99, "9 min 59 s"}};
  for (const auto& d : durations) EXPECT_EQ(duration_text(d.seconds), d.text) << d.seconds;
}

// The text must lose no precision, since parsing it has to give back weights that compare equal to
// the originals. Default weights are stored as null, so a configuration holds a list only when
// something differs.
TEST(SrsWindowTexts, WeightsTextReadsBackAsTheVeryNumbers) {
  const QString shown = weights_text(srs::DEFAULT_WEIGHTS);
  EXPECT_TRUE(shown.startsWith("0.40255, 1.18385, 3.173, 15.69105, 7.1949, ")) << shown.toStdString();
  const srs::Weights back = srs::parse_weights(shown.toStdString());
  EXPECT_EQ(back, srs::DEFAULT_WEIGHTS);
  EXPECT_TRUE(stored_weights(back).is_null());

  // One weight moves from 15.69105 to 15.6911, a difference of 0.00005. That is enough for the
  // whole list of 19 to be stored, not just the changed entry.
  srs::Weights changed = srs::DEFAULT_WEIGHTS;
  changed[3] = 15.6911;
  const Json stored = stored_weights(changed);
  ASSERT_TRUE(stored.is_array());
  ASSERT_EQ(stored.size(), 19u);
  EXPECT_EQ(stored[3].get<double>(), 15.6911);

  // Stored lists keep their integers and their long decimals.
  EXPECT_EQ(weights_text(Json::array({1, 2.5, 0.123456789, 1e-7})), "1, 2.5, 0.123456789, 1e-07");
}

TEST(SrsWindowTexts, ExampleLinesOfBothAlgorithms) {
  const QDate today(2025, 3, 4);
  Json cfg = {{"srs_algo", "fsrs"},     {"fsrs_retention", 0.9},    {"fsrs_max_interval", 36500},
              {"srs_fuzz", false},      {"new_import_per_day", 30}, {"again_minutes", 10},
              {"hard_new_minutes", 15}, {"good_new_minutes", 20},   {"easy_new_max", 7}};
  // A new card stays in its learning steps for hard and good: their return minutes are shown.
  EXPECT_EQ(example_line(example_new_card(), cfg, today), "Assez bien 15 min · Bien 20 min · Facile 7 j");
  // Only the shape is checked for FSRS: two separators mean three grades, and none of the
  // intervals may read as today.
  const QString fsrs_seen = example_line(example_seen_card(today), cfg, today);
  EXPECT_TRUE(fsrs_seen.startsWith("Assez bien ")) << fsrs_seen.toStdString();
  EXPECT_EQ(fsrs_seen.count(" · "), 2);
  EXPECT_FALSE(fsrs_seen.contains("Aujourd'hui"));

  // Changed in place: every check from here on, including the two-line text at the end, runs under
  // SM-2.
  cfg["srs_algo"] = "sm2";
  // The SM-2 card seen 30 days ago, ease 2.5: hard x1.2, good x2.5.
  const QString sm2_seen = example_line(example_seen_card(today), cfg, today);
  // Thirty days times 1.2 is 36 and times 2.5 is 75, shown as months with a decimal comma.
  EXPECT_TRUE(sm2_seen.startsWith("Assez bien 1,2 mois · Bien 2,5 mois · Facile ")) << sm2_seen.toStdString();
  EXPECT_NE(sm2_seen, fsrs_seen);

  // Both example cards are joined by a line break, each behind its own heading; the second line
  // repeats the SM-2 figures checked above.
  const QString both = example_text(cfg, today);
  EXPECT_TRUE(both.startsWith("Exemple — nouvelle fiche\u00a0: Assez bien "));
  EXPECT_TRUE(both.contains("\nExemple — fiche vue il y a 30 jours\u00a0: Assez bien 1,2 mois"));
}

// Readable values are cut to a whole number and held between 1 and 60: 5.7 gives 5, 100 gives 60
// and -5 gives 1. Empty or unreadable values fall back to 3. A stored number 0 also counts as
// unset and gives 3, whereas the text "0" is read and raised to 1.
TEST(SrsWindowTexts, AheadDaysFromWhateverIsStored) {
  struct Case {
    Json stored;
    int days;
  } cases[] = {{Json(), 3}, {0, 3},     {"", 3},  {"abc", 3}, {Json::array({4}), 3},
               {7, 7},      {"12", 12}, {5.7, 5}, {100, 60},  {-5, 1},
               {"0", 1},    {true, 1}};
  for (const auto& c : cases) {
    Json config = {{"other", 1}};
    // A null case leaves the key out altogether; the explicit null is checked after the loop.
    if (!c.stored.is_null()) config["ahead_days"] = c.stored;
    EXPECT_EQ(settings::AHEAD_DAYS.read(config), c.days) << c.stored.dump();
  }
  EXPECT_EQ(settings::AHEAD_DAYS.read({{"ahead_days", nullptr}}), 3);
}

// The module is named only when nothing is due, where the text suggests another choice. The date
// has no year, even when it falls in the next one.
TEST(SrsWindowTexts, AheadCountTexts) {
  EXPECT_EQ(ahead_count_text(1, QDate(2025, 7, 5), "Cœur"), "1 fiche prévue d'ici le 05/07");
  EXPECT_EQ(ahead_count_text(12, QDate(2025, 7, 5), "Cœur"), "12 fiches prévues d'ici le 05/07");
  EXPECT_EQ(ahead_count_text(2, QDate(2026, 1, 3), "Cœur"), "2 fiches prévues d'ici le 03/01");
  EXPECT_EQ(ahead_count_text(1234, QDate(2026, 1, 3), "Cœur"), "1\u202f234 fiches prévues d'ici le 03/01");
  EXPECT_EQ(ahead_count_text(0, QDate(2025, 7, 5), "Cœur"),
            "Aucune fiche de « Cœur » prévue d'ici le 05/07\u00a0: allongez la durée ou choisissez un autre "
            "module.");
}

// A run needs consecutive calendar days with a count above zero. 28 February and 1 March are
// neighbours in 2025 but not in 2024, which has a 29th. An unreadable key is passed over without
// ending the run around it, so 1 and 2 March still make 2 in the last case.
TEST(SrsWindowTexts, BestStreakAcrossMonthAndYearEndsAndBadKeys) {
  struct Case {
    const char* name;
    Json history;
    int best;
  } cases[] = {
      {"empty", Json::object(), 0},
      {"not a map", Json::array({1}), 0},
      {"gap", {{"2025-03-01", 5}, {"2025-03-02", 3}, {"2025-03-04", 1}}, 2},
      {"keys in any order", {{"2025-03-04", 1}, {"2025-03-02", 3}, {"2025-03-01", 5}}, 2},
      {"year end", {{"2024-12-31", 1}, {"2025-01-01", 2}}, 2},
      {"leap day missing", {{"2024-02-28", 1}, {"2024-03-01", 2}}, 1},
      {"month end", {{"2025-02-28", 1}, {"2025-03-01", 2}, {"2025-03-02", 2}}, 3},
      {"zero and null break a run",
       {{"2025-03-01", 1}, {"2025-03-02", 0}, {"2025-03-03", nullptr}, {"2025-03-04", 1}},
       1},
      {"single day", {{"2025-05-05", 9}}, 1},
      {"two equal runs", {{"2025-01-01", 1}, {"2025-01-02", 1}, {"2025-02-01", 1}, {"2025-02-02", 1}}, 2},
      {"bad keys skipped",
       {{"2025-03-01", 1},
        {"total", 4},
        {"2025-13-01", 2},
        {"2025-3-2", 1},
        {"", 1},
        {"2025-03-02x", 1},
        {"2025-02-30", 1},
        {"2025-03-02", 1}},
       2},
  };
  for (const auto& c : cases) EXPECT_EQ(best_streak(c.history), c.best) << c.name;
}

TEST(SrsWindowTexts, HistoryTotalsIgnoreEmptyCounts) {
  const Json h = {
      {"2025-03-01", 5}, {"2025-03-02", 3}, {"2025-03-04", 1}, {"2025-03-05", 0}, {"2025-03-06", nullptr}};
  const HistoryTotals t = history_totals(h);
  EXPECT_EQ(t.active, 3);
  EXPECT_EQ(t.total, 9);
  // A day that is absent and a day stored as null both read as 0.
  EXPECT_EQ(day_count(h, QDate(2025, 3, 2)), 3);
  EXPECT_EQ(day_count(h, QDate(2025, 3, 3)), 0);
  EXPECT_EQ(day_count(h, QDate(2025, 3, 6)), 0);

  // A restored history may hold anything: the sum saturates, a count past 64 bits is none.
  const HistoryTotals huge = history_totals(
      parse_json(R"({"2025-03-01":9e18,"2025-03-02":9223372036854775807,"2025-03-03":1e300})"));
  EXPECT_EQ(huge.active, 2);
  EXPECT_EQ(huge.total, std::numeric_limits<long long>::max());
}

// Levels change after 10, 30 and 60. A day without reviews has no level at all, which keeps it
// distinct from level 0, the lowest one for a day with reviews.
TEST(SrsWindowTexts, HeatLevelsStartAndTooltips) {
  struct Level {
    long long n;
    std::optional<int> level;
  } levels[] = {{0, std::nullopt}, {1, 0}, {10, 0}, {11, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {500, 3}};
  for (const auto& l : levels) EXPECT_EQ(heat_level(l.n), l.level) << l.n;

  // Built on a Monday the last column starts today; built on a Sunday it ends today.
  EXPECT_EQ(heat_start(QDate(2025, 3, 3), 53), QDate(2025, 3, 3).addDays(-7 * 52));
  // 3 and 9 March 2025 are the Monday and Sunday of one week, so both give the same start: 52 full
  // weeks back plus the current one make 53 columns.
  EXPECT_EQ(heat_start(QDate(2025, 3, 9), 53), QDate(2025, 3, 3).addDays(-7 * 52));
  EXPECT_EQ(heat_start(QDate(2025, 3, 9), 1), QDate(2025, 3, 3));
  EXPECT_EQ(heat_start(QDate(2025, 3, 9), 53).dayOfWeek(), 1);

  EXPECT_EQ(french_date(QDate(2025, 3, 4)), "mardi 4 mars 2025");
  // The tooltip capitalises the weekday that the date text leaves in lower case. Zero takes the
  // singular, and the plural starts at 2.
  EXPECT_EQ(heat_tooltip(QDate(2025, 3, 4), 0), "Mardi 4 mars 2025\n0 fiche révisée");
  EXPECT_EQ(heat_tooltip(QDate(2025, 8, 1), 1), "Vendredi 1 août 2025\n1 fiche révisée");
  EXPECT_EQ(heat_tooltip(QDate(2025, 2, 9), 2), "Dimanche 9 février 2025\n2 fiches révisées");
}

}  // namespace
}  // namespace korvane::srs_windows

/*
 * Checks how stored configuration becomes the effective scheduler settings, and how typed text
 * becomes a weight list. The two differ in attitude: settings() repairs or replaces a bad value
 * without failing, while parse_weights throws an Error with a French message. A table drives the
 * scalar keys one at a time, and separate cases cover defaults, repeated application and the rule
 * that weights are kept or replaced as a whole. Weights exist twice in the result, as the JSON
 * list and as doubles, and both must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error.h"
#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

// One stored value of one key, and what the effective settings make of it.
struct Conversion {
  const char* key;
  Json stored;
  Json expected;
};

class SettingsConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(SettingsConversion, RepairsTheStoredValue) {
  const Conversion& c = GetParam();
  // Holds a single key, so the default of any other key cannot affect the outcome.
  const Json config = {{c.key, c.stored}};
  const Json effective = settings(config).to_json();
  EXPECT_EQ(effective[c.key], c.expected) << c.key << " = " << c.stored.dump();
  // A repaired value is exact in kind too: an integer key never hands out a real.
  EXPECT_EQ(effective[c.key].type(), c.expected.type()) << c.key << " = " << c.stored.dump();
}

// JSON text has no spelling for these, so they are placed in the value directly.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// A value is first read, then clamped to its range; if it cannot be read, the default is used.
// Thus 1.2 becomes 0.99, but "0,85" becomes the default 0.9. Integer keys cut a real (36.9 to 36)
// yet refuse text that is not whole ("365.5" gives 36500). True counts as 1. Infinity clamps for
// the retention but means the default for an integer key. srs_fuzz goes by emptiness or zero, so
// the text "non" switches it on.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsConversion,
    ::testing::Values(
        Conversion{"srs_algo", "sm2", "sm2"}, Conversion{"srs_algo", "SM2", "fsrs"},
        Conversion{"srs_algo", "sm-2", "fsrs"}, Conversion{"srs_algo", nullptr, "fsrs"},
        Conversion{"fsrs_retention", "0.85", 0.85}, Conversion{"fsrs_retention", " 0.85 ", 0.85},
        Conversion{"fsrs_retention", 1.2, 0.99}, Conversion{"fsrs_retention", 0.5, 0.7},
        Conversion{"fsrs_retention", "0,85", 0.9}, Conversion{"fsrs_retention", "abc", 0.9},
        Conversion{"fsrs_retention", nullptr, 0.9}, Conversion{"fsrs_retention", Json::array({0.8}), 0.9},
        Conversion{"fsrs_retention", NaN, 0.7}, Conversion{"fsrs_retention", INF, 0.99},
        Conversion{"fsrs_retention", -INF, 0.7}, Conversion{"fsrs_retention", true, 0.99},
        Conversion{"fsrs_retention", 1, 0.99}, Conversion{"fsrs_max_interval", 0, 1},
        Conversion{"fsrs_max_interval", -5, 1}, Conversion{"fsrs_max_interval", 1000000, 1000000},
        Conversion{"fsrs_max_interval", 36.9, 36}, Conversion{"fsrs_max_interval", "365", 365},
        Conversion{"fsrs_max_interval", " 365 ", 365}, Conversion{"fsrs_max_interval", "365.5", 36500},
        Conversion{"fsrs_max_interval", INF, 36500}, Conversion{"fsrs_max_interval", nullptr, 36500},
        Conversion{"fsrs_max_interval", true, 1}, Conversion{"leech_threshold", 1, 2},
        Conversion{"leech_threshold", 0, 2}, Conversion{"leech_threshold", 3.9, 3},
        Conversion{"leech_threshold", "abc", 8}, Conversion{"srs_fuzz", false, false},
        Conversion{"srs_fuzz", 0, false}, Conversion{"srs_fuzz", "", false},
        Conversion{"srs_fuzz", nullptr, false}, Conversion{"srs_fuzz", 0.0, false},
        Conversion{"srs_fuzz", Json::array(), false}, Conversion{"srs_fuzz", "non", true},
        Conversion{"srs_fuzz", 2, true}, Conversion{"again_minutes", 0, 1},
        Conversion{"again_minutes", 500, 240}, Conversion{"again_minutes", 12.7, 12},
        Conversion{"good_new_minutes", "abc", 20}, Conversion{"hard_new_minutes", "30", 30},
        Conversion{"new_import_per_day", -3, 0}, Conversion{"new_import_per_day", 20000, 9999},
        Conversion{"easy_new_max", 400, 365}, Conversion{"hard_new_minutes", "7.5", 15}));

TEST(Settings, EmptyConfigurationGivesEveryDefaultInOrder) {
  const Json effective = settings(Json::object()).to_json();
  Json expected = DEFAULTS;
  // The effective settings hand out the actual list, so it is filled in before the texts are
  // compared, key order included.
  expected["fsrs_weights"] = Json(DEFAULT_WEIGHTS);
  EXPECT_EQ(effective.dump(), expected.dump());
  EXPECT_EQ(settings(Json::object()), SchedulerSettings{});
  // Not an object at all: read as an empty configuration.
  EXPECT_EQ(settings(Json()), SchedulerSettings{});
}

TEST(Settings, AppliedToItsOwnResultGivesAnEqualMap) {
  // The values need repair on the first pass, for example 999 minutes cut to 240 and a leech
  // threshold of 1 raised to 2. A second pass must then find nothing left to change.
  const Json config = {
      {"srs_algo", "sm2"},
      {"fsrs_retention", "0.8"},
      {"fsrs_max_interval", 12.5},
      {"srs_fuzz", "x"},
      {"leech_threshold", 1},
      {"again_minutes", 999},
      {"easy_new_max", "abc"},
      {"other", 1},
      {"fsrs_weights", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})}};
  const SchedulerSettings once = settings(config);
  EXPECT_EQ(settings(once.to_json()), once);
  EXPECT_EQ(settings(once.to_json()).to_json().dump(), once.to_json().dump());
  EXPECT_EQ(settings(once), once);
}

TEST(Settings, WeightsAreUsedOnlyAsNineteenFiniteNumbers) {
  Json ints = Json::array();
  for (int i = 1; i <= 19; ++i) ints.push_back(i);
  const SchedulerSettings kept = settings({{"fsrs_weights", ints}});
  EXPECT_EQ(kept.fsrs_weights.dump(), ints.dump());  // integers stay integers
  EXPECT_EQ(kept.weights[18], 19.0);

  Json with_bool = ints;
  with_bool[0] = true;
  // A boolean inside the list counts as a number, as it does for the scalar keys.
  EXPECT_EQ(settings({{"fsrs_weights", with_bool}}).weights[0], 1.0);

  // Both forms must fall back together; checking one alone would miss a list and doubles that
  // disagree.
  auto replaced = [&](Json value) {
    const SchedulerSettings s = settings({{"fsrs_weights", value}});
    return s.weights == DEFAULT_WEIGHTS && s.fsrs_weights == Json(DEFAULT_WEIGHTS);
  };
  Json eighteen = ints;
  eighteen.erase(0);
  Json twenty = ints;
  twenty.push_back(20);
  Json text = ints;
  // Numeric text is refused here although scalar keys accept it, and one bad item discards the
  // other eighteen.
  text[3] = "4";
  Json null_item = ints;
  null_item[3] = nullptr;
  Json nan_item = ints;
  nan_item[3] = NaN;
  Json inf_item = ints;
  inf_item[3] = -INF;
  for (const Json& bad : {eighteen, twenty, text, null_item, nan_item, inf_item, Json(), Json("1,2,3")})
    EXPECT_TRUE(replaced(bad)) << bad.dump();
}

TEST(Settings, DefaultWeightsAreHandedOutAsACopy) {
  SchedulerSettings s = settings(Json::object());
  // Changing both forms would show up in the next call if either shared storage with the defaults.
  s.fsrs_weights[0] = 99;
  s.weights[0] = 99;
  EXPECT_EQ(settings(Json::object()).fsrs_weights[0], 0.40255);
  EXPECT_EQ(DEFAULT_WEIGHTS[0], 0.40255);
}

TEST(ParseWeights, ReadsEverySeparatorMix) {
  const std::string spaced =
      "0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046, 1.54575, 0.1192, 1.01925, "
      "1.9395, 0.11, 0.29605, 2.2698, 0.2315, 2.9898, 0.51655, 0.6621";
  EXPECT_EQ(parse_weights(spaced), DEFAULT_WEIGHTS);
  std::string semicolons = spaced, lines = spaced, mixed = spaced;
  std::replace(semicolons.begin(), semicolons.end(), ',', ';');
  std::replace(lines.begin(), lines.end(), ',', '\n');
  // Cycles through the three separators: the first comma stays, the second becomes a semicolon,
  // the third a line break, and so on through all 18.
  for (size_t i = 0, n = 0; i < mixed.size(); ++i)
    if (mixed[i] == ',') mixed[i] = ",;\n"[n++ % 3];
  EXPECT_EQ(parse_weights(semicolons), DEFAULT_WEIGHTS);
  EXPECT_EQ(parse_weights(lines), DEFAULT_WEIGHTS);
  EXPECT_EQ(parse_weights(mixed), DEFAULT_WEIGHTS);
  // Blank pieces between or after separators are skipped, not counted as values.
  EXPECT_EQ(parse_weights("\n\n" + spaced + ",\n\t\n"), DEFAULT_WEIGHTS);

  // Covers exponents in either case, explicit signs and a bare point on either side. The -3 shows
  // that parsing sets no lower limit.
  const Weights exp = parse_weights("1e-2,+2,-3,4.,.5,6,7,8,9,10,11,12,13,14,15,16,17,18,1E2");
  EXPECT_EQ(exp[0], 0.01);
  EXPECT_EQ(exp[1], 2.0);
  EXPECT_EQ(exp[2], -3.0);
  EXPECT_EQ(exp[3], 4.0);
  EXPECT_EQ(exp[4], 0.5);
  EXPECT_EQ(exp[18], 100.0);
}

// Returns the message of the Error, or a text matching no expected message, so input that is
// wrongly accepted fails the comparison.
std::string failure(const std::string& text) {
  try {
    parse_weights(text);
  } catch (const Error& e) {
    return e.what();
  }
  return "no failure";
}

TEST(ParseWeights, RefusesWrongCountsAndNonNumbers) {
  EXPECT_EQ(failure("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"),
            "Il faut exactement 19 valeurs (vous en avez donné 18).");
  EXPECT_EQ(failure(""), "Il faut exactement 19 valeurs (vous en avez donné 0).");
  EXPECT_EQ(failure("  \n ; , "), "Il faut exactement 19 valeurs (vous en avez donné 0).");
  // A decimal comma is always a separator: two numbers count as four.
  EXPECT_EQ(failure("0,40, 1,18"), "Il faut exactement 19 valeurs (vous en avez donné 4).");
  // A piece that is no number fails before any count check; so do non-finite values, which
  // would make every grading meaningless.
  const std::string tail = ",2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19";
  // Some of these are spellings that strtod accepts, such as "nan", "inf" and the hexadecimal
  // "0x10"; "1e999" looks ordinary but overflows a double.
  for (const char* bad : {"abc", "nan", "inf", "-Infinity", "1e999", "1.2.3", "+-1", "0x10"})
    EXPECT_EQ(failure(std::string(bad) + tail), "Valeur invalide\u00a0: « " + std::string(bad) + " »") << bad;
  // The count is wrong too, yet the message names the invalid piece, which fixes the order of the
  // two checks.
  EXPECT_EQ(failure("abc"), "Valeur invalide\u00a0: « abc »");
}

}  // namespace
}  // namespace korvane::srs

/*
 * Pins down how stored JSON values and texts are read as numbers, switches, texts and records.
 * Most tests are tables in which a row gives one input and what one or more readers make of it, so
 * readers that differ on only a few inputs can be compared side by side. The number readers differ
 * mainly in what they do past their range: refuse, stop at a bound or give zero. The last test
 * follows one record through a series of changes and checks keyed lookups against a plain search
 * by text.
 */
#include "core/storage/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/storage/json_format.h"

namespace korvane::text {
namespace {

constexpr long long MOST = std::numeric_limits<long long>::max();
// LEAST is one further from zero than MOST, so LEAST and -MOST are different answers in the tables
// below.
constexpr long long LEAST = std::numeric_limits<long long>::min();

TEST(ReadWhole, DecimalWholeNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  for (const Case& c : {Case{"12", 12},
                        Case{" +15 ", 15},
                        Case{"-3", -3},
                        Case{"\t\n42\r\n", 42},
                        Case{"\u00A07\u00A0", 7},  // no-break spaces around it
                        Case{"0", 0},
                        Case{"", std::nullopt},
                        Case{"   ", std::nullopt},
                        Case{"+", std::nullopt},
                        Case{"-", std::nullopt},
                        Case{"7.5", std::nullopt},
                        Case{"12ab", std::nullopt},
                        Case{"1 2", std::nullopt},
                        Case{"abc", std::nullopt},
                        Case{"0x10", std::nullopt},
                        Case{"9223372036854775807", MOST},
                        Case{"-9223372036854775808", LEAST},
                        Case{"+-3", std::nullopt},
                        Case{"-+3", std::nullopt},
                        Case{"--3", std::nullopt}}) {
    // No row goes past 64 bits, so both modes must agree: saturating must not make the reader
    // accept a malformed text.
    EXPECT_EQ(read_whole(c.text), c.value) << c.text;
    EXPECT_EQ(read_whole(c.text, OutOfRange::saturate), c.value) << c.text;
  }
}

TEST(ReadWhole, BeyondSixtyFourBitsRefusedOrSaturated) {
  EXPECT_EQ(read_whole("99999999999999999999999"), std::nullopt);
  // One below LEAST, the nearest value that no longer fits.
  EXPECT_EQ(read_whole("-9223372036854775809"), std::nullopt);
  // Saturation follows the sign, and blanks or a plus sign are still accepted around a number that
  // is too long.
  EXPECT_EQ(read_whole(" 99999999999999999999999 ", OutOfRange::saturate), MOST);
  EXPECT_EQ(read_whole("+99999999999999999999999", OutOfRange::saturate), MOST);
  EXPECT_EQ(read_whole("-9223372036854775809", OutOfRange::saturate), LEAST);
  // The text is checked to its end even after the number has overflowed; a trailing letter makes
  // it no number at all.
  EXPECT_EQ(read_whole("99999999999999999999999x", OutOfRange::saturate), std::nullopt);
}

TEST(IsFalsy, EveryKindOfValue) {
  struct Case {
    Json value;
    bool falsy;
  };
  const Json big = parse_json("123456789012345678901234567890");  // kept as its digits
  // Makes sure the value really has the special big integer form; otherwise its row would only
  // test an ordinary number.
  ASSERT_TRUE(is_big_integer(big));
  // The less obvious rows: NaN is not falsy, negative zero is, a text is falsy only when empty (so
  // "0" and a blank are not), and a list or map counts by its size, whatever it holds.
  for (const Case& c :
       {Case{Json(), true}, Case{false, true}, Case{true, false}, Case{0, true}, Case{-1, false},
        Case{0u, true}, Case{18446744073709551615u, false}, Case{0.0, true}, Case{-0.0, true},
        Case{0.5, false}, Case{std::nan(""), false}, Case{"", true}, Case{"0", false}, Case{" ", false},
        Case{Json::array(), true}, Case{Json::array({0}), false}, Case{Json::object(), true},
        Case{Json({{"a", nullptr}}), false}, Case{big, false}}) {
    EXPECT_EQ(is_falsy(c.value), c.falsy)
        << c.value.type_name() << " " << (c.value.is_binary() ? "" : c.value.dump());
  }
}

constexpr long long BOUND = 1LL << 62;  // the engine's bound for stored counts
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Stricter than read_whole about blanks: the no-break space accepted there is refused here. A
// number past the bound is cut to it, not refused, so 4611686018427387905, one more than BOUND,
// gives BOUND in one column and itself in the other.
TEST(WholeWithin, AsciiBlanksOneSignAndABound) {
  struct Case {
    const char* text;
    std::optional<long long> bounded;  // at BOUND
    std::optional<long long> widest;   // at the 64-bit maximum
  };
  for (const Case& c : {
           Case{"12", 12, 12},
           Case{" \t-7\n", -7, -7},
           Case{"+0", 0, 0},
           Case{"\u00A07", std::nullopt, std::nullopt},  // only ASCII blanks count
           Case{"", std::nullopt, std::nullopt},
           Case{"-", std::nullopt, std::nullopt},
           Case{"+-3", std::nullopt, std::nullopt},
           Case{"7.0", std::nullopt, std::nullopt},
           Case{"1e3", std::nullopt, std::nullopt},
           Case{"4611686018427387905", BOUND, 4611686018427387905},
           // Past what a 64-bit accumulator holds: bounded, never overflowed on the way.
           Case{"9999999999999999999", BOUND, MOST},
           Case{"99999999999999999999999999", BOUND, MOST},
           Case{"-99999999999999999999999999", -BOUND, -MOST},
           Case{"9223372036854775807", BOUND, MOST},
           Case{"-9223372036854775808", -BOUND, -MOST},
       }) {
    // The bound holds on both sides of zero, from -bound to bound. Without a given bound, the text
    // of LEAST therefore gives -MOST, where read_whole gives LEAST.
    EXPECT_EQ(whole_within(c.text, BOUND), c.bounded) << c.text;
    EXPECT_EQ(whole_within(c.text), c.widest) << c.text;
  }
}

TEST(ReadReal, DecimalTextWithoutTheLocale) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // A number too large for a double becomes an infinity of its sign and one too small becomes
  // zero; neither is refused. The decimal mark is the point alone, so "1,5" is no number.
  for (const Case& c : {Case{"1.5", 1.5}, Case{" -2e3 ", -2000.0}, Case{"+.5", 0.5}, Case{"1e999", INF},
                        Case{"-1e999", -INF}, Case{"1e-999", 0.0}, Case{"1,5", std::nullopt},
                        Case{"+-1", std::nullopt}, Case{"", std::nullopt}, Case{"abc", std::nullopt}}) {
    EXPECT_EQ(read_real(c.text), c.value) << c.text;
  }
}

TEST(WholeOrNone, EveryKindOfValueBoundedAndTruncated) {
  struct Case {
    Json value;
    std::optional<long long> bounded;
    std::optional<long long> widest;
  };
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. A finite number past the bound
  // stops at it, but NaN and the infinities give none. Text must be a whole number, so "1.5" is
  // refused although the number 1.5 would be cut to 1.
  for (const Case& c : {
           Case{true, 1, 1},
           Case{false, 0, 0},
           Case{-5, -5, -5},
           Case{LEAST, -BOUND, -MOST},
           Case{18446744073709551615u, BOUND, MOST},
           Case{2.9, 2, 2},
           Case{-2.9, -2, -2},
           Case{1e300, BOUND, MOST},
           Case{-1e300, -BOUND, -MOST},
           Case{9223372036854775808.0, BOUND, MOST},
           Case{NaN, std::nullopt, std::nullopt},
           Case{INF, std::nullopt, std::nullopt},
           Case{-INF, std::nullopt, std::nullopt},
           Case{" 12 ", 12, 12},
           Case{"1.5", std::nullopt, std::nullopt},
           Case{"99999999999999999999", BOUND, MOST},
           Case{Json(), std::nullopt, std::nullopt},
           Case{Json::array({1}), std::nullopt, std::nullopt},
           Case{Json::object(), std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(whole_or_none(c.value, BOUND), c.bounded) << c.value.dump();
    // MOST has no exact double and rounds up to 2^63, so a double must be compared with the range
    // before it is converted: 9223372036854775808.0 is already one too many, and converting it is
    // undefined behaviour.
    EXPECT_EQ(whole_or_none(c.value), c.widest) << c.value.dump();
  }
}

TEST(RealOrNone, EveryKindOfValue) {
  struct Case {
    Json value;
    std::optional<double> real;
  };
  // Infinity passes through here, unlike in the whole number readers. The largest unsigned value
  // has no exact double and comes out rounded to 2^64.
  for (const Case& c :
       {Case{true, 1.0}, Case{false, 0.0}, Case{-3, -3.0}, Case{18446744073709551615u, 1.8446744073709552e19},
        Case{1e300, 1e300}, Case{-INF, -INF}, Case{" 2.5 ", 2.5}, Case{"x", std::nullopt},
        Case{Json(), std::nullopt}, Case{Json::array({1.0}), std::nullopt}}) {
    EXPECT_EQ(real_or_none(c.value), c.real) << c.value.dump();
  }
  // NaN equals nothing, not even itself, so it cannot be a row of the table. The presence check
  // must stop the test before the optional is read.
  const auto nan = real_or_none(NaN);
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(WholeFieldOrZero, NumbersOnlyAndNothingOutsideTheRangeIsConverted) {
  struct Case {
    Json value;
    long long whole;
  };
  // Out of range gives 0 here, not the nearest bound: 1e300 is 0 where whole_or_none gives its
  // bound. The double -2^63 is still accepted because it is exactly LEAST. Texts and truth values
  // are not numbers for this reader, so "7" and true give 0 too.
  for (const Case& c : {
           Case{7, 7},
           Case{LEAST, LEAST},
           Case{7.9, 7},
           Case{-7.9, -7},
           Case{-9223372036854775808.0, LEAST},
           Case{9223372036854775808.0, 0},  // 2^63: one past the range
           Case{NaN, 0},
           Case{INF, 0},
           Case{-INF, 0},
           Case{1e300, 0},
           Case{-1e300, 0},
           Case{18446744073709551615u, 0},
           Case{"7", 0},
           Case{true, 0},
           Case{Json(), 0},
           Case{Json::array({7}), 0},
       }) {
    EXPECT_EQ(whole_field_or_zero(Json{{"n", c.value}}, "n"), c.whole) << c.value.dump();
  }
  // A missing key, or a value that is no record at all, also reads as 0.
  EXPECT_EQ(whole_field_or_zero(Json::object(), "n"), 0);
  EXPECT_EQ(whole_field_or_zero(Json::array({7}), "n"), 0);
}

TEST(Switches, EachRuleOverEveryKindOfValue) {
  struct Case {
    const char* name;
    std::optional<Json> value;  // none: the key is missing
    bool unless_false;
    bool by_truth;     // fallback true
    bool unless_null;  // fallback true
  };
  // The three rules part on null and on empty or zero values. With 0, only switch_on_unless_false
  // stays on, since it looks for a real false. With null, switch_by_truth is off while the other
  // two stay on. The text "false" is on for all three, because it is a text that is not empty.
  for (const Case& c : {
           Case{"missing", std::nullopt, true, true, true},
           Case{"null", Json(), true, false, true},
           Case{"false", false, false, false, false},
           Case{"true", true, true, true, true},
           Case{"0", 0, true, false, false},
           Case{"0.0", 0.0, true, false, false},
           Case{"1", 1, true, true, true},
           Case{"NaN", NaN, true, true, true},
           Case{"empty text", "", true, false, false},
           Case{"text false", "false", true, true, true},
           Case{"empty list", Json::array(), true, false, false},
           Case{"list", Json::array({0}), true, true, true},
           Case{"empty map", Json::object(), true, false, false},
       }) {
    Json record = Json::object();
    // The key is left out when the row has no value, which keeps a missing key apart from one that
    // holds null.
    if (c.value) record["k"] = *c.value;
    EXPECT_EQ(switch_on_unless_false(record, "k"), c.unless_false) << c.name;
    EXPECT_EQ(switch_by_truth(record, "k", true), c.by_truth) << c.name;
    EXPECT_EQ(switch_by_truth_unless_null(record, "k", true), c.unless_null) << c.name;
  }
  // Without a given fallback, a missing key reads as off.
  EXPECT_FALSE(switch_by_truth(Json::object(), "k"));
  EXPECT_FALSE(switch_by_truth_unless_null(Json{{"k", nullptr}}, "k", false));
  // Values that are not records behave like a missing key. Even a bare false is not taken for the
  // switch itself.
  for (const Json& not_a_record : {Json(), Json(false), Json::array({false})}) {
    EXPECT_TRUE(switch_on_unless_false(not_a_record, "k"));
    EXPECT_TRUE(switch_by_truth(not_a_record, "k", true));
    EXPECT_TRUE(switch_by_truth_unless_null(not_a_record, "k", true));
  }
}

TEST(Texts, AnyTextOnlyStringsOrTheValueItself) {
  struct Case {
    std::optional<Json> value;  // none: the key is missing
    QString text;               // fallback "d"
    std::string string;         // fallback "d"
    Json stored;                // fallback "d"
  };
  // The readers differ on null and on values that are not texts. For 5, text_or writes "5",
  // string_or falls back to "d" and value_or gives the number. For null, the first two fall back,
  // but value_or gives the null back because the key is there. An empty text is a value of its own
  // and never replaced by the fallback.
  for (const Case& c : {
           Case{std::nullopt, "d", "d", "d"},
           Case{Json(), "d", "d", Json()},
           Case{"abc", "abc", "abc", "abc"},
           Case{"", "", "", ""},
           Case{5, "5", "d", 5},
           Case{1.5, "1.5", "d", 1.5},
           Case{3.0, "3.0", "d", 3.0},
           Case{true, "true", "d", true},
           Case{Json::array({1, "a"}), R"([1,"a"])", "d", Json::array({1, "a"})},
       }) {
    Json record = Json::object();
    if (c.value) record["k"] = *c.value;
    const std::string label = c.value ? c.value->dump() : "missing";
    EXPECT_EQ(text_or(record, "k", "d"), c.text) << label;
    EXPECT_EQ(string_or(record, "k", "d"), c.string) << label;
    EXPECT_EQ(value_or(record, "k", "d"), c.stored) << label;
  }
  // A list or a text that contains "k" has no member of that name, so the fallback is given.
  EXPECT_EQ(text_or(Json::array({"k"}), "k", "d"), "d");
  EXPECT_EQ(string_or(Json("k"), "k", "d"), "d");
  EXPECT_EQ(value_or(Json(), "k", "d"), "d");
}

TEST(CardType, StandardWhenMissingOrNull) {
  EXPECT_EQ(card_type(Json::object()), "standard");
  EXPECT_EQ(card_type(Json{{"type", nullptr}}), "standard");
  EXPECT_EQ(card_type(Json{{"type", "qcm"}}), "qcm");
  // Anything that is not a record is read as a standard card too, not refused.
  EXPECT_EQ(card_type(Json::array()), "standard");
}

TEST(RecordIn, MadeARecordWhenMissingOrOfAnotherKind) {
  Json config = {{"kept", {{"a", 1}}}, {"number", 5}};
  // record_in gives a reference into config, so the assignment lands in config itself. "kept"
  // keeps its first member, while the number 5 under "number" is replaced by a record and lost.
  record_in(config, "kept")["b"] = 2;
  record_in(config, "number")["c"] = 3;
  record_in(config, "new")["d"] = 4;
  EXPECT_EQ(config, (Json{{"kept", {{"a", 1}, {"b", 2}}}, {"number", {{"c", 3}}}, {"new", {{"d", 4}}}}));
}

TEST(WholeFromAny, NumbersCutTruthValuesAndWholeTexts) {
  struct Case {
    Json value;
    std::optional<long long> expected;
  };
  // Unlike whole_or_none, a number out of range gives none here: 1e300 is refused, not cut to a
  // bound. Numbers lose their fraction (7.99 gives 7), but a text with a fraction is refused.
  const Case cases[] = {{3, 3},
                        {-2.9, -2},
                        {7.99, 7},
                        {true, 1},
                        {false, 0},
                        {" 12 ", 12},
                        {"7.5", std::nullopt},
                        {1e300, std::nullopt},
                        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                        {Json(), std::nullopt},
                        {Json::array({1}), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(whole_from_any(c.value), c.expected) << c.value.dump();
}

// A declared field's lookup, alone or with others in one pass: in whatever order a record holds its
// members, and whatever changed in it since the last read, each key gives its member, or none,
// exactly as a search of the members by their text does.
TEST(MemberKey, FindsTheMemberWhateverItsPlaceAndWhateverChangedSince) {
  const std::string LONG(80, 'k');  // a key that owns its text
  for (const std::string& k : {std::string("due_date"), LONG}) {
    SCOPED_TRACE(k.substr(0, 12));
    // The same keys serve every record and every change below, so an answer that relied on the
    // place found in an earlier read would show up as a mismatch.
    const MemberKey key(k), a("a"), b("b"), type("type");
    const MemberKeys together{&a, &key, &type, &b};
    const auto expect_same = [&](const Json& record) {
      // The plain search by text is the reference. Pointers are compared, not values, so a lookup
      // must reach the very member and not an equal one.
      const Json* searched = find_member(record, std::string_view(k));
      EXPECT_EQ(find_member(record, key), searched) << record.dump();
      // member gives a reference even when nothing is found; it must then be the same object that
      // it gives for a null record.
      EXPECT_EQ(&member(record, key), searched ? searched : &member(Json(), key)) << record.dump();
      // Left uninitialised: find has to write all four places, with a null pointer for a key the
      // record lacks.
      const Json* found[4];
      together.find(record, found);
      EXPECT_EQ(found[0], find_member(record, std::string_view("a"))) << record.dump();
      EXPECT_EQ(found[1], searched) << record.dump();
      EXPECT_EQ(found[2], find_member(record, std::string_view("type"))) << record.dump();
      EXPECT_EQ(found[3], find_member(record, std::string_view("b"))) << record.dump();
      // Fewer places than keys: the first keys only, nothing written beyond.
      const Json* first_two[3] = {nullptr, nullptr, &record};
      together.find(record, std::span<const Json*>(first_two, 2));
      EXPECT_EQ(first_two[0], found[0]);
      EXPECT_EQ(first_two[1], found[1]);
      // The third place was given the record's own address as a mark, so a write past the two
      // places of the span would show.
      EXPECT_EQ(first_two[2], &record);
    };
    // The key stands first, last, in the middle, nowhere and alone, then come values that are no
    // records. The last record has more members than there are keys, and one named LONG plus "x":
    // when the key is LONG, comparing only its first 80 characters would match the wrong member.
    const Json records[] = {
        {{k, 1}, {"a", 0}, {"b", 0}},
        {{"a", 0}, {"b", 0}, {k, 2}},
        {{"a", 0}, {k, 3}, {"b", 0}},
        {{"a", 0}, {"b", 0}, {"c", 0}},
        {{k, 5}},
        Json::object(),
        Json::array({1, 2, 3}),
        Json(k),
        {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 0}, {k, 9}, {"v", 0}, {LONG + "x", 1}, {"type", "qcm"}},
    };
    for (const Json& record : records) expect_same(record);

    // One record changed after each read: a member before it removed, one after it added, the
    // member itself removed and another put in its place, then added back, then moved first.
    Json card = {{"type", "standard"}, {"a", "q"}, {k, "2026-01-15"}, {"fsrs", 1}, {"b", 2}};
    // The changes run in this order on one card, each starting from what the last one left. The
    // key's place goes from 2 to 1 when "a" is erased and to 0 when "type" is erased.
    const std::vector<void (*)(Json&, const std::string&)> changes = {
        [](Json& c, const std::string&) { c.erase("a"); },
        [](Json& c, const std::string&) { c["favori"] = true; },
        [](Json& c, const std::string&) { c.erase("type"); },
        [](Json& c, const std::string& k) {
          // One member goes and another comes, so the record still has four members: its size
          // alone would not reveal that the key is gone.
          c.erase(k);
          c["hors_srs"] = true;
        },
        [](Json& c, const std::string&) { c.erase("fsrs"); },
        [](Json& c, const std::string& k) { c[k] = "2026-02-01"; },
        [](Json& c, const std::string&) { c.erase("b"); },
        [](Json& c, const std::string& k) {
          // Assigning to a key already present would leave it in place, so a new record is built
          // with the key first and the other members copied after it.
          Json moved = Json::object();
          moved[k] = "2026-03-01";
          for (auto& [name, value] : c.items())
            if (name != k) moved[name] = value;
          c = std::move(moved);
        },
    };
    // Read once before the first change, so that even this change comes after an earlier lookup.
    expect_same(card);
    for (const auto& change : changes) {
      change(card, k);
      expect_same(card);
    }
  }
}

}  // namespace
}  // namespace korvane::text

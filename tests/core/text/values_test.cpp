/*
 * Checks two readers of loose values: read_whole, which turns text into a 64-bit integer or
 * nullopt, and is_falsy, which says whether a JSON value counts as empty or zero. The OutOfRange
 * argument decides between refusal and the nearest limit, and matters just for well-formed numbers
 * outside the type's range.
 */
#include "core/text/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/storage/json_format.h"

namespace korvane::text {
namespace {

constexpr long long MOST = std::numeric_limits<long long>::max();
constexpr long long LEAST = std::numeric_limits<long long>::min();

TEST(ReadWhole, DecimalWholeNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  for (const Case& c :
       {Case{"12", 12}, Case{" +15 ", 15}, Case{"-3", -3}, Case{"\t\n42\r\n", 42},
        Case{"\u00A07\u00A0", 7},  // no-break spaces around it
        Case{"0", 0}, Case{"", std::nullopt}, Case{"   ", std::nullopt}, Case{"+", std::nullopt},
        Case{"-", std::nullopt}, Case{"7.5", std::nullopt}, Case{"12ab", std::nullopt},
        Case{"1 2", std::nullopt}, Case{"abc", std::nullopt}, Case{"0x10", std::nullopt},
        Case{"9223372036854775807", MOST}, Case{"-9223372036854775808", LEAST}}) {
    // Both modes must agree here, since every number in the table fits, the two limits included.
    EXPECT_EQ(read_whole(c.text), c.value) << c.text;
    EXPECT_EQ(read_whole(c.text, OutOfRange::saturate), c.value) << c.text;
  }
}

TEST(ReadWhole, BeyondSixtyFourBitsRefusedOrSaturated) {
  EXPECT_EQ(read_whole("99999999999999999999999"), std::nullopt);
  EXPECT_EQ(read_whole("-9223372036854775809"), std::nullopt);
  EXPECT_EQ(read_whole(" 99999999999999999999999 ", OutOfRange::saturate), MOST);
  EXPECT_EQ(read_whole("+99999999999999999999999", OutOfRange::saturate), MOST);
  EXPECT_EQ(read_whole("-9223372036854775809", OutOfRange::saturate), LEAST);
  // Saturation does not excuse bad text: the trailing x still gives nullopt, not MOST.
  EXPECT_EQ(read_whole("99999999999999999999999x", OutOfRange::saturate), std::nullopt);
}

TEST(IsFalsy, EveryKindOfValue) {
  struct Case {
    Json value;
    bool falsy;
  };
  const Json big = parse_json("123456789012345678901234567890");  // kept as its digits
  // Without this the big case could pass as an ordinary floating-point number and prove nothing
  // about big integers.
  ASSERT_TRUE(is_big_integer(big));
  // Zero is falsy in each numeric type, -0.0 too, while NaN is not. Containers go by being empty,
  // not by their content: [0] is not falsy though its element is.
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

}  // namespace
}  // namespace korvane::text

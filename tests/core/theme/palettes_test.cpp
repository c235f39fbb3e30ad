/*
 * Checks the theme tables against one another, then two functions. PALETTES and THEME_LABELS must
 * list the same keys in the same order, and the names in DARK_THEMES and the targets of
 * REMOVED_THEMES must be found among the palettes. checked_theme_name turns a configured name into
 * one that can be looked up, and blend mixes two colours into a third.
 */
#include "core/theme/palettes.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "core/storage/constants.h"

namespace korvane {
namespace {

TEST(Palettes, TablesAgreeAndEveryPaletteIsComplete) {
  const Json& palettes = PALETTES();
  const Json& labels = THEME_LABELS();
  ASSERT_EQ(palettes.size(), 10u);
  ASSERT_EQ(labels.size(), 10u);
  // Both iterators move together and the loop tests p alone, so the equal sizes asserted above
  // keep l from running past its end.
  auto p = palettes.begin();
  auto l = labels.begin();
  const std::regex colour("#[0-9A-F]{6}");
  for (; p != palettes.end(); ++p, ++l) {
    EXPECT_EQ(p.key(), l.key());
    for (const char* role : {"bg_main", "bg_panel", "bg_sidebar", "fg_text", "fg_muted", "accent", "success",
                             "warning", "danger", "border"}) {
      ASSERT_TRUE(p->contains(role)) << p.key() << " " << role;
      EXPECT_TRUE(std::regex_match(p->at(role).get<std::string>(), colour)) << p.key() << " " << role;
    }
    // The two decorations come as a pair: a palette with one and not the other fails.
    EXPECT_EQ(p->contains("gradient"), p->contains("logo")) << p.key();
    if (p->contains("gradient")) {
      EXPECT_EQ(p->at("gradient").size(), 3u);
      EXPECT_EQ(p->at("logo").size(), 2u);
    }
  }
  EXPECT_EQ(palettes.begin().key(), "clair");
  EXPECT_FALSE(palettes["clair"].contains("gradient"));
  EXPECT_FALSE(palettes["sombre"].contains("gradient"));
  for (const std::string& dark : DARK_THEMES()) EXPECT_TRUE(palettes.contains(dark));
  for (const auto& [old_name, now] : REMOVED_THEMES()) {
    // An old name must be gone from the table and its replacement present, or a saved setting
    // would lead to no palette.
    EXPECT_FALSE(palettes.contains(old_name));
    EXPECT_TRUE(palettes.contains(now));
  }
}

TEST(Palettes, LabelsKeepTheirExactCharacters) {
  // U+FE0F is invisible: a label without it looks much the same in an editor but fails here.
  EXPECT_EQ(THEME_LABELS()["clair"], "\u2600\uFE0F Clinique (Clair)");
  EXPECT_EQ(THEME_LABELS()["prestige_blanc"], "\U0001F451 Prestige \u2014 blanc & or");
  EXPECT_EQ(THEME_LABELS()["medina_nuit"], "\U0001F319 M\u00E9dina \u2014 nuit");
}

TEST(Palettes, DecorationsAndTextOnAccent) {
  const Json& p = PALETTES();
  EXPECT_EQ(p["prestige_blanc"]["prestige"], "blanc");
  EXPECT_EQ(p["prestige_blanc"]["on_accent"], "#FFFFFF");
  EXPECT_EQ(p["medina_nuit"]["on_accent"], "#1A1206");
  EXPECT_EQ(p["medina_clair"]["medina"], "clair");
  EXPECT_EQ(p["gradient_midnight"]["gradient"], Json({"#0B1220", "#16296B", "#3B3FA8"}));
  int with_on_accent = 0;
  for (const auto& [name, pal] : p.items()) with_on_accent += pal.contains("on_accent");
  EXPECT_EQ(with_on_accent, 2);
  EXPECT_EQ(DARK_THEMES(), (std::set<std::string>{"sombre", "gradient_midnight", "medina_nuit"}));
}

TEST(Palettes, ConfiguredNameIsCheckedBeforeUse) {
  EXPECT_EQ(checked_theme_name("gradient_ocean"), "gradient_ocean");
  // A removed theme goes to its replacement; an unknown, empty or wrongly capitalised name goes to
  // clair.
  EXPECT_EQ(checked_theme_name("prestige_noir"), "sombre");
  EXPECT_EQ(checked_theme_name(""), "clair");
  EXPECT_EQ(checked_theme_name("Sombre"), "clair");
}

TEST(Blend, MixesByTruncatedChannels) {
  struct Case {
    const char* a;
    const char* b;
    double t;
    const char* expected;
  };
  // Each channel is a + (b - a) * t, cut to a whole number. For #FFFFFF and #0EA5E9 at 0.18, red
  // is 255 - 241 * 0.18 = 211.62, so 211 or D3. With t outside 0 to 1 the result is held in range:
  // 510 becomes 255.
  const Case cases[] = {
      {"#000000", "#FFFFFF", 0.5, "#7F7F7F"},  // 127.5 truncates, it does not round
      {"#FFFFFF", "#000000", 0.5, "#7F7F7F"},
      {"#ffffff", "#000000", 0.0, "#FFFFFF"},
      {"#0ea5e9", "#123456", 1.0, "#123456"},
      {"#FFFFFF", "#0EA5E9", 0.18, "#D3EEFB"},
      {"#F1F5F9", "#0EA5E9", 0.18, "#C8E6F6"},
      {"##0EA5E9", "#000000", 0.0, "#0EA5E9"},   // any number of leading '#'
      {"#AABBCCDD", "#000000", 0.0, "#AABBCC"},  // characters after the sixth are ignored
      {"0EA5E9", "#000000", 0.0, "#0EA5E9"},
      {"#10B981", "#000000", 0.12, "#0EA271"},
      {"#10B981", "#888888", 0.5, "#4CA084"},
      {"#FFFFFF", "#000000", -1.0, "#FFFFFF"},  // extrapolation stays a colour
      {"#000000", "#FFFFFF", 2.0, "#FFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(blend(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
}

TEST(Blend, RefusesWhatIsNoColour) {
  // Six hex digits are needed after any '#': shorthand, names and a bad sixth digit throw, in
  // either argument.
  for (const char* bad : {"#ABC", "", "#", "white", "#12345G", "#ABCDE"}) {
    EXPECT_THROW(blend(bad, "#000000", 0.5), std::invalid_argument) << bad;
    EXPECT_THROW(blend("#000000", bad, 0.5), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace korvane

/*
 * Checks how a stored record becomes the flat portrait. Each key is read with its own fallback, so
 * a damaged or missing value gives a drawable choice and not an error; colours are stored as
 * indices into tables, and some features depend on the sex. Streak badges are turned into reward
 * keys separately and handed to the look beside the record.
 */
#include "core/play/flat_look.h"

#include <gtest/gtest.h>

#include "core/play/avatar.h"
#include "play_fixture.h"

namespace korvane::flat {
namespace {

using testing::PlayTest;

std::string hex(const QColor& c) {
  // Qt writes the digits in lower case; the expected values are in upper case.
  return c.name(QColor::HexRgb).toUpper().toStdString();
}

TEST(FlatLook, EmptyRecordAndTheWomanWhoNeverChose) {
  // An empty record is not the same as the defaults for a woman: it gets the first skin tone and
  // short hair, where the defaults give the second tone and long hair.
  const AvatarLook empty = look(Json::object());
  EXPECT_EQ(hex(empty.skin), "#F7DCC6");
  EXPECT_EQ(hex(empty.hair), "#1C1410");
  EXPECT_EQ(empty.cut, "court");
  EXPECT_FALSE(empty.hijab);
  EXPECT_EQ(hex(empty.hijab_col), "#2B4C9B");
  EXPECT_EQ(empty.beard, "aucune");
  EXPECT_FALSE(empty.mustache);
  EXPECT_FALSE(empty.glasses);
  EXPECT_EQ(empty.outfit, "blouse");
  EXPECT_FALSE(empty.homme);
  EXPECT_TRUE(empty.rewards.empty());

  const AvatarLook woman = look(avatar::defaults("f"));
  EXPECT_EQ(hex(woman.skin), "#F1C4A0");
  EXPECT_EQ(hex(woman.hair), "#3A2418");
  EXPECT_EQ(woman.cut, "long");
  EXPECT_EQ(hex(woman.hijab_col), "#2B4C9B");
  EXPECT_EQ(woman.outfit, "blouse");
  // A value that is no record at all reads as the empty one.
  EXPECT_EQ(look(Json::array()).cut, "court");
}

TEST(FlatLook, SkinIndexClampsToTheTable) {
  // The table has five tones. 9 goes to the last and -3 to the first, 2.9 is cut to 2, and true
  // reads as 1. A text must hold a whole number, so "2.5" falls back to the first tone, as does
  // 1e300, which is not clamped to the last.
  const std::pair<Json, const char*> cases[] = {
      {9, "#7A4E33"},       {-3, "#F7DCC6"},
      {"3", "#B47650"},     {2.9, "#D9A276"},
      {"abc", "#F7DCC6"},   {"2.5", "#F7DCC6"},
      {nullptr, "#F7DCC6"}, {"", "#F7DCC6"},
      {true, "#F1C4A0"},    {Json::array({2}), "#F7DCC6"},
      {-0.7, "#F7DCC6"},    {4, "#7A4E33"},
      {1e300, "#F7DCC6"},
  };
  for (const auto& [peau, want] : cases) EXPECT_EQ(hex(look({{"peau", peau}}).skin), want) << peau.dump();
  EXPECT_EQ(hex(look({{"cheveux", 99}}).hair), "#A63A24");
  // The colour is read even while the hijab is off.
  EXPECT_EQ(hex(look({{"hijab_col", "4"}, {"hijab", false}}).hijab_col), "#2F6B5B");
}

TEST(FlatLook, OptionsFallBackAndFollowTheSex) {
  // Beard and moustache need a man, the hijab a woman, and glasses suit both. An unknown beard
  // becomes "aucune". Switches accept values such as 1 or "oui" as on.
  EXPECT_EQ(look({{"sexe", "h"}, {"barbe", "bouc"}}).beard, "bouc");
  EXPECT_EQ(look({{"sexe", "h"}, {"barbe", "pleine"}}).beard, "aucune");
  EXPECT_EQ(look({{"sexe", "f"}, {"barbe", "bouc"}}).beard, "aucune");
  EXPECT_FALSE(look({{"sexe", "h"}, {"hijab", true}}).hijab);
  EXPECT_TRUE(look({{"sexe", "f"}, {"hijab", 1}}).hijab);
  EXPECT_FALSE(look({{"sexe", "f"}, {"moustache", true}}).mustache);
  EXPECT_TRUE(look({{"sexe", "h"}, {"moustache", "oui"}}).mustache);
  EXPECT_TRUE(look({{"sexe", "f"}, {"lunettes", true}}).glasses);
  EXPECT_TRUE(look({{"sexe", "h"}}).homme);
  // Only the exact "h" is a man.
  const AvatarLook capital = look({{"sexe", "H"}, {"barbe", "bouc"}, {"hijab", true}});
  EXPECT_FALSE(capital.homme);
  EXPECT_TRUE(capital.hijab);
  EXPECT_EQ(capital.beard, "aucune");
  // Keys, not labels; a reward key is no outfit.
  EXPECT_EQ(look({{"coupe", "Court"}}).cut, "court");
  EXPECT_EQ(look({{"coupe", "boucle"}}).cut, "boucle");
  EXPECT_EQ(look({{"coupe", 3}}).cut, "court");
  EXPECT_EQ(look({{"tenue", "chef"}}).outfit, "blouse");
  EXPECT_EQ(look({{"tenue", "vert"}}).outfit, "vert");
  EXPECT_EQ(look({{"tenue", Json::object()}}).outfit, "blouse");
  // Rewards are passed through as given, unknown keys included.
  EXPECT_EQ(look({}, {"chef", "autre"}).rewards, (std::set<std::string>{"chef", "autre"}));
}

class FlatRewards : public PlayTest {};

TEST_F(FlatRewards, EarnedStreakBadgesDressThePortrait) {
  EXPECT_TRUE(rewards(*st).empty());
  // The thirty-day streak has no reward of its own, and "mille" below adds none either. A "badges"
  // value that is no object reads as no badges.
  st->config["badges"] = {{"s30", day(0)}};
  EXPECT_TRUE(rewards(*st).empty());
  st->config["badges"] = {{"s7", day(0)}, {"s365", day(0)}, {"mille", day(0)}};
  EXPECT_EQ(rewards(*st), (std::set<std::string>{"badge", "chef"}));
  st->config["badges"] = {{"s90", day(0)}};
  EXPECT_EQ(rewards(*st), (std::set<std::string>{"stetho_or"}));
  st->config["badges"] = "cassé";
  EXPECT_TRUE(rewards(*st).empty());
}

}  // namespace
}  // namespace korvane::flat

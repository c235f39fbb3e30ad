/*
 * Checks the declared settings, each of which ties one config key to its own rule for reading, its
 * default and its way of writing. Settings hold no value themselves: read, write and erase work on
 * the Json passed in, so every test builds its own small config.
 */
#include "core/config/settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace korvane::settings {
namespace {

TEST(Settings, EveryKeyIsDeclaredOnce) {
  const auto& all = keys();
  ASSERT_FALSE(all.empty());
  std::set<std::string_view> seen;
  for (std::string_view key : all) {
    EXPECT_FALSE(key.empty());
    // insert() reports false for a key already in the set, which is how a second declaration shows
    // up.
    EXPECT_TRUE(seen.insert(key).second) << "declared twice: " << key;
  }
  // The keys declared beside the state, the scheduler and the music are counted with the others.
  for (std::string_view key : {"theme", "srs_off", "expanded_modules", "fsrs_retention", "music_volume"})
    EXPECT_TRUE(seen.contains(key)) << key;
}

TEST(Settings, ReadByTheirOwnRule) {
  // The same stored null means off for one switch and the default for another.
  const Json config = {{"animations", nullptr}, {"auto_backup", nullptr}, {"shortcut_name", 5}};
  EXPECT_FALSE(ANIMATIONS.read(config));
  EXPECT_TRUE(AUTO_BACKUP.read(config));
  EXPECT_EQ(SHORTCUT_NAME.read(config), "5");
  // This key is absent, so the default comes back; the 5 stored above is instead turned into text.
  EXPECT_EQ(NEXT_SHORTCUT_NAME.read(config), "Ctrl+N");
  EXPECT_TRUE(STUDY_CAT.read(Json{{"study_cat", 0}}));
  EXPECT_FALSE(STUDY_CAT.read(Json{{"study_cat", false}}));
}

TEST(Settings, MusicTrackAndVolume) {
  struct Case {
    Json stored;
    int volume;
  };
  // Numbers are truncated, then held between 0 and 100; text is parsed after trimming. An integer
  // text too large for 64 bits still clamps to 100, but "1e400", NaN and infinity give the default
  // 70, as do booleans and arrays.
  const Case cases[] = {{Json(), 70},
                        {55, 55},
                        {55.9, 55},
                        {-5, 0},
                        {150, 100},
                        {"42", 42},
                        {" 7 ", 7},
                        {"1e400", 70},
                        {"99999999999999999999", 100},
                        {"abc", 70},
                        {true, 70},
                        {Json::array(), 70},
                        {std::numeric_limits<double>::quiet_NaN(), 70},
                        {std::numeric_limits<double>::infinity(), 70}};
  for (const Case& c : cases) {
    // A null case stands for an absent key, not for a stored null.
    const Json config = c.stored.is_null() ? Json::object() : Json{{"music_volume", c.stored}};
    EXPECT_EQ(MUSIC_VOLUME.read(config), c.volume) << c.stored.dump();
  }
  EXPECT_EQ(MUSIC.read(Json::object()), "zen_bambou");
  EXPECT_EQ(MUSIC.read(Json{{"music", "zen_pluie"}}), "zen_pluie");
  // A value of the wrong type reads as empty text; only an absent key gives the default track.
  EXPECT_EQ(MUSIC.read(Json{{"music", 5}}), "");
  EXPECT_EQ(MUSIC.read(Json{{"music", nullptr}}), "");
  EXPECT_FALSE(MUSIC_REVIEW.read(Json::object()));
  EXPECT_TRUE(MUSIC_REVIEW.read(Json{{"music_review", 1}}));
  EXPECT_EQ(MUSIC_LAST.read(Json{{"music_last", 3}}), "");
}

TEST(Settings, WriteKeepsTheKeyInPlaceAndReadsBack) {
  // A key already stored keeps its place among the others; a new one goes last; every kind of
  // setting reads back what was written, a text as its UTF-8.
  Json config = {{"theme", "clair"}, {"music_volume", 10}, {"autre", 1}};
  // Written in the opposite order to the stored keys, so the dump below shows that position comes
  // from the first insertion.
  MUSIC_VOLUME.write(config, 55);
  THEME.write(config, "sombre");
  TRAD_MODE.write(config, QStringLiteral("both é"));
  SFX.write(config, false);
  SIDEBAR_SECTIONS_HIDDEN.write(config, Json::array({"Packs"}));
  FSRS_RETENTION.write(config, 0.85);
  // The 0 is stored as it is; the default takes its place only on reading, as checked below.
  SRS_SPREAD_PER_DAY.write(config, 0);
  EXPECT_EQ(config.dump(),
            R"({"theme":"sombre","music_volume":55,"autre":1,"trad_mode":"both é","sfx":false,)"
            R"("sidebar_sections_hidden":["Packs"],"fsrs_retention":0.85,"srs_spread_per_day":0})");
  EXPECT_EQ(FSRS_RETENTION.read(config), 0.85);
  EXPECT_EQ(SRS_SPREAD_PER_DAY.read(config), 20) << "0 reads as the default";
  EXPECT_EQ(MUSIC_VOLUME.read(config), 55);
  EXPECT_EQ(THEME.read(config), "sombre");
  EXPECT_EQ(TRAD_MODE.read(config), QStringLiteral("both é"));
  EXPECT_FALSE(SFX.read(config));
  EXPECT_EQ(SIDEBAR_SECTIONS_HIDDEN.read(config), Json::array({"Packs"}));
  // Erasing removes the key itself, so the next read falls back to the default of 70.
  MUSIC_VOLUME.erase(config);
  EXPECT_FALSE(config.contains("music_volume"));
  EXPECT_EQ(MUSIC_VOLUME.read(config), 70);
}

}  // namespace
}  // namespace korvane::settings

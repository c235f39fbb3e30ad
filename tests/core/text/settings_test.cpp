#include "core/text/settings.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane::settings {
namespace {

TEST(Settings, EveryKeyIsDeclaredOnce) {
  const auto& all = keys();
  ASSERT_FALSE(all.empty());
  std::set<std::string_view> seen;
  for (std::string_view key : all) {
    EXPECT_FALSE(key.empty());
    EXPECT_TRUE(seen.insert(key).second) << "declared twice: " << key;
  }
}

TEST(Settings, ReadByTheirOwnRule) {
  // The same stored null means off for one switch and the default for another.
  const Json config = {{"animations", nullptr}, {"auto_backup", nullptr}, {"shortcut_name", 5}};
  EXPECT_FALSE(ANIMATIONS.read(config));
  EXPECT_TRUE(AUTO_BACKUP.read(config));
  EXPECT_EQ(SHORTCUT_NAME.read(config), "5");
  EXPECT_EQ(NEXT_SHORTCUT_NAME.read(config), "Ctrl+N");
  EXPECT_TRUE(STUDY_CAT.read(Json{{"study_cat", 0}}));
  EXPECT_FALSE(STUDY_CAT.read(Json{{"study_cat", false}}));
}

}  // namespace
}  // namespace korvane::settings

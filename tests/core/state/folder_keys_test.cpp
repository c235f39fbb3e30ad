/*
 * Pins the exact byte layout of two kinds of string key, one for a folder of modules and one for a
 * folder inside a module. Each key is built, classified and split back, and the two classifiers
 * must reject each other's keys.
 */
#include "core/state/folder_keys.h"

#include <gtest/gtest.h>

#include "core/storage/constants.h"

namespace korvane {
namespace {

TEST(FolderKeys, FolderOfModules) {
  std::string key = folder_key("Anatomie");
  EXPECT_EQ(key, std::string("\x01") + "dossier:Anatomie");
  // One control byte, eight for "dossier:" and eight for "Anatomie" make 17.
  EXPECT_EQ(key.size(), 17u);
  EXPECT_EQ(folder_name(key), "Anatomie");
  EXPECT_TRUE(is_folder_key(key));
  for (std::string other :
       {std::string("Anatomie"), std::string(FAV_KEY), std::string(), mfolder_key("Anatomie", "x")})
    EXPECT_FALSE(is_folder_key(other)) << other;
  EXPECT_FALSE(is_mfolder_key(key));
  EXPECT_EQ(folder_name(folder_key("")), "");
  EXPECT_EQ(folder_key(""), FOLDER_PREFIX);
}

TEST(FolderKeys, FolderInsideAModule) {
  // The literal is split because b is a hex digit and would otherwise be absorbed into the \x02
  // escape.
  std::string key = mfolder_key("Anatomie > Cœur",
                                "Valves\x02"
                                "bis");
  EXPECT_EQ(key, std::string("\x01") +
                     "mdossier:Anatomie > Cœur\x02Valves\x02"
                     "bis");
  EXPECT_TRUE(is_mfolder_key(key));
  EXPECT_FALSE(is_folder_key(key));
  // Only the first \x02 separates module from folder, so a later one stays in the folder name.
  EXPECT_EQ(mfolder_parts(key), std::make_pair(std::string("Anatomie > Cœur"), std::string("Valves\x02"
                                                                                           "bis")));
  EXPECT_FALSE(is_mfolder_key(""));
  EXPECT_FALSE(is_mfolder_key(FAV_KEY));
  EXPECT_EQ(mfolder_parts(mfolder_key("Anatomie", "")),
            std::make_pair(std::string("Anatomie"), std::string()));
  // Without a separator, the whole remainder is the module and the folder name is empty.
  EXPECT_EQ(mfolder_parts(std::string(MFOLDER_PREFIX) + "Anatomie"),
            std::make_pair(std::string("Anatomie"), std::string()));
}

}  // namespace
}  // namespace korvane

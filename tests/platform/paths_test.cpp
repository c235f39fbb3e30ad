/*
 * Checks how the data folder is chosen from a `PathEnvironment` filled by hand, so that most tests
 * never depend on the real environment. The fixture builds app, temp and home folders under one
 * temporary root; each test then sets the variables it needs and looks at the folder and problem
 * text that come back. The choice goes from the named folder to portable mode, then to the
 * installed locations, with a private fallback when the folder cannot be used. The last test reads
 * the program-wide values instead, and needs SOLLVANTA_DATA set for the whole process.
 */
#include "platform/paths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/storage/constants.h"

namespace korvane {
namespace {
namespace fs = std::filesystem;

struct PathsFixture : ::testing::Test {
  QTemporaryDir tmp;
  PathEnvironment env;
  std::string root;

  void SetUp() override {
    root = tmp.path().toStdString();
    fs::create_directories(root + "/app");
    fs::create_directories(root + "/tmp");
    fs::create_directories(root + "/home");
    env.app_dir = root + "/app";
    env.temp_dir = root + "/tmp";
    env.home = root + "/home";
  }
};

TEST_F(PathsFixture, ChosenFolderWinsOverPortableAndLocalAppData) {
  fs::create_directories(root + "/chosen");
  // An empty portable.txt beside the program is enough to turn portable mode on.
  std::ofstream(root + "/app/portable.txt");
  env.localappdata = root + "/lad";
  env.sollvanta_data = root + "/chosen";
  DataFolders r = resolve_data_folders(env);
  EXPECT_EQ(r.data_dir, root + "/chosen");
  EXPECT_EQ(r.problem, "");

  env.sollvanta_data = "";  // empty counts as unset: portable mode applies
  r = resolve_data_folders(env);
  EXPECT_EQ(r.data_dir, root + "/app");
  EXPECT_EQ(r.problem, "");
}

TEST_F(PathsFixture, MissingChosenFolderIsReportedAndNeverCreated) {
  // Two ways to be unusable: a path that does not exist, and one that exists but is a plain file.
  for (std::string chosen : {root + "/nothing/here", root + "/afile"}) {
    std::ofstream(root + "/afile");
    env.sollvanta_data = chosen;
    // Without a runtime folder, the fallback has to go under `env.temp_dir`.
    env.xdg_runtime_dir = std::nullopt;
    DataFolders r = resolve_data_folders(env);
    EXPECT_EQ(r.problem,
              "Le dossier de données indiqué par SOLLVANTA_DATA est introuvable\u00a0:\n" + chosen);
    EXPECT_FALSE(fs::is_directory(chosen));
    EXPECT_EQ(fs::path(r.data_dir).filename(), "Sollvanta_sans_donnees");
    EXPECT_TRUE(fs::is_directory(r.data_dir));
    // The fallback sits in a folder only we can enter.
    struct stat st {};
    // `lstat` looks at the entry itself, so a link standing in for the folder would not pass on
    // its target's mode. The mask 077 keeps the group and other bits: 0700 gives 0, 0750 gives
    // 050.
    ASSERT_EQ(::lstat(fs::path(r.data_dir).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
}

TEST_F(PathsFixture, FallbackRefusesAForeignOrOpenRuntimeFolder) {
  // A shared, world-writable runtime folder, or a link planted in its place, is never used.
  fs::create_directories(root + "/open");
  fs::permissions(root + "/open", fs::perms::all);
  env.xdg_runtime_dir = root + "/open";
  fs::create_directories(root + "/elsewhere");
  // The link takes the exact name the fallback would use, which ends in the effective user id.
  // With both candidates refused, the result is empty.
  fs::create_directory_symlink(root + "/elsewhere", root + "/tmp/sollvanta-" + std::to_string(::geteuid()));
  EXPECT_EQ(private_runtime_dir(env), "");
  // Removes the link and not its target. The runtime folder is still open to all, so the answer
  // now comes from the temp folder.
  fs::remove(root + "/tmp/sollvanta-" + std::to_string(::geteuid()));
  EXPECT_EQ(private_runtime_dir(env), root + "/tmp/sollvanta-" + std::to_string(::geteuid()));
}

TEST_F(PathsFixture, InstalledFolderFollowsLocalAppDataThenXdg) {
  env.localappdata = root + "/lad";
  EXPECT_EQ(resolve_data_folders(env).data_dir, root + "/lad/Sollvanta");
  // Empty is treated like unset here too, so the search moves on to the XDG folder.
  env.localappdata = "";
  env.xdg_data_home = root + "/xdg";
  EXPECT_EQ(resolve_data_folders(env).data_dir, root + "/xdg/Sollvanta");
  // With neither variable, the folder is .local/share under the home, and resolving also creates
  // it.
  env.xdg_data_home = std::nullopt;
  DataFolders r = resolve_data_folders(env);
  EXPECT_EQ(r.data_dir, root + "/home/.local/share/Sollvanta");
  EXPECT_TRUE(fs::is_directory(r.data_dir));
}

TEST_F(PathsFixture, DataFolderThatCannotBeCreatedIsReported) {
  std::ofstream(root + "/afile");
  // Creation fails for two reasons: the parent is a plain file, or its name of 300 characters is
  // over the 255 that common Linux file systems allow. The problem names the wanted folder while
  // `data_dir` already points to a usable fallback.
  for (std::string base : {root + "/afile", root + "/" + std::string(300, 'n')}) {
    env.localappdata = base;
    DataFolders r = resolve_data_folders(env);
    EXPECT_EQ(r.problem, "Le dossier de données ne peut pas être créé\u00a0:\n" + base + "/Sollvanta")
        << base;
    EXPECT_EQ(fs::path(r.data_dir).filename(), "Sollvanta_sans_donnees") << base;
    EXPECT_TRUE(fs::is_directory(r.data_dir)) << base;
  }
}

// Only a data folder other than the one the program picks by itself counts as another: the
// variable naming that very folder, however written, changes nothing.
TEST_F(PathsFixture, TheDefaultDataFolderIsTheOneChosenWithoutTheVariable) {
  env.xdg_data_home = root + "/xdg";
  fs::create_directories(root + "/xdg/Sollvanta");
  fs::create_directories(root + "/other");
  fs::create_directory_symlink(root + "/xdg/Sollvanta", root + "/lien");
  const std::string own = root + "/xdg/Sollvanta";
  // `variable` is what SOLLVANTA_DATA holds, `data_dir` the folder in use that is put to the
  // question.
  struct Case {
    std::optional<std::string> variable;
    std::string data_dir;
    bool is_default;
  };
  // A trailing slash, a "/./" or a link to the same folder still counts as the default, so
  // comparing the texts would not do. A missing folder does not count.
  const Case cases[] = {
      {std::nullopt, own, true},
      {"", own, true},
      {own, own, true},
      {own + "/", own + "/", true},
      {root + "/xdg/./Sollvanta", root + "/xdg/./Sollvanta", true},
      {root + "/lien", root + "/lien", true},
      {root + "/other", root + "/other", false},
      {root + "/missing", root + "/missing", false},
  };
  for (const auto& c : cases) {
    env.sollvanta_data = c.variable;
    EXPECT_EQ(is_default_data_dir(env, c.data_dir), c.is_default) << c.variable.value_or("(unset)");
  }
  // Portable mode is the program's own choice too.
  std::ofstream(root + "/app/portable.txt");
  env.sollvanta_data = root + "/app";
  EXPECT_TRUE(is_default_data_dir(env, root + "/app"));
  // Once portable.txt exists the default is the app folder, so the folder that was the default
  // above no longer is.
  env.sollvanta_data = own;
  EXPECT_FALSE(is_default_data_dir(env, own));
}

TEST(Paths, ProgramWideValuesUseTheTestDataFolder) {
  EXPECT_EQ(DATA_PROBLEM(), "");
  EXPECT_EQ(DATA_DIR(), qEnvironmentVariable("SOLLVANTA_DATA").toStdString());
  EXPECT_EQ(DATA_FILE(), DATA_DIR() + "/modules_fiches.json");
  EXPECT_EQ(IMAGES_DIR(), DATA_DIR() + "/images_stockees");
  EXPECT_TRUE(fs::is_directory(IMAGES_DIR()));
  EXPECT_TRUE(is_frozen());
  EXPECT_FALSE(DATA_DIR_IS_DEFAULT());
  EXPECT_EQ(std::string(FAV_KEY), "\xE2\xAD\x90 Favoris");
}

}  // namespace
}  // namespace korvane

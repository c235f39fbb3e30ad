/*
 * Checks which Google Drive or OneDrive folder wins on a machine, which service a path falls in,
 * and which online backups are found. Facts about the machine reach the code through a CloudProbe:
 * the Windows rules run on sets and maps, the native ones on a temporary folder behind the system
 * probe. The fakes are read at call time, so a test changes folders or variables between calls and
 * expects the next answer to follow.
 */
#include "core/backup/cloud.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/backup/backup.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A Windows computer made of a set of folders, drives, variables and registry values.
struct FakeWindows {
  std::set<std::string> dirs;
  std::vector<std::string> drives{"C:\\"};
  std::map<std::string, std::string> env, registry;
  // The lambdas capture this, so a probe must not outlive its FakeWindows. Folder lookups are
  // exact string matches: the code under test has to ask for a path spelled just as the test
  // stored it.
  CloudProbe probe() const {
    CloudProbe p;
    p.windows = true;
    p.fixed_drives = [this] { return drives; };
    p.registry = [this](const std::string& key, const std::string& value) -> std::optional<std::string> {
      auto it = registry.find(key + "\\" + value);
      if (it == registry.end()) return std::nullopt;
      return it->second;
    };
    // An unset variable reads as an empty string, whereas a missing registry value is nullopt.
    p.env = [this](const char* name) {
      auto it = env.find(name);
      return it == env.end() ? std::string() : it->second;
    };
    p.is_dir = [this](const std::string& path) { return dirs.contains(path); };
    p.home = "C:\\Users\\lina";
    p.current_dir = "C:\\Users\\lina\\Desktop";
    return p;
  }
};

TEST(Cloud, GoogleDriveDriveOrderBeforeNameOrderThenHomeThenOldLayout) {
  FakeWindows w;
  w.drives = {"C:\\", "G:\\"};
  EXPECT_EQ(cloud::google_drive(w.probe()), std::nullopt);
  w.dirs = {"C:\\Users\\lina\\Google Drive"};
  EXPECT_EQ(cloud::google_drive(w.probe()), "C:\\Users\\lina\\Google Drive");
  w.dirs.insert("C:\\Users\\lina\\Google Drive\\My Drive");
  EXPECT_EQ(cloud::google_drive(w.probe()), "C:\\Users\\lina\\Google Drive\\My Drive");
  w.dirs.insert("C:\\Users\\lina\\Meine Ablage");
  EXPECT_EQ(cloud::google_drive(w.probe()), "C:\\Users\\lina\\Meine Ablage");
  // Both names sit on one drive, so name order decides and Mon Drive beats My Drive. Below, C:\My
  // Drive beats them in turn, since an earlier drive counts before a better name.
  w.dirs.insert("G:\\My Drive");
  w.dirs.insert("G:\\Mon Drive");
  EXPECT_EQ(cloud::google_drive(w.probe()), "G:\\Mon Drive");
  w.dirs.insert("C:\\My Drive");
  EXPECT_EQ(cloud::google_drive(w.probe()), "C:\\My Drive");
}

TEST(Cloud, OneDriveEnvironmentBeforeRegistryPersonalFirst) {
  FakeWindows w;
  // D:\gone is not in dirs, so the first variable is passed over and the next one answers.
  w.env = {{"OneDriveConsumer", "D:\\gone"}, {"OneDrive", "D:\\OneDrive"}};
  w.dirs = {"D:\\OneDrive", "E:\\Work"};
  EXPECT_EQ(cloud::onedrive(w.probe()), "D:\\OneDrive");
  w.env.clear();
  w.registry["Software\\Microsoft\\OneDrive\\Accounts\\Business1\\UserFolder"] = "E:\\Work";
  EXPECT_EQ(cloud::onedrive(w.probe()), "E:\\Work");
  EXPECT_EQ(cloud::targets(w.probe()), (std::vector<cloud::Target>{{"OneDrive", "E:\\Work"}}));
  EXPECT_EQ(cloud::backup_dir("E:\\Work", w.probe()), "E:\\Work\\Sollvanta_sauvegardes");
  EXPECT_FALSE(cloud::google_drive_installed(w.probe()));
  w.env["LOCALAPPDATA"] = "C:\\Users\\lina\\AppData\\Local";
  // No Google Drive folder exists here; DriveFS under LOCALAPPDATA is enough to count as
  // installed.
  w.dirs.insert("C:\\Users\\lina\\AppData\\Local\\Google\\DriveFS");
  EXPECT_TRUE(cloud::google_drive_installed(w.probe()));
}

TEST(Cloud, WhereUnderWindowsAndNativeRules) {
  FakeWindows w;
  w.dirs = {"G:\\Mon Drive", "G:\\"};
  w.drives = {"G:\\"};
  // OneDrive is the whole G: drive and Google Drive a folder inside it, so a path under Mon Drive
  // matches both and Google Drive must win.
  w.env = {{"OneDrive", "G:\\"}};
  struct Case {
    const char* path;
    std::optional<std::string> service;
  } windows_cases[] = {
      {"", std::nullopt},
      {"G:\\Mon Drive", "Google Drive"},
      {"g:/mon drive/Sollvanta_sauvegardes", "Google Drive"},
      {"G:\\Mon Drive\\", "Google Drive"},
      {"G:\\Mon Drive\\..\\Mon Drive\\x", "Google Drive"},
      {"G:\\Mon Drive2", "OneDrive"},  // the drive root belongs to OneDrive here
      {"C:\\Mon Drive", std::nullopt},
  };
  for (const auto& c : windows_cases) EXPECT_EQ(cloud::where(c.path, w.probe()), c.service) << c.path;

  // The same questions here: case counts, "\" is a letter of a name.
  QTemporaryDir home;
  const std::string h = home.path().toStdString();
  fs::create_directories(h + "/My Drive");
  CloudProbe native = system_cloud_probe();
  native.home = h;
  native.env = [](const char*) { return std::string(); };
  native.current_dir = h;
  struct NativeCase {
    std::string path;
    std::optional<std::string> service;
  } native_cases[] = {
      {h + "/My Drive", "Google Drive"},      {h + "/My Drive/", "Google Drive"},
      {"My Drive/sub", "Google Drive"},       {h + "/x/../My Drive/a", "Google Drive"},
      {h + "/my drive", std::nullopt},        {h + "/My Drive2", std::nullopt},
      {h + "/My Drive\\..\\x", std::nullopt},  // one name with backslashes in it
  };
  for (const auto& c : native_cases) EXPECT_EQ(cloud::where(c.path, native), c.service) << c.path;
}

// Writes one day's backup archive, replacing a file of the same name. A failed ASSERT returns from
// this helper only, and the calling test goes on.
void daily(const fs::path& folder, const std::string& day, const std::string& manifest) {
  fs::create_directories(folder);
  int err = 0;
  zip_t* z = zip_open((folder / ("fiches_" + day + ".zip")).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // The final 0 of zip_source_buffer leaves the buffer with the caller: libzip reads manifest when
  // zip_close writes the archive, so it must live until then.
  zip_file_add(z, "korvane_sauvegarde.json", zip_source_buffer(z, manifest.data(), manifest.size(), 0), 0);
  zip_file_add(z, "modules_fiches.json", zip_source_buffer(z, "{}", 2, 0), 0);
  ASSERT_EQ(zip_close(z), 0);
}

TEST(Cloud, OnlineBackupsNewestDayFirstDamagedNewestDropsItsService) {
  QTemporaryDir home;
  const fs::path h = home.path().toStdString();
  CloudProbe p = system_cloud_probe();
  p.home = h.string();
  p.env = [h](const char* name) { return std::string(name) == "OneDrive" ? (h / "OneDrive").string() : ""; };
  const std::string m = R"({"format":"korvane-sauvegarde","nb_fiches":3})";
  daily(h / "Mon Drive" / "Sollvanta_sauvegardes", "2026-03-02", m);
  daily(h / "OneDrive" / "Sollvanta_sauvegardes", "2026-03-05", m);
  auto found = cloud::online_backups(p);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "OneDrive");
  EXPECT_EQ(found[0].manifest["nb_fiches"], 3);
  daily(h / "Mon Drive" / "Sollvanta_sauvegardes", "2026-03-05", m);
  EXPECT_EQ(cloud::online_backups(p)[0].name, "Google Drive");  // same day: the order of the services
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next search. This damaged file has the newest day, and Google Drive disappears although its
  // two older archives are still there.
  std::ofstream(h / "Mon Drive" / "Sollvanta_sauvegardes" / "fiches_2026-03-09.zip") << "abîmé";
  found = cloud::online_backups(p);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "OneDrive");
}

}  // namespace
}  // namespace korvane

/*
 * Exercises a folder lock and a cleanup routine against real files in a temporary directory
 * created fresh for each test. The lock tests judge ownership by the state acquire returns and by
 * the lock file on disk. The cleanup test plants near-miss names, ages and file types, then checks
 * both the returned count and what survives.
 */
#include "core/state/data_lock.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DataLock : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  std::string dir() const { return tmp.path().toStdString(); }
};

TEST_F(DataLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto first = std::make_unique<DataFolderLock>(dir());
  ASSERT_EQ(first->acquire(0), DataFolderLock::State::Held);
  EXPECT_TRUE(fs::is_regular_file(fs::path(dir()) / DataFolderLock::FILE_NAME));

  DataFolderLock second(dir());
  EXPECT_EQ(second.acquire(0), DataFolderLock::State::HeldElsewhere);
  // Destroying the holder releases the lock and deletes its file; the pointer lets that happen
  // while second is still alive to retry.
  first.reset();
  EXPECT_FALSE(fs::exists(fs::path(dir()) / DataFolderLock::FILE_NAME));
  EXPECT_EQ(second.acquire(0), DataFolderLock::State::Held);
}

TEST_F(DataLock, AFolderThatCannotHoldALockFileIsNoOtherCopy) {
  std::ofstream(fs::path(dir()) / "fichier") << "x";
  // A regular file stands where the folder should be, which must be reported differently from a
  // lock held elsewhere.
  DataFolderLock lock((fs::path(dir()) / "fichier").string());
  EXPECT_EQ(lock.acquire(0), DataFolderLock::State::Unavailable);
}

TEST_F(DataLock, OnlyOldLeftoversOfTheAtomicWriterGo) {
  const fs::path folder(dir());
  fs::create_directory(folder / "sous");
  fs::create_directory(folder / ".tmp_dossier_00.json");
  const fs::path outside = folder / "sous" / "cible.json";
  struct Entry {
    std::string name;
    bool old;
    bool removed;
  };
  // Removable names have ten lowercase letters, digits or underscores between .tmp_ and .json;
  // abcdefghi has nine and stays.
  const std::vector<Entry> entries = {
      {".tmp_abcdefghij.json", true, true},  {".tmp_0123456789.json", true, true},
      {".tmp_a_b_c_d_e_.json", true, true},  {".tmp_abcdefghij.json.bak", true, false},
      {".tmp_abcdefghi.json", true, false},  {".tmp_ABCDEFGHIJ.json", true, false},
      {"tmp_abcdefghijk.json", true, false}, {".tmp_recent0000.json", false, false},
      {"modules_fiches.json", true, false},  {"sous/.tmp_abcdefghij.json", true, false},
  };
  const auto started = fs::file_time_type::clock::now();
  for (const Entry& e : entries) {
    std::ofstream(folder / e.name) << "{}";
    // Ages are set around the same instant later passed as the cutoff, so test speed cannot change
    // the outcome.
    fs::last_write_time(folder / e.name, e.old ? started - 1h : started + 1s);
  }
  std::ofstream(outside) << "{}";
  fs::last_write_time(outside, started - 1h);
  // The name fits and the target is an hour old, so a check that followed links could count a
  // fourth removal.
  fs::create_symlink(outside, folder / ".tmp_lien000000.json");
  fs::last_write_time(folder / ".tmp_dossier_00.json", started - 1h);

  EXPECT_EQ(remove_write_leftovers(dir(), started), 3);
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(folder / e.name), !e.removed) << e.name;
  EXPECT_TRUE(fs::is_symlink(folder / ".tmp_lien000000.json"));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::is_directory(folder / ".tmp_dossier_00.json"));
  EXPECT_EQ(remove_write_leftovers((folder / "absent").string(), started), 0);
}

}  // namespace
}  // namespace korvane

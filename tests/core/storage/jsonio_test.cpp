/*
 * Checks the writing, loading and copying of JSON data files against a real temporary folder, and
 * the date text taken from the program clock. Most tests put raw bytes on disk, call one function,
 * then look at the bytes, the permission bits and the folder's listing, so that a stray temporary
 * file or a lost link shows up. Failure is reported in three ways: writes and plain copies throw
 * FileError, loads give a value paired with an optional error text, and the backup of a corrupt
 * file gives an empty optional. Where a name or a date depends on the time, a ManualClock is
 * installed first and held by a DefaultClockScope.
 */
#include "core/storage/jsonio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/bytes.h"
#include "../../support/file_size_limit.h"
#include "core/clock/clock.h"
#include "core/error.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::put;
using korvane::testing::slurp;

// Follows links, so a link gives the mode of its target. The mask keeps the permission bits and
// drops the "unknown" flag, which lets the result be compared with octal numbers such as 0640.
int mode_of(const fs::path& p) {
  return static_cast<int>(fs::status(p).permissions() & fs::perms::mask);
}

// Sorted because a directory is listed in no set order. Subfolders and links are listed too, but
// not entered: comparing the whole list is how the tests prove that no temporary file stays
// behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class JsonFiles : public ::testing::Test {
 protected:
  // Removed with its contents when the fixture goes; each test gets a fixture of its own, so names
  // may be reused from test to test.
  QTemporaryDir tmp;
  fs::path dir() const { return fs::path(tmp.path().toStdString()); }
};

TEST_F(JsonFiles, WritesTheExactBytesAndReplacesTheTarget) {
  const fs::path target = dir() / "modules_fiches.json";
  put(target, "old");
  Json card = Json::object();
  card["type"] = "standard";
  card["question"] = "Cœur ⭐";
  // A whole number held as a double must come out as 3.0, not 3, and the members in the order they
  // were set.
  card["ease"] = 3.0;
  ModuleCollection data;
  data["Anatomie"]->push_back(make_fiche(card));

  atomic_write_json(target.string(), data);
  const std::string expected =
      "{\"Anatomie\":[{\"type\":\"standard\",\"question\":\"Cœur ⭐\",\"ease\":3.0}]}";
  EXPECT_EQ(slurp(target), expected);
  // The target alone: a temporary file left by the write would be listed here.
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"modules_fiches.json"});

  // The Json form of the same content gives the same file.
  atomic_write_json(target.string(), Json::parse(expected));
  EXPECT_EQ(slurp(target), expected);

  auto [read, error] = load_collection(target.string());
  EXPECT_FALSE(error);
  EXPECT_EQ(dump_json(read), expected);
}

// A large file is read in parts, on several threads: the parts meet exactly, whatever its size.
TEST_F(JsonFiles, LargeFilesAreReadWhole) {
  const fs::path target = dir() / "modules_fiches.json";
  // Lengthens the last key by 0, 1 or 7 bytes, which shifts the file's size and so the places
  // where the parts meet. With 0 the last key is empty.
  for (size_t extra : {size_t(0), size_t(1), size_t(7)}) {
    std::string text = "{\"M\":[";
    // Grows past 9 MiB (9 << 20 = 9437184 bytes). Each string starts with its own number and its
    // run of x goes from 200 to 212, so a part read twice, skipped or misplaced would change the
    // text.
    for (int c = 0; text.size() < (size_t(9) << 20); ++c)
      text += (c ? ",\"" : "\"") + std::to_string(c) + std::string(200 + size_t(c) % 13, 'x') + "\"";
    text += "],\"" + std::string(extra, 'n') + "\":[]}";
    put(target, text);
    auto [read, error] = load_collection(target.string());
    // The error text is read only when the assertion fails, that is when there is one.
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(dump_json(read), text) << extra;
    auto [value, value_error] = load_json(target.string(), Json());
    EXPECT_FALSE(value_error);
    EXPECT_EQ(dump_json(value), text) << extra;
  }
  // Every large file's buffer, given back on a thread of its own, is gone once this returns.
  settle_file_buffers();
}

TEST_F(JsonFiles, FailedWritesLeaveTheDiskAsItWas) {
  put(dir() / "keep.json", "old");
  // Rename over a folder fails: the temporary file is removed and the folder stays.
  fs::create_directory(dir() / "target.json");
  EXPECT_THROW(atomic_write_json((dir() / "target.json").string(), Json::object()), FileError);
  EXPECT_TRUE(fs::is_directory(dir() / "target.json"));

  // A parent that is a file: nothing can be created.
  EXPECT_THROW(atomic_write_json((dir() / "keep.json" / "x.json").string(), Json::object()), FileError);

  // A name longer than the system allows: the rename fails.
  EXPECT_THROW(atomic_write_json((dir() / (std::string(300, 'n') + ".json")).string(), Json::object()),
               FileError);

  // A value without JSON form fails before any file exists.
  EXPECT_THROW(atomic_write_json((dir() / "keep.json").string(), Json::binary({1})), Error);

  // After all the failed writes, just the two entries made by this test: no temporary file and no
  // half-made target.
  EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"keep.json", "target.json"}));
  EXPECT_EQ(slurp(dir() / "keep.json"), "old");
}

TEST_F(JsonFiles, WritesThroughLinksAndKeepsThem) {
  fs::create_directories(dir() / "real");
  put(dir() / "real" / "cards.json", "old");
  const struct {
    std::string link;
    // A relative target is resolved from the link's own folder, not from the working directory.
    // The order of the cases matters: chain.json goes through relative.json, which the first case
    // creates.
    fs::path points_to;
    std::string target;  // under dir()
  } cases[] = {
      {"relative.json", "real/cards.json", "real/cards.json"},
      {"chain.json", dir() / "relative.json", "real/cards.json"},
      {"dangling.json", "real/new.json", "real/new.json"},
  };
  for (const auto& c : cases) {
    fs::create_symlink(c.points_to, dir() / c.link);
    // Holds the link's name, so the second write to real/cards.json cannot pass on what the first
    // one left there.
    const Json value = {{"written_through", c.link}};
    atomic_write_json((dir() / c.link).string(), value);
    // symlink_status looks at the link itself; a status that follows links would report the
    // regular file behind it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir() / c.link))) << c.link;
    EXPECT_EQ(slurp(dir() / c.target), dump_json(value)) << c.link;
    EXPECT_EQ(load_json((dir() / c.link).string(), Json()).first, value) << c.link;
  }
  // Neither the links' folder nor the target's keeps a temporary file.
  EXPECT_EQ(names_in(dir()),
            (std::vector<std::string>{"chain.json", "dangling.json", "real", "relative.json"}));
  EXPECT_EQ(names_in(dir() / "real"), (std::vector<std::string>{"cards.json", "new.json"}));
}

TEST_F(JsonFiles, SavingKeepsTheModeOfTheFileItReplaces) {
  const struct {
    std::string name;
    int old_mode;  // -1: no file yet
    bool through_link;
    int expected;
  } cases[] = {
      {"private.json", 0600, false, 0600}, {"shared.json", 0640, false, 0640},
      {"open.json", 0666, false, 0666},    {"linked.json", 0604, true, 0604},
      {"new.json", -1, false, 0600},
  };
  for (const auto& c : cases) {
    fs::path target = dir() / c.name;
    if (c.old_mode >= 0) {
      put(target, "old");
      // Set explicitly, since the mode of a newly created file also depends on the process's
      // umask.
      fs::permissions(target, fs::perms(c.old_mode));
    }
    fs::path written = target;
    if (c.through_link) {
      written = dir() / ("link_to_" + c.name);
      fs::create_symlink(c.name, written);
    }
    atomic_write_json(written.string(), Json::object());
    // Read from the target, not the link: for linked.json the 0604 of the file behind the link
    // must survive, while a file that did not exist starts at 0600.
    EXPECT_EQ(mode_of(target), c.expected) << c.name;
    EXPECT_EQ(slurp(target), "{}") << c.name;
  }
}

TEST_F(JsonFiles, CopiesAreWholeOrAbsent) {
  // A file like a real cards file, copied once the disk has room for 266 of its 600 KB only.
  const fs::path source = dir() / "modules_fiches.json";
  const std::string content(600 * 1024, 'x');
  put(source, content);
  fs::permissions(source, fs::perms(0640));
  const fs::path kept = dir() / "earlier_copy.json";
  put(kept, "earlier");
  {
    // Bounds written files to 272384 bytes against a source of 614400, so both copies fail part
    // way. The inner block ends the limit before the copy that must succeed.
    testing::FileSizeLimit full_disk(266 * 1024);
    EXPECT_FALSE(backup_corrupt_file(source.string()));
    EXPECT_THROW(copy_file_atomically(source.string(), kept.string()), FileError);
  }
  // Neither failed copy leaves a partial file, and the earlier copy keeps its content.
  EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"earlier_copy.json", "modules_fiches.json"}));
  EXPECT_EQ(slurp(kept), "earlier");

  // With room, the copy is whole and as private as the original.
  auto copy = backup_corrupt_file(source.string());
  ASSERT_TRUE(copy);
  EXPECT_EQ(slurp(*copy), content);
  EXPECT_EQ(mode_of(*copy), 0640);
  // The source, the earlier copy and the new one.
  EXPECT_EQ(names_in(dir()).size(), 3u);
}

TEST_F(JsonFiles, LoadTellsMissingFromUnreadable) {
  const Json fallback = {{"default", true}};
  put(dir() / "empty.json", "");
  put(dir() / "bom.json", "\xEF\xBB\xBF{}");
  put(dir() / "list.json", "[1,\"é\"]");
  // A lone 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, so the text is
  // invalid.
  put(dir() / "latin1.json", "\"caf\xE9\"");
  fs::create_directory(dir() / "folder.json");
  // The link exists though its target does not: this counts as an error, unlike none.json below,
  // where there is no entry at all.
  fs::create_symlink("absent.json", dir() / "dangling.json");
  // A link to itself, which the system cannot resolve.
  fs::create_symlink("loop.json", dir() / "loop.json");

  auto [missing, no_error] = load_json((dir() / "none.json").string(), fallback);
  EXPECT_EQ(missing, fallback);
  EXPECT_FALSE(no_error);

  for (const char* bad :
       {"empty.json", "bom.json", "latin1.json", "folder.json", "dangling.json", "loop.json"}) {
    auto [value, error] = load_json((dir() / bad).string(), fallback);
    EXPECT_EQ(value, fallback) << bad;
    ASSERT_TRUE(error) << bad;
    EXPECT_FALSE(error->empty()) << bad;
  }

  auto [list, list_error] = load_json((dir() / "list.json").string(), fallback);
  EXPECT_FALSE(list_error);
  EXPECT_EQ(list, Json::parse("[1,\"é\"]"));
}

TEST_F(JsonFiles, LoadCollectionFollowsTheCardsFileRules) {
  put(dir() / "list.json", "[]");
  put(dir() / "cut.json", "{\"M\":[{\"type\":\"standard\",\"question\":\"Q");
  put(dir() / "odd.json", "{\"M\":\"not cards\"}");
  fs::create_symlink("absent.json", dir() / "dangling.json");

  // A missing file and a top-level list both count as an empty collection, with no error.
  for (const char* quiet : {"none.json", "list.json"}) {
    auto [data, error] = load_collection((dir() / quiet).string());
    EXPECT_TRUE(data.empty()) << quiet;
    EXPECT_FALSE(error) << quiet;
  }
  // Text cut inside a string, a module whose value is not a list, and a link to nothing: still an
  // empty collection, but with an error.
  for (const char* loud : {"cut.json", "odd.json", "dangling.json"}) {
    auto [data, error] = load_collection((dir() / loud).string());
    EXPECT_TRUE(data.empty()) << loud;
    EXPECT_TRUE(error) << loud;
  }
}

TEST_F(JsonFiles, OnlyRegularFilesOfASaneSizeAreRead) {
  // Neither read nor waited for: a pipe, a device, and a file far larger than any data file (sparse,
  // so that it takes no room), each refused with a French reason.
  ASSERT_EQ(::mkfifo((dir() / "pipe.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir() / "zero.json");
  {
    std::ofstream huge(dir() / "huge.json", std::ios::binary);
    // Writing one byte at offset 2^30 + 1 makes the file 1073741826 bytes long, just over 1 GiB.
    huge.seekp((std::streamoff(1) << 30) + 1);
    huge.put('}');
  }
  const std::pair<const char*, const char*> cases[] = {
      {"pipe.json", "ce n'est pas un fichier ordinaire"},
      {"zero.json", "ce n'est pas un fichier ordinaire"},
      {"huge.json", "bien trop volumineux"},
  };
  for (const auto& [name, why] : cases) {
    auto [data, error] = load_collection((dir() / name).string());
    EXPECT_TRUE(data.empty()) << name;
    ASSERT_TRUE(error) << name;
    EXPECT_NE(error->find(why), std::string::npos) << *error;
    // With no error, the empty text does not contain the reason, so the check fails instead of
    // reading an empty optional.
    EXPECT_NE(load_json((dir() / name).string(), Json()).second.value_or("").find(why), std::string::npos)
        << name;
  }
  // Nor copied: the pipe and the link themselves are moved aside.
  for (const char* name : {"pipe.json", "zero.json"}) {
    // Tried before the backup, which moves the entry away from this name.
    EXPECT_THROW(copy_file_atomically((dir() / name).string(), (dir() / "copie.json").string()), FileError);
    const auto aside = backup_corrupt_file((dir() / name).string());
    ASSERT_TRUE(aside) << name;
    // Looks at the name itself, without following the link to the device.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir() / name))) << name;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(*aside))) << name;
  }
}

TEST_F(JsonFiles, CorruptCopyNames) {
  // Fixes the time at 2026-03-04 05:06:07, hence the _20260304_050607 in the names expected below.
  DefaultClockScope clock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
  fs::create_directories(dir() / "data.old");
  const struct {
    std::string file;
    std::string base;
    // The stamp goes before the last dot of the file name: a dot in a folder's name does not
    // count, nor does a leading one, and archive.tar.gz splits before .gz.
    std::string ext;
  } cases[] = {
      {"modules_fiches.json", "modules_fiches", ".json"},
      {"data.old/tasks", "data.old/tasks", ""},
      {".config", ".config", ""},
      {"archive.tar.gz", "archive.tar", ".gz"},
  };
  for (const auto& c : cases) {
    const fs::path source = dir() / c.file;
    put(source, "{broken");
    // Thirty hours back, so that a copy stamped with the moment of copying could not match.
    const auto old_time = fs::last_write_time(source) - std::chrono::hours(30);
    fs::last_write_time(source, old_time);

    auto copy = backup_corrupt_file(source.string());
    ASSERT_TRUE(copy) << c.file;
    EXPECT_EQ(*copy, (dir() / c.base).string() + ".corrompu_20260304_050607" + c.ext);
    EXPECT_EQ(slurp(*copy), "{broken");
    EXPECT_EQ(fs::last_write_time(*copy), old_time);
  }
}

TEST_F(JsonFiles, CorruptCopyOverwritesAndReportsFailures) {
  auto clock = std::make_shared<ManualClock>();
  DefaultClockScope installed(clock);
  const fs::path source = dir() / "tasks.json";
  put(source, "v1");
  auto first = backup_corrupt_file(source.string());
  put(source, "v2");
  auto second = backup_corrupt_file(source.string());
  ASSERT_TRUE(first && second);
  // Within one second: one copy, the newer.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(slurp(*second), "v2");
  // The source and a single copy: backing up a regular file leaves it in place.
  EXPECT_EQ(names_in(dir()).size(), 2u);
  // The stamp in the name counts seconds, so one second more gives a new name and the earlier copy
  // is kept.
  clock->advance(1);
  auto third = backup_corrupt_file(source.string());
  ASSERT_TRUE(third);
  EXPECT_NE(*third, *second);
  EXPECT_EQ(names_in(dir()).size(), 3u);
  // Nothing to copy, or a folder: an empty optional, not an exception.
  EXPECT_FALSE(backup_corrupt_file((dir() / "absent.json").string()));
  fs::create_directory(dir() / "folder.json");
  EXPECT_FALSE(backup_corrupt_file((dir() / "folder.json").string()));
}

TEST(TodayStr, IsTheProgramClocksLocalDateInIsoForm) {
  // One second before midnight on the last day of February, 2026 not being a leap year: the next
  // second changes both day and month.
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
  DefaultClockScope installed(clock);
  EXPECT_EQ(today_str(), "2026-02-28");
  clock->advance(1);  // read again at every call: midnight is crossed
  EXPECT_EQ(today_str(), "2026-03-01");
}

}  // namespace
}  // namespace korvane

/*
 * Exercises the course store from file to memory and back, then new course records, picture names
 * and paths, and the release date. A load has three outcomes: a missing file gives a fresh store,
 * an unreadable one gives a fresh store plus a copy of the old bytes, and a valid one can be saved
 * again byte for byte. The fixture gives each test its own temporary folder and a manual clock, so
 * the dates and copy names expected here are constant.
 */
#include "core/cours/store.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../../support/bytes.h"
#include "core/clock/clock.h"
#include "core/error.h"

namespace korvane::cours {
namespace {

namespace fs = std::filesystem;

using testing::put;
using testing::slurp;

// Sorted because directory iteration has no specified order.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The members initialise in declaration order, and dir needs tmp just as file needs dir. The time
// 09:07:42 shows up as 090742 in the name of a copy and as 09:07 in a course record.
struct CoursStoreTest : ::testing::Test {
  QTemporaryDir tmp;
  fs::path dir{tmp.path().toStdString()};
  std::string file = (dir / "mes_cours.json").string();
  DefaultClockScope clock{std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 3), QTime(9, 7, 42)))};
};

TEST_F(CoursStoreTest, MissingFileGivesAFreshEmptyStoreEachTime) {
  Loaded a = load_all(file);
  EXPECT_EQ(a.store.dump(), R"({"v":1,"cours":[]})");
  EXPECT_FALSE(a.unreadable);
  // Changes the first result before loading again, to show that two loads share no default object.
  a.store["cours"].push_back(1);
  EXPECT_EQ(load_all(file).store.dump(), R"({"v":1,"cours":[]})");
  EXPECT_TRUE(names_in(dir).empty());  // nothing copied, nothing written
}

TEST_F(CoursStoreTest, RoundTripKeepsExactBytesAndUnknownKeys) {
  // Accents and an emoji stay raw, keys keep their order, an unknown top-level key survives, and a
  // store without "v" gets none.
  const std::string bytes =
      "{\"cours\":[{\"id\":\"0123456789ab\",\"titre\":\"C\xC5\x93ur \xF0\x9F\xAB\x80 "
      "\xC3\xA9t\xC3\xA9\",\"html\":\"<p>x</p>\",\"extra\":3.0}],\"z\":{\"b\":1,\"a\":[]}}";
  put(file, bytes);
  Loaded got = load_all(file);
  EXPECT_FALSE(got.unreadable);
  // The byte comparison also covers details a parsed comparison would miss: 3.0 must not become 3,
  // and "b" must stay before "a" inside "z".
  save_all(got.store, file);
  EXPECT_EQ(slurp(file), bytes);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"mes_cours.json"});  // no temporary left

  save_all(load_all((dir / "none.json").string()).store, file);
  EXPECT_EQ(slurp(file), R"({"v":1,"cours":[]})");
}

TEST_F(CoursStoreTest, UnreadableFileIsCopiedAsideAndReportedBeforeAnyWrite) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"invalid JSON", "{\"cours\":[{\"titre\":"},
      {"not UTF-8", "{\"cours\":[{\"titre\":\"\xFF\xFE\"}]}"},
      {"a list", "[]"},
      {"cours not a list", "{\"cours\":{}}"},
      {"no cours", "{\"v\":1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock does not move, so every case produces the same copy name. Emptying the folder
    // keeps one case's copy from meeting the next one's.
    fs::remove_all(dir);
    fs::create_directories(dir);
    put(file, c.bytes);
    Loaded got = load_all(file);
    EXPECT_EQ(got.store.dump(), R"({"v":1,"cours":[]})");
    EXPECT_TRUE(got.unreadable);
    ASSERT_TRUE(got.copy.has_value());
    EXPECT_EQ(fs::path(*got.copy).filename().string(), "mes_cours.corrompu_20261203_090742.json");
    EXPECT_EQ(slurp(*got.copy), c.bytes);
    EXPECT_EQ(slurp(file), c.bytes);  // reading alone changes nothing
  }
}

TEST_F(CoursStoreTest, FailedSaveLeavesThePreviousFile) {
  put(file, R"({"v":1,"cours":[]})");
  Json d = load_all(file).store;
  d["cours"].push_back(new_course());
  // A folder where the file should be: the write fails whatever the user.
  const fs::path blocked = dir / "blocked.json";
  // Creating the inner folder also creates blocked.json itself as a directory.
  fs::create_directories(blocked / "x");
  EXPECT_THROW(save_all(d, blocked.string()), Error);
  // A value with no JSON form fails before anything touches the file.
  Json bad = d;
  // The byte 0xFF cannot occur in UTF-8, so the title cannot be written out as JSON.
  bad["cours"][0]["titre"] = std::string("\xFF");
  EXPECT_THROW(save_all(bad, file), Error);
  // The store in memory holds one course by now, so the empty list on disk shows that neither
  // failed save reached this file.
  EXPECT_EQ(slurp(file), R"({"v":1,"cours":[]})");
}

TEST_F(CoursStoreTest, NewCourseRecord) {
  const Json a = new_course();
  const Json b = new_course("Anatomie > Cœur");
  // The id differs at each call and is spliced into the expected text. The key order, the defaults
  // and the two dates are compared literally.
  EXPECT_EQ(
      a.dump(),
      "{\"id\":" + a["id"].dump() +
          R"(,"titre":"Nouveau cours","module":"","html":"","texte":"","cree":"2026-12-03 09:07","modifie":"2026-12-03 09:07"})");
  EXPECT_EQ(b["module"], "Anatomie > Cœur");
  EXPECT_TRUE(std::regex_match(a["id"].get<std::string>(), std::regex("[0-9a-f]{12}")));
  // Both records are made at the same frozen time, so the time alone cannot tell their ids apart.
  EXPECT_NE(a["id"], b["id"]);
  EXPECT_EQ(now(), "2026-12-03 09:07");
}

TEST_F(CoursStoreTest, ImageNameAndPath) {
  const QString images = QString::fromStdString((dir / "images_stockees").string());
  QDir().mkpath(images + "/sous");
  const QString inside = images + "/a.png";
  QImage(4, 4, QImage::Format_RGB32).save(inside);
  const QString outside = QString::fromStdString((dir / "b.png").string());
  QImage(4, 4, QImage::Format_RGB32).save(outside);

  EXPECT_EQ(image_name(inside, images), "a.png");
  EXPECT_EQ(image_name(images + "/./sous/../a.png", images), "a.png");
  EXPECT_EQ(image_name(inside, images + "/"), "a.png");
  // Only a picture directly in the image folder is shortened to its bare name. One in a subfolder,
  // or outside, comes back as it was given.
  EXPECT_EQ(image_name(images + "/sous/c.png", images), images + "/sous/c.png");
  EXPECT_EQ(image_name(outside, images), outside);

  const struct {
    QString name;
    QString path;
  } cases[] = {
      {"", ""},
      {"a.png", images + "/a.png"},
      {"gone.png", images + "/gone.png"},  // no check for a bare name
      {outside, outside},
      {QString::fromStdString((dir / "nowhere" / "lost.png").string()), images + "/lost.png"},
      {QUrl::fromLocalFile(outside).toString(), outside},
      // A relative name reaches nothing outside the image folder.
      {"../b.png", ""},
      {"sous/c.png", ""},
      {"sous\\c.png", ""},
      {"..", ""},
      {".", ""},
      {QString::fromStdString((dir / "nowhere" / "..").string()) + "/..", ""},
  };
  // An absolute path that exists is kept. One that does not falls back to its file name in the
  // image folder, so nowhere/lost.png gives images/lost.png, although that file does not exist
  // either.
  for (const auto& c : cases) EXPECT_EQ(image_path(c.name, images), c.path) << c.name.toStdString();
}

TEST(CoursRelease, OpensOnTheFirstOfDecember) {
  EXPECT_FALSE(released("2026-11-30"));
  EXPECT_TRUE(released("2026-12-01"));
  EXPECT_TRUE(released("2027-01-02"));
  EXPECT_EQ(release_label(), "1er décembre");
  DefaultClockScope before{std::make_shared<ManualClock>(QDateTime(QDate(2026, 11, 30), QTime(23, 59)))};
  EXPECT_FALSE(released());
  // Takes over from the earlier clock while both scopes are alive, one minute later, and they are
  // undone in reverse order.
  DefaultClockScope after{std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 1), QTime(0, 0)))};
  EXPECT_TRUE(released());
}

}  // namespace
}  // namespace korvane::cours

/*
 * Exercises the garden's path between memory and jardin_zen.json: load reads and cleans the file,
 * sanitize drops what cannot be drawn, file_form bounds the strokes, and save writes the result.
 * Each test that touches the disk works in its own temporary folder, and compares raw bytes where
 * the exact form matters. The rounding to one decimal is checked on its own.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/error.h"
#include "core/storage/json_format.h"
#include "core/zen/garden.h"

namespace korvane::zen {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so the comparisons are exact; a file that
// cannot be opened reads as an empty string.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The count includes the leading "r": stroke(5) is the tag and four numbers.
Json stroke(int elements) {
  Json s = Json::array({"r"});
  for (int i = 1; i < elements; ++i) s.push_back(1.5);
  return s;
}

TEST(GardenFile, FirstVisitWritesTheThreeKeysInOrder) {
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString();
  Loaded first = load(dir);
  EXPECT_EQ(first.garden, empty_garden());
  EXPECT_FALSE(first.set_aside);
  first.garden["ops"].push_back(Json::array({"r", 100.0, 412.3, 104.0, 100.0}));
  Json item = Json::object();
  item["k"] = "pierre";
  item["x"] = 500.0;
  item["y"] = 300.0;
  item["r"] = 20.5;
  item["seed"] = 42;
  first.garden["items"].push_back(item);
  // Neither the extra key nor the changed version reaches the file, which still says "v":1 and
  // holds three keys.
  first.garden["extra"] = true;
  first.garden["v"] = 2;
  save(dir, first.garden);
  EXPECT_EQ(
      read(dir + "/jardin_zen.json"),
      R"({"v":1,"ops":[["r",100.0,412.3,104.0,100.0]],"items":[{"k":"pierre","x":500.0,"y":300.0,"r":20.5,"seed":42}]})");
  EXPECT_EQ(load(dir).garden, parse_json(read(dir + "/jardin_zen.json")));
}

TEST(GardenFile, StrokesTrimmedOldestFirstToTheBound) {
  Json garden = empty_garden();
  garden["ops"].push_back(stroke(5));
  // The bound counts tags as well as coordinates: 5 + (MAX_POINTS - 5) is exactly MAX_POINTS.
  garden["ops"].push_back(stroke(MAX_POINTS - 5));
  EXPECT_EQ(file_form(garden)["ops"].size(), 2U);  // exactly the bound: all written
  // Three elements over the bound cost the whole oldest stroke of five, leaving MAX_POINTS - 2.
  garden["ops"].push_back(stroke(1 + 2));          // one stroke more
  const Json trimmed = file_form(garden);
  ASSERT_EQ(trimmed["ops"].size(), 2U);
  EXPECT_EQ(trimmed["ops"][0].size(), size_t(MAX_POINTS - 5));
  EXPECT_EQ(garden["ops"].size(), 3U);  // the record keeps every stroke
  Json huge = empty_garden();
  // A single stroke over the bound is dropped whole, not cut short.
  huge["ops"].push_back(stroke(MAX_POINTS + 1));
  EXPECT_TRUE(file_form(huge)["ops"].empty());
}

TEST(GardenFile, LoadKeepsOnlyWhatCanBeDrawn) {
  // Stroke coordinates are clamped to 0..1000 by 0..640 and an unpaired last number is dropped, so
  // -5,700,2000,3,7 becomes 0,640,1000,3. Items are refused instead of clamped: x at 1001, or a
  // radius of 0.5 or 61, loses the item, while 0, 640 and 60 are accepted.
  const Json parsed = parse_json(R"({"v":2,"ops":[
      ["o",1,2],["r",10,20,30.5,40],[],0,"texte",["r",-5,700,2000,3,7],["r",1,"x"],["r",NaN,1]],
    "items":[
      {"k":"pierre","x":10,"y":20,"r":14,"seed":-7},
      {"k":"mousse","x":1001,"y":20,"r":14,"seed":1},
      {"k":3,"x":10,"y":20,"r":14,"seed":1},
      {"k":"feuille","x":10,"y":20,"r":0.5,"seed":1},
      {"k":"feuille","x":10,"y":20,"r":61,"seed":1},
      {"k":"feuille","x":10,"y":Infinity,"r":12,"seed":1},
      {"k":"feuille","x":10,"y":20,"r":12,"seed":1.5},
      {"k":"feuille","x":0,"y":640,"r":60,"seed":4294967297},
      {"k":"mousse","x":5,"y":6,"r":20}]})");
  const auto clean = sanitize(parsed);
  ASSERT_TRUE(clean);
  EXPECT_EQ((*clean)["ops"], parse_json(R"([["r",10,20,30.5,40],["r",0.0,640.0,1000.0,3]])"));
  const Json& items = (*clean)["items"];
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0]["seed"], 7);
  // 4294967297 is 2^32 + 1, hence 1.
  EXPECT_EQ(items[1]["seed"], 1);  // |seed| mod 2^32
  EXPECT_EQ(items[2]["seed"], 0);  // absent
  EXPECT_FALSE(sanitize(parse_json(R"([1,2])")));
  EXPECT_FALSE(sanitize(parse_json(R"({"ops":[]})")));
  EXPECT_FALSE(sanitize(parse_json(R"({"ops":{},"items":[]})")));
}

TEST(GardenFile, AnUnreadableFileIsSetAsideBeforeStartingEmpty) {
  // In turn: a byte order mark before valid JSON, broken JSON, a root that is not an object, and a
  // missing "items".
  const char* bad[] = {"\xEF\xBB\xBF{\"v\":1,\"ops\":[],\"items\":[]}", "{pas du json", "[1,2,3]",
                       "{\"ops\":[]}"};
  for (const char* bytes : bad) {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    write(dir + "/jardin_zen.json", bytes);
    const Loaded l = load(dir);
    EXPECT_EQ(l.garden, empty_garden()) << bytes;
    ASSERT_TRUE(l.set_aside) << bytes;
    EXPECT_NE(l.set_aside->find("jardin_zen.corrompu_"), std::string::npos);
    EXPECT_EQ(read(*l.set_aside), bytes);
  }
  EXPECT_EQ(load("").garden, empty_garden());
}

TEST(GardenFile, AFailedSaveThrowsAndLeavesTheOldFile) {
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString();
  // The folder occupies the target name, so the write cannot succeed whatever rights the test runs
  // with.
  fs::create_directory(dir + "/jardin_zen.json");  // a folder where the file should be
  EXPECT_THROW(save(dir, empty_garden()), Error);
  EXPECT_TRUE(fs::is_directory(dir + "/jardin_zen.json"));
  EXPECT_NO_THROW(save("", empty_garden()));
}

// Exact ties go to the even digit: 0.25 gives 0.2. 0.35 is stored slightly below its decimal value
// and gives 0.3; multiplying by ten first would yield exactly 3.5 and lose that difference.
TEST(GardenFile, OneDecimalRoundingFollowsTheBinaryValue) {
  struct Case {
    double in, out;
  } cases[] = {{123.44, 123.4}, {78.96, 79.0},    {0.25, 0.2},   {0.35, 0.3},   {0.15, 0.1},
               {2.05, 2.0},     {999.95, 1000.0}, {-1.25, -1.2}, {640.0, 640.0}};
  for (const Case& c : cases) EXPECT_EQ(round1(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace korvane::zen

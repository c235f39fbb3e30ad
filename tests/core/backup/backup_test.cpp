/*
 * Makes, reads and restores backups on real files in a temporary folder. The fixture lays out a
 * data folder, its image folder and a place for archives, and fixes the clock that the expected
 * names and dates come from. Archives are either made by the program or built here entry by entry,
 * some then altered byte by byte to be damaged or to lie about their content. Refused restores are
 * mostly judged by comparing the data folder before and after. Python's zipfile and sha256sum
 * serve as independent readers, so both programs must be installed where the tests run.
 */
#include "core/backup/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "../../support/program_output.h"
#include "core/backup/backup_rules.h"
#include "core/clock/clock.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "core/text/text_bound.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Replaces what the file held. The stream is a temporary, so it is closed by the end of the
// statement and the next line of a test can read the file.
void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string, so tests that care about presence check
// it separately.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A data folder with its image folder, a place for archives and a fixed clock.
struct BackupTest : ::testing::Test {
  // Members are initialised in the order they are declared: root needs tmp and folders needs root,
  // so these three must stay in this order.
  QTemporaryDir tmp;
  fs::path root{tmp.path().toStdString()};
  BackupFolders folders{(root / "data").string(), (root / "data" / "images_stockees").string()};
  // This moment appears in the expected values below: "2026-03-14 18:05" in manifests,
  // "2026-03-14" in the daily archive's name and "2026-03-14_180512" in the safety folder's name.
  DefaultClockScope clock{std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 14), QTime(18, 5, 12)))};

  void SetUp() override {
    // Creating the image folder also creates the data folder above it.
    fs::create_directories(folders.images_dir);
    fs::create_directories(root / "out");
  }
  fs::path data(const char* name) const { return fs::path(folders.data_dir) / name; }
  // A content of each data file that its reader in the program takes, naming the file.
  static std::string own_content(const std::string& name) {
    // The restore checks the shape of the data files, so the tasks must be a list. The file's own
    // name inside each content makes two files swapped by mistake show up.
    if (name == "tasks.json") return "[\"tasks.json\"]";
    if (name == "mes_cours.json") return R"({"cours":[],"f":"mes_cours.json"})";
    return "{\"f\":\"" + name + "\"}";
  }
  void all_data_files() {
    // Five cards: three in A and two in B. The member n is no list and counts for nothing.
    write(data("modules_fiches.json"), R"({"A":[{},{},{}],"B":[{},{}],"n":5})");
    for (const char* name : BACKUP_FILES)
      if (std::string(name) != "modules_fiches.json") write(data(name), own_content(name));
  }
};

// An archive written by hand, for the restore's refusals.
void make_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::vector<std::string>& links = {}) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  // A fatal assertion leaves this helper only, not the test that called it. It also needs a
  // function returning void.
  ASSERT_NE(z, nullptr);
  auto add = [&](const std::string& name, const std::string& bytes) {
    // The final 0 tells libzip not to take over the buffer, and it does not copy it either. The
    // bytes are read in zip_close, so they must stay alive until then.
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_GUESS);
    // The archive owns the source only once the entry is added. After a failure it is still ours
    // to free.
    if (i < 0) {
      ADD_FAILURE() << "entry refused by the writer: " << name << " " << zip_strerror(z);
      zip_source_free(s);
    }
    return i;
  };
  for (const auto& [name, bytes] : entries) add(name, bytes);
  for (const auto& name : links) {
    // Static so that the buffer outlives the loop and is still there when zip_close reads it.
    static const std::string target = "/etc/passwd";
    zip_int64_t i = add(name, target);
    // The upper 16 bits of the attributes hold the Unix mode, and S_IFLNK there makes the entry a
    // symbolic link whose content is its target.
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
  }
  // The archive is written here, so errors of the disk or of an entry's data show up at this
  // point.
  ASSERT_EQ(zip_close(z), 0);
}

const std::string MANIFEST =
    R"({"format":"korvane-sauvegarde","v":1,"date":"2026-03-01 10:00","nb_fiches":2})";

TEST_F(BackupTest, FullArchiveLayoutAsAnotherZipReaderSeesIt) {
  all_data_files();
  // One data file is left out to show that a backup works without it.
  fs::remove(data("tasks.json"));
  write(fs::path(folders.images_dir) / "2025" / "scan.png", std::string(300, 'x'));
  write(fs::path(folders.images_dir) / "écho.png", "img");
  std::vector<std::pair<long long, long long>> calls;
  const std::string dest = (root / "out" / "b.zip").string();
  Json summary = backup_create(
      dest, [&](long long d, long long t) { calls.emplace_back(d, t); }, folders);
  EXPECT_EQ(summary["fiches"], 5);
  EXPECT_EQ(summary["images"], 2);
  EXPECT_EQ(summary["taille"], static_cast<long long>(fs::file_size(dest)));
  EXPECT_FALSE(fs::exists(dest + ".tmp"));
  // The missing tasks file is still counted; no image number is a multiple of 20 here.
  std::vector<std::pair<long long, long long>> expected{{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}};
  // The total of 8 is the six data files and the two pictures.
  EXPECT_EQ(calls, expected);

  // Prints each entry's name, its method (8 is deflate, 0 is stored), whether bit 0x800 marks the
  // name as UTF-8, and its year, then the manifest as an escaped string.
  const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    print(i.filename, i.compress_type, i.flag_bits & 0x800 != 0, i.date_time[0])
print(repr(z.read('korvane_sauvegarde.json').decode('utf-8')))
)";
  const testing::ProgramOutput py = testing::program_output({"python3", "-c", script, dest});
  ASSERT_EQ(py.status, 0);
  const std::string& out = py.out;
  const std::string expected_listing =
      "korvane_sauvegarde.json 8 False 2026\n"
      "modules_fiches.json 8 False ";
  // The manifest must be the first entry and the cards file the second. The entries after them are
  // looked for in any order.
  EXPECT_EQ(out.rfind(expected_listing, 0), 0u) << out;
  // Data files are deflated and pictures stored as they are. The UTF-8 mark is set for "écho.png",
  // whose name is not plain ASCII, and not for the other names.
  for (const char* line :
       {"config_app.json 8 False", "historique_revisions.json 8 False", "packs_progression.json 8 False",
        "mes_cours.json 8 False", "images_stockees/2025/scan.png 0 False", "images_stockees/écho.png 0 True"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("tasks.json"), std::string::npos);
  EXPECT_EQ(out.find("images_stockees/\n"), std::string::npos);  // no folder entries
  // The manifest is indented by one space and its date stops at the minute. The \\n are repr's
  // escapes for the line breaks.
  EXPECT_NE(
      out.find("'{\\n \"format\": \"korvane-sauvegarde\",\\n \"v\": 1,\\n \"date\": \"2026-03-14 18:05\",\\n "
               "\"nb_fiches\": 5,\\n \"nb_images\": 2\\n}'"),
      std::string::npos)
      << out;
}

// A large cards file is deflated on several threads before the archive is written: another reader
// must find the very bytes, their CRC checked, and the restore must bring them back.
TEST_F(BackupTest, ALargeCardsFileReadsBackWhole) {
  all_data_files();
  std::string cards = "{\"A\":[";
  // Goes on until the text passes 6 MiB, with a number in each card so that they differ.
  for (int i = 0; cards.size() < (6u << 20); ++i)
    cards +=
        "{\"question\":\"Carte " + std::to_string(i) + " sur le cœur\",\"n\":" + std::to_string(i * 7) + "},";
  // The empty card after the last comma makes the list valid JSON again.
  cards += "{}]}";
  write(data("modules_fiches.json"), cards);
  const std::string dest = (root / "out" / "grand.zip").string();
  backup_create(dest, {}, folders);
  // Text this repetitive shrinks far below a third, so a cards file that was merely stored would
  // fail here.
  EXPECT_LT(fs::file_size(dest), cards.size() / 3);

  const char* script = R"(
import sys, zipfile, hashlib
z = zipfile.ZipFile(sys.argv[1])
i = z.getinfo('modules_fiches.json')
print(i.compress_type, i.file_size, hashlib.sha256(z.read(i)).hexdigest())
)";
  const testing::ProgramOutput py = testing::program_output({"python3", "-c", script, dest});
  const testing::ProgramOutput sum =
      testing::program_output({"sha256sum", data("modules_fiches.json").string()});
  ASSERT_EQ(py.status, 0);
  ASSERT_EQ(sum.status, 0);
  // sha256sum prints 64 hexadecimal digits, then the file's name.
  const std::string digest = sum.out.substr(0, 64);
  EXPECT_EQ(py.out, "8 " + std::to_string(cards.size()) + " " + digest + "\n");

  // The file is overwritten first, so the equality after the restore can only come from the
  // archive.
  write(data("modules_fiches.json"), "{}");
  backup_restore(dest, {}, folders);
  EXPECT_EQ(read(data("modules_fiches.json")), cards);
}

// The count reads the cards file by blocks of 1 MiB; it must give what the rule gives on the whole
// parsed file, whatever falls on a block's edge.
TEST_F(BackupTest, CardCountByTheRuleOverAFileReadByParts) {
  // Must equal the reader's block size for the edge cases to fall where they should. The opening
  // of across takes 7 bytes, the filler BLOCK - 12 and the closing quote and comma 2, so the
  // number starts 3 bytes before the edge: "123" ends one block and "4567" begins the next.
  constexpr size_t BLOCK = size_t(1) << 20;
  // A text entry that puts the number after it across the first block's end.
  const std::string across = "{\"A\":[\"" + std::string(BLOCK - 12, 'x') + "\",1234567";
  // In the repeated module the last list [3] replaces [1,2], which with B gives 2. Nested lists
  // count as part of their one entry. A text that is not valid to its very end counts 0, even
  // after complete lists. The entry of three blocks gives one text and two empty cards in A plus
  // one in B, so 4.
  const struct {
    const char* what;
    std::string text;
    long long cards;
  } cases[] = {
      {"lists counted, other members not", R"({"A":[{},{},{}],"B":[{},{}],"n":5})", 5},
      {"a repeated module keeps its last list", R"({"A":[1,2],"A":[3],"B":[4]})", 2},
      {"lists inside entries count nothing", R"({"A":[[1,2],{"x":[3,4]}]})", 2},
      {"white space anywhere", " \n{ \"A\" : [ 1 , 2 ] ,\t\"B\":[]}\r\n", 2},
      {"the data files' words for numbers", R"({"A":[NaN,Infinity,-Infinity]})", 3},
      {"no map", "[1,2,3]", 0},
      {"empty map", "{}", 0},
      {"empty file", "", 0},
      {"cut short", R"({"A":[1,2])", 0},
      {"something after the map", R"({"A":[1,2]} x)", 0},
      {"a number across the block's end", across + "]}", 2},
      {"a number across the block's end, then garbage", across + "x]}", 0},
      {"an entry of three blocks", "{\"A\":[\"" + std::string(3 * BLOCK, 'y') + "\",{},{}],\"B\":[1]}", 4},
  };
  int n = 0;
  for (const auto& c : cases) {
    write(data("modules_fiches.json"), c.text);
    // A cards file that cannot be parsed does not stop the backup, it only brings the count to 0.
    // Each case writes to an archive of its own.
    Json summary = backup_create((root / "out" / ("c" + std::to_string(n++) + ".zip")).string(), {}, folders);
    EXPECT_EQ(summary["fiches"], c.cards) << c.what;
  }
}

TEST_F(BackupTest, ProgressOfImagesEveryTwentieth) {
  all_data_files();
  for (int i = 0; i < 45; ++i) write(fs::path(folders.images_dir) / ("i" + std::to_string(i)), "x");
  std::vector<long long> done;
  backup_create((root / "out" / "b.zip").string(),
                [&](long long d, long long t) {
                  // 6 data files and 45 pictures.
                  EXPECT_EQ(t, 51);
                  done.push_back(d);
                },
                folders);
  // Each data file is reported, then each twentieth picture by its own number: 20 and 40, without
  // the six files before them.
  EXPECT_EQ(done, (std::vector<long long>{1, 2, 3, 4, 5, 6, 20, 40}));
}

TEST_F(BackupTest, FailedBackupKeepsTheOlderArchive) {
  all_data_files();
  const fs::path dest = root / "out" / "b.zip";
  write(dest, "old");
  // Where the temporary archive should go stands a folder: the writing fails.
  fs::create_directories(dest.string() + ".tmp/x");
  EXPECT_THROW(backup_create(dest.string(), {}, folders), Error);
  // The new archive is written under the temporary name first, so a failure there never reaches
  // the bytes under the final name.
  EXPECT_EQ(read(dest), "old");
}

TEST_F(BackupTest, ReadInfoRefusesWhatIsNotABackup) {
  const fs::path p = root / "out" / "x.zip";
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"missing file", [] {}},
      {"text named .zip", [&] { write(p, "pas une archive"); }},
      {"zip without manifest",
       [&] {
         make_zip(p, {{"modules_fiches.json", "{}"}});
       }},
      {"manifest without cards file",
       [&] {
         make_zip(p, {{"korvane_sauvegarde.json", MANIFEST}});
       }},
      {"manifest not JSON",
       [&] {
         make_zip(p, {{"korvane_sauvegarde.json", "{"}, {"modules_fiches.json", "{}"}});
       }},
      {"manifest not UTF-8",
       [&] {
         make_zip(p, {{"korvane_sauvegarde.json", "{\"format\":\"\xff\"}"}, {"modules_fiches.json", "{}"}});
       }},
      {"manifest a list",
       [&] {
         make_zip(p, {{"korvane_sauvegarde.json", "[1]"}, {"modules_fiches.json", "{}"}});
       }},
      {"other format",
       [&] {
         make_zip(p, {{"korvane_sauvegarde.json", R"({"format":"pack"})"}, {"modules_fiches.json", "{}"}});
       }},
  };
  for (const auto& c : cases) {
    // The cases share one path, and a file left from the previous case would hide the missing one.
    fs::remove(p);
    c.make();
    // Caught by hand because the sentence matters as well as the type: each of these reasons gives
    // the same words.
    try {
      backup_read_info(p.string());
      ADD_FAILURE() << c.what;
    } catch (const NotABackup& e) {
      EXPECT_STREQ(e.what(), "Ce fichier n'est pas une sauvegarde Sollvanta.") << c.what;
    }
  }
  // A higher version and unknown members are no reason to refuse, and the manifest comes back with
  // them.
  make_zip(p, {{"korvane_sauvegarde.json", R"({"format":"korvane-sauvegarde","v":7,"x":[1]})"},
               {"modules_fiches.json", "{}"}});
  EXPECT_EQ(backup_read_info(p.string()), parse_json(R"({"format":"korvane-sauvegarde","v":7,"x":[1]})"));
}

TEST_F(BackupTest, RestoreTakesDataFilesKeepsASafetyCopyAndAddsImagesOnly) {
  all_data_files();
  write(fs::path(folders.images_dir) / "both.png", "mine");
  const fs::path archive = root / "out" / "b.zip";
  // The archive mixes what a restore takes with what it must ignore: a data file's name inside a
  // subfolder, a file the program does not know, and a picture that already exists here with other
  // bytes.
  make_zip(archive, {{"korvane_sauvegarde.json", MANIFEST},
                     {"modules_fiches.json", R"({"M":[{}]})"},
                     {"tasks.json", "[\"t\"]"},
                     {"sub/tasks.json", "no"},
                     {"notes.txt", "no"},
                     {"images_stockees/both.png", "theirs"},
                     {"images_stockees/new/one.png", "new"}});
  std::string safety = backup_restore(archive.string(), {}, folders).safety;
  EXPECT_EQ(safety, (fs::path(folders.data_dir) / "avant_restauration_2026-03-14_180512").string());
  EXPECT_EQ(read(fs::path(safety) / "modules_fiches.json"), R"({"A":[{},{},{}],"B":[{},{}],"n":5})");
  // The safety copy holds all six data files, also those the archive does not replace, and nothing
  // else.
  EXPECT_EQ(std::distance(fs::directory_iterator(safety), fs::directory_iterator()), 6);
  EXPECT_EQ(read(data("modules_fiches.json")), R"({"M":[{}]})");
  EXPECT_EQ(read(data("tasks.json")), "[\"t\"]");
  EXPECT_EQ(read(data("mes_cours.json")), own_content("mes_cours.json"));  // absent from the archive
  EXPECT_FALSE(fs::exists(data("notes.txt")));
  EXPECT_FALSE(fs::exists(fs::path(folders.data_dir) / "sub"));
  // A picture already present wins over the archive's, because restoring adds pictures and never
  // replaces them.
  EXPECT_EQ(read(fs::path(folders.images_dir) / "both.png"), "mine");
  EXPECT_EQ(read(fs::path(folders.images_dir) / "new" / "one.png"), "new");
  EXPECT_FALSE(fs::exists(data("tasks.json.restore")));
  for (const auto& e : fs::directory_iterator(folders.data_dir))  // no scratch folder stays behind
    EXPECT_NE(e.path().filename().string().rfind(".restauration_", 0), 0u) << e.path();
}

// A cards file written by an older version may hold a text beyond a card's bound: the restored
// file holds it cut with its note, the others as they were, and the archive keeps it whole.
TEST_F(BackupTest, RestoreCutsTextsBeyondTheCardBoundAndSaysHowMany) {
  std::string big;
  // Alternates a character of four bytes with one of a single byte, so a bound counted in bytes
  // would cut at another place than one counted in characters.
  for (long long i = 0; i < text::MAX_TEXT_CHARS + 7; ++i) big += i % 2 ? "r" : "🦴";
  const Json cards = {{"Os", Json::array({{{"type", "standard"}, {"question", "q"}, {"reponse", big}},
                                          {{"type", "standard"}, {"question", "court"}, {"reponse", "r"}}})}};
  const fs::path archive = root / "out" / "vieille.zip";
  make_zip(archive, {{"korvane_sauvegarde.json", MANIFEST}, {"modules_fiches.json", dump_json(cards)}});
  const std::string archived = read(archive);
  const RestoreDone done = backup_restore(archive.string(), {}, folders);
  EXPECT_EQ(done.texts_cut, 1);
  const Json restored = parse_json(read(data("modules_fiches.json")));
  const std::string answer = restored["Os"][0]["reponse"].get<std::string>();
  // The note is part of the bound: the cut text and its note together have exactly the allowed
  // length.
  EXPECT_EQ(text::utf8_length(answer), text::MAX_TEXT_CHARS);
  EXPECT_TRUE(answer.ends_with(text::CUT_NOTE));
  EXPECT_EQ(restored["Os"][1], cards["Os"][1]);
  // The cut applies to the restored file and the archive's bytes stay untouched.
  EXPECT_EQ(read(archive), archived);
  EXPECT_NE(restore_done_text(done.safety, done.texts_cut).find("1 texte coupé"), std::string::npos);
}

// Every file and folder under root with its bytes (a folder as "/", a link as its target).
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).string();
    // Links are looked at first, since is_directory follows them and a link to a folder would
    // otherwise be recorded as a folder.
    if (e.is_symlink())
      out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else
      out[rel] = e.is_directory() ? "/" : read(e.path());
  }
  return out;
}

// Each case spoils one thing in an otherwise good restore and expects an Error that names the
// reason and says that nothing was changed. The cases share one data folder, which works because
// each failed restore must leave it as it found it.
TEST_F(BackupTest, AFailedRestoreLeavesTheDataFolderAsItWas) {
  all_data_files();
  write(fs::path(folders.images_dir) / "old.png", "old");
  // 1001 lists inside one another, which is valid JSON but nested further than the reader accepts.
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  const std::vector<std::pair<std::string, std::string>> good_files = {
      {"modules_fiches.json", R"({"M":[{"question":"q"}]})"},
      {"config_app.json", "{}"},
      {"historique_revisions.json", "{}"},
      {"tasks.json", "[]"},
      {"packs_progression.json", "{}"},
      {"mes_cours.json", R"({"cours":[]})"}};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // replacing the good ones by name
    RestoreLimits limits;
    const char* blocked = nullptr;  // a data file's name taken by a folder
    const char* says;
  };
  RestoreLimits small_total;
  // The three pictures of 60 bytes make 180 on their own, already above this cap.
  small_total.total_max = 150;
  RestoreLimits no_room;
  // Stands in for the disk: 4096 free bytes appear in the message as 4 Ko.
  no_room.free_space = [](const std::string&) { return std::optional<std::uint64_t>(4096); };
  const std::vector<Case> cases = {
      {"cards file cut short", {{"modules_fiches.json", R"({"M":[{"question":)"}}, {}, nullptr, "illisible"},
      {"cards file not a map", {{"modules_fiches.json", "[1,2]"}}, {}, nullptr, "illisible"},
      {"a module that is no list", {{"modules_fiches.json", R"({"M":5})"}}, {}, nullptr, "illisible"},
      {"a card deeper than the reader goes",
       {{"modules_fiches.json", "{\"M\":[{\"x\":" + deep + "}]}"}},
       {},
       nullptr,
       "illisible"},
      {"tasks that are no list", {{"tasks.json", "{}"}}, {}, nullptr, "illisible"},
      {"configuration that is garbage", {{"config_app.json", "\xff\xfe"}}, {}, nullptr, "illisible"},
      {"more in all than the cap", {}, small_total, nullptr, "dépasserait"},
      {"no room on the disk", {}, no_room, nullptr, ", il en reste 4 Ko."},
      {"a folder where a data file must go", {}, {}, "packs_progression.json", "packs_progression.json"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> entries{{"korvane_sauvegarde.json", MANIFEST}};
    // Taken by copy, so replacing the bytes for one case leaves good_files as it is for the next.
    for (auto [name, bytes] : good_files) {
      for (const auto& [other, replaced] : c.files)
        if (other == name) bytes = replaced;
      entries.emplace_back(name, bytes);
    }
    // These go to a subfolder that does not exist yet, so a restore that stopped halfway would
    // show in the snapshot.
    for (int k = 0; k < 3; ++k)
      entries.emplace_back("images_stockees/new/p" + std::to_string(k) + ".png",
                           std::string(60, char('a' + k)));
    const fs::path archive = root / "out" / ("hostile" + std::to_string(n++) + ".zip");
    make_zip(archive, entries);
    // The folder has a file in it, so it can be neither overwritten nor quietly removed without
    // the comparison noticing.
    if (c.blocked) {
      fs::remove(data(c.blocked));
      write(data(c.blocked) / "inside", "a folder of the student's");
    }
    const auto before = snapshot(folders.data_dir);
    try {
      backup_restore(archive.string(), {}, folders, c.limits);
      ADD_FAILURE() << c.what << ": restored";
    } catch (const NotABackup&) {
      ADD_FAILURE() << c.what << ": taken for no backup";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("vos fichiers n'ont pas été modifiés"), std::string::npos)
          << c.what;
    }
    // Covers the whole data folder, so a safety copy or scratch folder left behind fails too.
    EXPECT_EQ(snapshot(folders.data_dir), before) << c.what;
    // Puts the file back for the cases that follow.
    if (c.blocked) {
      fs::remove_all(data(c.blocked));
      write(data(c.blocked), own_content(c.blocked));
    }
  }
}

TEST_F(BackupTest, RestoreRefusesPictureNamesThatLeaveTheImageFolder) {
  // A link inside the image folder pointing outside it, which a picture entry could try to go through.
  fs::create_directories(root / "outside");
  fs::create_directory_symlink(root / "outside", fs::path(folders.images_dir) / "lien");
  // Parent steps, an absolute path after the prefix, a backslash, a drive letter, a control
  // character, a way through the link and a "." step. The entries are skipped one by one and the
  // restore goes on, as ok.png shows.
  const std::vector<std::string> refused = {
      "images_stockees/../evil.png",   "images_stockees/a/../../evil.png", "images_stockees//etc/evil.png",
      "images_stockees/a\\b.png",      "images_stockees/c:evil.png",       "images_stockees/ctl\x01.png",
      "images_stockees/lien/evil.png", "images_stockees/./evil.png",
  };
  std::vector<std::pair<std::string, std::string>> entries{{"korvane_sauvegarde.json", MANIFEST},
                                                           {"modules_fiches.json", "{}"}};
  for (const auto& n : refused) entries.emplace_back(n, "evil");
  entries.emplace_back("images_stockees/ok.png", "ok");
  const fs::path archive = root / "out" / "b.zip";
  // A data file's name is used for a link too, since a link is refused among the data files as
  // well as among the pictures.
  make_zip(archive, entries, {"images_stockees/link.png", "tasks.json"});
  backup_restore(archive.string(), {}, folders);
  EXPECT_EQ(read(fs::path(folders.images_dir) / "ok.png"), "ok");
  // The walk covers the whole temporary folder, because a parent step would land beside or above
  // the image folder.
  for (const auto& e : fs::recursive_directory_iterator(root))
    EXPECT_NE(e.path().filename(), "evil.png") << e.path();
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  // symlink_status looks at the link itself. Without it, a link whose target is absent would pass
  // as not existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(folders.images_dir) / "link.png")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data("tasks.json"))));
}

TEST_F(BackupTest, RestoreOfNotABackupCreatesNothing) {
  const fs::path archive = root / "out" / "b.zip";
  make_zip(archive, {{"modules_fiches.json", "{}"}});
  // The archive has a cards file but no manifest, and it is refused before the safety copy is
  // made.
  EXPECT_THROW(backup_restore(archive.string(), {}, folders), NotABackup);
  for (const auto& e : fs::directory_iterator(folders.data_dir))
    EXPECT_EQ(e.path().filename().string().rfind("avant_restauration_", 0), std::string::npos);
}

TEST_F(BackupTest, RestoreProgressAndTheMirrorBesideADailyArchive) {
  std::vector<std::pair<std::string, std::string>> entries{{"korvane_sauvegarde.json", MANIFEST},
                                                           {"modules_fiches.json", "{}"}};
  for (int i = 0; i < 43; ++i) entries.emplace_back("images_stockees/p" + std::to_string(i), "p");
  const fs::path archive = root / "out" / "fiches_2026-03-01.zip";
  make_zip(archive, entries);
  // Daily archives keep their pictures in a folder beside them, and a restore brings these back
  // along with the archive's own, subfolders included. An unfinished ".tmp" copy and a link in
  // that folder are left out.
  write(root / "out" / "images_stockees" / "m" / "mirror.png", "m");
  write(root / "out" / "images_stockees" / "half.png.tmp", "h");
  fs::create_symlink("/etc/hostname", root / "out" / "images_stockees" / "linked.png");
  std::vector<long long> done;
  backup_restore(
      archive.string(),
      [&](long long d, long long t) {
        EXPECT_EQ(t, 45);
        done.push_back(d);
      },
      folders);
  // Nothing is reported between the multiples of 20, nor at the end.
  EXPECT_EQ(done, (std::vector<long long>{20, 40}));
  EXPECT_EQ(read(fs::path(folders.images_dir) / "m" / "mirror.png"), "m");
  EXPECT_FALSE(fs::exists(fs::path(folders.images_dir) / "half.png.tmp"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(folders.images_dir) / "linked.png")));
}

// A real backup holds thousands of pictures: an archive of more entries than any holds is refused
// before anything is written, and the image mirror beside a daily archive counts with it; one of
// exactly as many restores.
TEST_F(BackupTest, RestoreRefusesMoreEntriesThanABackupHolds) {
  all_data_files();
  write(root / "out" / "images_stockees" / "mirror.png", "m");
  // Gives an archive of pictures + 2 entries, for the manifest and the cards file.
  const auto archive_of = [&](const std::string& name, size_t pictures) {
    std::vector<std::pair<std::string, std::string>> entries{{"korvane_sauvegarde.json", MANIFEST},
                                                             {"modules_fiches.json", "{}"}};
    // Empty pictures: cheap to make, and each would be a file of the image folder for good.
    for (size_t i = 0; i < pictures; ++i) entries.emplace_back("images_stockees/" + std::to_string(i), "");
    const fs::path archive = root / "out" / name;
    make_zip(archive, entries);
    return archive.string();
  };
  // Taken once: both refusals must leave this same state, so they have to run before the restore
  // that succeeds.
  const auto before = snapshot(folders.data_dir);
  const auto refused = [&](const std::string& archive, const RestoreLimits& limits,
                           const std::string& count) {
    try {
      backup_restore(archive, {}, folders, limits);
      ADD_FAILURE() << "restored " << archive;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("plus de " + count + " éléments"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("vos fichiers n'ont pas été modifiés"), std::string::npos);
    }
    EXPECT_EQ(snapshot(folders.data_dir), before);
  };
  // One picture fewer than the limit plus the two other entries is one entry too many. The limit
  // appears in the message with its digits grouped.
  refused(archive_of("many.zip", RESTORE_ENTRIES_MAX - 1), {}, "100\u202f000");

  RestoreLimits small;
  small.entries_max = 40;
  refused(archive_of("over.zip", 38), small, "40");  // 40 entries and the mirror's picture
  // 37 pictures, the two other entries and the mirror's picture make 40, exactly the limit, which
  // is still allowed.
  backup_restore(archive_of("at.zip", 37), {}, folders, small);
  // The pictures are numbered from 0, so "36" is the last of the 37.
  EXPECT_TRUE(fs::is_regular_file(fs::path(folders.images_dir) / "36"));
  EXPECT_EQ(read(fs::path(folders.images_dir) / "mirror.png"), "m");
}

TEST_F(BackupTest, DailyArchiveRefusalsLayoutAndRotation) {
  all_data_files();
  write(fs::path(folders.images_dir) / "a.png", "aaa");
  // Inside the data folder, by canonical path, however written.
  for (std::string inside :
       {folders.data_dir, folders.data_dir + "/sauv", folders.data_dir + "/x/../sauv/"}) {
    try {
      auto_create(inside, 14, folders);
      ADD_FAILURE() << inside;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Le dossier de sauvegarde doit être en dehors du dossier des données.");
    }
  }
  const fs::path out = root / "out" / "auto";
  for (const char* day : {"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04"})
    write(out / (std::string("fiches_") + day + ".zip"), "old");
  // The capitals keep this name out of the automatic form, so it is neither counted nor deleted.
  write(out / "FICHES_2026-01-01.zip", "not ours");
  Json summary = auto_create(out.string(), 3, folders);
  EXPECT_EQ(summary["fiches"], 5);
  EXPECT_EQ(summary["images_copiees"], 1);
  EXPECT_EQ(summary["chemin"], (out / "fiches_2026-03-14.zip").string());
  // Three are kept, newest first, today's among them. Those of the 1st and 2nd of March are gone.
  EXPECT_EQ(auto_list(out.string()), (std::vector<std::string>{(out / "fiches_2026-03-14.zip").string(),
                                                               (out / "fiches_2026-03-04.zip").string(),
                                                               (out / "fiches_2026-03-03.zip").string()}));
  EXPECT_TRUE(fs::exists(out / "FICHES_2026-01-01.zip"));
  // The pictures of a daily run go to a folder beside the archives, so an unchanged picture need
  // not be copied again each day.
  EXPECT_EQ(read(out / "images_stockees" / "a.png"), "aaa");
  Json info = backup_read_info(summary["chemin"].get<std::string>());
  EXPECT_EQ(dump_json(info),
            R"({"format":"korvane-sauvegarde","v":1,"auto":true,"nb_fiches":5,"nb_images":1,)"
            R"("date":"2026-03-14 18:05"})");
  // A second run of the day: the same size is not copied again, keep 0 keeps the newest only.
  write(fs::path(folders.images_dir) / "a.png", "bbb");
  // Today's archive already exists under this name and is replaced, so the run adds no second one.
  summary = auto_create(out.string(), 0, folders);
  EXPECT_EQ(summary["images_copiees"], 0);
  EXPECT_EQ(auto_list(out.string()).size(), 1u);
}

TEST_F(BackupTest, EmptyPcGuardKeepsRealBackups) {
  const fs::path out = root / "out" / "auto";
  fs::create_directories(out);
  // This test writes no data files, so the program has no cards. The 120 in the message comes from
  // the manifest, as the archive's cards file is an empty map.
  make_zip(out.string() + "/fiches_2026-03-10.zip",
           {{"korvane_sauvegarde.json", R"({"format":"korvane-sauvegarde","nb_fiches":120})"},
            {"modules_fiches.json", "{}"}});
  try {
    auto_create(out.string(), 14, folders);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(
        e.what(),
        "Ce PC n'a encore aucune fiche\u00a0: la sauvegarde existante (120 fiches) est gardée telle quelle. "
        "Pour la récupérer\u00a0: 📥 Restaurer une sauvegarde.");
  }
  // The refusal comes before anything is written: there is no archive for today and the old one is
  // still there.
  EXPECT_EQ(auto_list(out.string()).size(), 1u);
  // A review history, or cards of its own, lets the run go on.
  write(data("historique_revisions.json"), R"({"2026-03-13":4})");
  EXPECT_NO_THROW(auto_create(out.string(), 14, folders));
}

// The bytes of an archive, and the place of an entry's record in its central directory.
std::string file_bytes(const fs::path& p) {
  return read(p);
}
// Looks for the signature that opens each central record, where the name starts 46 bytes in. The
// comparison stops at the length of the given name, so a name that begins another entry's name
// could match that entry: pass a full name that is no such beginning.
size_t central_record(const std::string& zip, const std::string& name) {
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    if (zip.compare(at + 46, name.size(), name) == 0) return at;
  ADD_FAILURE() << "no central record for " << name;
  return 0;
}
// ZIP numbers are little endian: the lowest byte goes first.
void put32(std::string& bytes, size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char((v >> (8 * k)) & 0xff);
}
std::uint32_t get32(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  // Reads from the highest byte down. The cast matters where char is signed, as a byte above 0x7f
  // would otherwise fill the upper bits with ones.
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(k)]);
  return v;
}

// An archive of stored entries written by hand, where each alias is one more directory record of
// an entry already there: its bytes are in the archive once, and count as many times.
void stored_zip_with_aliases(const fs::path& path,
                             const std::vector<std::pair<std::string, std::string>>& entries,
                             const std::string& aliased, int aliases) {
  // The local headers with their data and the central records are gathered separately, because the
  // directory must follow the last entry.
  std::string out, central;
  auto u16 = [](std::string& s, unsigned v) { s.append({char(v & 0xff), char((v >> 8) & 0xff)}); };
  auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, v & 0xffff);
    u16(s, v >> 16);
  };
  auto record = [&](const std::string& name, std::uint32_t crc, std::uint32_t size, std::uint32_t offset) {
    u32(central, 0x02014b50);
    u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
    // The size is written twice, as compressed and as full size, which are equal for a stored
    // entry.
    u32(central, crc), u32(central, size), u32(central, size);
    u16(central, unsigned(name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
    u32(central, 0), u32(central, offset);
    central += name;
  };
  int count = 0;
  for (const auto& [name, bytes] : entries) {
    // The checksum is the true one, so the entries are sound in themselves and a refusal must come
    // from their number and size.
    const auto crc =
        std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    // Must be read before the header is appended: the central records point to where the local
    // header begins.
    const auto offset = std::uint32_t(out.size());
    u32(out, 0x04034b50);
    u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
    u32(out, crc), u32(out, std::uint32_t(bytes.size())), u32(out, std::uint32_t(bytes.size()));
    u16(out, unsigned(name.size())), u16(out, 0);
    out += name + bytes;
    record(name, crc, std::uint32_t(bytes.size()), offset);
    ++count;
    // The aliases repeat the checksum, size and offset under new names, so a reader finds many
    // files where the bytes exist once.
    if (name == aliased)
      for (int k = 0; k < aliases; ++k, ++count)
        record("images_stockees/alias" + std::to_string(k) + ".png", crc, std::uint32_t(bytes.size()),
               offset);
  }
  // Also taken before the append, as the end record gives the place where the directory starts.
  const auto central_at = std::uint32_t(out.size());
  out += central;
  // The end record holds the count in 16 bits, aliases included, so this helper can describe at
  // most 65535 entries.
  u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, unsigned(count)), u16(out, unsigned(count));
  u32(out, std::uint32_t(central.size())), u32(out, central_at), u16(out, 0);
  std::ofstream(path, std::ios::binary) << out;
}

std::string incompressible(size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  for (auto& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    // Takes the byte from the high bits, since the low bits of such a generator repeat after a
    // short period and would compress. The same seed always gives the same bytes.
    c = char(seed >> 23);
  }
  return bytes;
}

// Pictures that would expand as no real picture does are refused before anything is written: not
// even the room on the disk is asked for. Pictures that shrink as pictures do, and small ones
// whatever they hold, still come back.
TEST_F(BackupTest, RestoreRefusesPicturesThatExpandAsNoPictureDoes) {
  const std::string zeros(size_t(8) << 20, '\0');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* says;  // nothing: restored
  };
  const std::vector<std::pair<std::string, std::string>> base = {{"korvane_sauvegarde.json", MANIFEST},
                                                                 {"modules_fiches.json", "{}"}};
  // Takes the pictures by value and copies base, so each case starts from the same two entries.
  auto with = [&](std::vector<std::pair<std::string, std::string>> pictures) {
    auto entries = base;
    entries.insert(entries.end(), pictures.begin(), pictures.end());
    return entries;
  };
  // The 8 MiB of zeros shrink to almost nothing. The 64 KiB picture counts under 201 names, about
  // 12.6 MiB out of a small archive. The third case announces 1000 bytes and holds 8 MiB. In the
  // last one a photo that hardly shrinks and a blank picture of 4000 bytes are accepted.
  const std::vector<Case> cases = {
      {"megabytes of zeros under a picture's name",
       [&](const fs::path& p) {
         make_zip(p, with({{"images_stockees/a.png", zeros}, {"images_stockees/b.png", zeros}}));
       },
       "image anormale, « images_stockees/a.png »"},
      {"one picture's bytes counted under many names",
       [&](const fs::path& p) {
         stored_zip_with_aliases(p, with({{"images_stockees/p.png", incompressible(64 << 10, 7)}}),
                                 "images_stockees/p.png", 200);
       },
       "bien au-delà"},
      {"a picture that gives more than it announces",
       [&](const fs::path& p) {
         make_zip(p, with({{"images_stockees/a.png", zeros}}));
         std::string bytes = file_bytes(p);
         // The full size stands 24 bytes into the central record. The data stays untouched, so the
         // lie shows only when the entry is inflated.
         put32(bytes, central_record(bytes, "images_stockees/a.png") + 24, 1000);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
       },
       "contient plus qu'elle n'annonce"},
      {"deflated pictures that shrink as pictures do, and a small blank one",
       [&](const fs::path& p) {
         make_zip(p, with({{"images_stockees/photo.png", incompressible(256 << 10, 3)},
                           {"images_stockees/blanc.bmp", std::string(4000, '\0')}}));
       },
       nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path archive = root / "out" / ("pictures" + std::to_string(n++) + ".zip");
    c.make(archive);
    // Confirms that the archives are small on the disk, so their own size cannot be the reason for
    // a refusal.
    ASSERT_LT(fs::file_size(archive), std::uintmax_t(1) << 20) << c.what;
    bool asked_for_room = false;
    RestoreLimits limits;
    // Records that the room was asked for and answers that it is unknown, which must not stop a
    // restore by itself.
    limits.free_space = [&](const std::string&) {
      asked_for_room = true;
      return std::optional<std::uint64_t>();
    };
    const auto before = snapshot(folders.data_dir);
    try {
      backup_restore(archive.string(), {}, folders, limits);
      // Reached when the restore succeeded, which is right only for the case that expects no
      // message.
      EXPECT_EQ(c.says, nullptr) << c.what << ": restored";
      EXPECT_EQ(fs::file_size(fs::path(folders.images_dir) / "photo.png"), 256u << 10) << c.what;
      EXPECT_EQ(fs::file_size(fs::path(folders.images_dir) / "blanc.bmp"), 4000u) << c.what;
    } catch (const Error& e) {
      ASSERT_NE(c.says, nullptr) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(snapshot(folders.data_dir), before) << c.what;
      // Only a lie found while the bytes come out gets as far as the disk's room.
      if (std::string(c.says).find("annonce") == std::string::npos) EXPECT_FALSE(asked_for_room) << c.what;
    }
  }
}

// A restore gives the data files the program's own mode whatever the archive or the old files had,
// and the safety copies keep their originals' privacy.
TEST_F(BackupTest, RestoredDataFilesAndSafetyCopiesAreTheOwnersAlone) {
  all_data_files();
  for (const char* name : BACKUP_FILES) fs::permissions(data(name), fs::perms(0600));
  std::vector<std::pair<std::string, std::string>> entries{{"korvane_sauvegarde.json", MANIFEST}};
  // The cards file gets a content of its own, as own_content would give it a module that is no
  // list and the restore would refuse it.
  for (const char* name : BACKUP_FILES)
    entries.emplace_back(name,
                         std::string(name) == "modules_fiches.json" ? R"({"M":[{}]})" : own_content(name));
  entries.emplace_back("images_stockees/new.png", "png");
  const fs::path archive = root / "out" / "b.zip";
  make_zip(archive, entries);
  const std::string safety = backup_restore(archive.string(), {}, folders).safety;
  // Keeps the permission bits alone, without set-id and sticky bits.
  auto mode = [](const fs::path& p) { return unsigned(fs::status(p).permissions() & fs::perms::all); };
  for (const char* name : BACKUP_FILES) {
    EXPECT_EQ(mode(data(name)), 0600u) << name;
    EXPECT_EQ(mode(fs::path(safety) / name), 0600u) << name;
  }
  // Pictures must be readable and writable by the owner. Their other bits are left open.
  EXPECT_EQ(mode(fs::path(folders.images_dir) / "new.png") & 0600u, 0600u);
}

// What libzip, zlib and the system say reaches the student in French.
TEST_F(BackupTest, FailuresOfTheArchiveOrTheDiskAreSaidInFrench) {
  all_data_files();
  const fs::path damaged = root / "out" / "damaged.zip";
  std::string cards = "{\"M\":[";
  // The multiplied numbers vary from card to card, so the deflated entry is long enough to be
  // damaged in its middle.
  for (int k = 0; k < 400; ++k) cards += "{\"question\":\"q" + std::to_string(k * 7919 % 1000) + "\"},";
  cards += "{}]}";
  make_zip(damaged, {{"korvane_sauvegarde.json", MANIFEST}, {"modules_fiches.json", cards}});
  std::string bytes = file_bytes(damaged);
  const size_t record = central_record(bytes, "modules_fiches.json");
  // The central record keeps the offset of the local header 42 bytes in.
  const std::uint32_t local = get32(bytes, record + 42);
  // The entry's bytes follow its local header, its name and its extra fields.
  const size_t start = local + 30 + (get32(bytes, local + 26) & 0xffff) + (get32(bytes, local + 28) & 0xffff);
  // The compressed size stands 20 bytes into the record, and half of it leads to the middle of the
  // data. The headers stay valid, so the damage is found only while the cards are read out.
  bytes[start + get32(bytes, record + 20) / 2] ^= 0x5a;
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
  // A plain file used as a parent folder makes the system refuse the path.
  write(root / "a_file", "x");

  struct Case {
    const char* what;
    std::function<void()> run;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a flipped byte in the cards", [&] { backup_restore(damaged.string(), {}, folders); }, "abîmée"},
      {"an archive under a file", [&] { backup_create((root / "a_file" / "b.zip").string(), {}, folders); },
       "un élément du chemin n'est pas un dossier"},
  };
  for (const auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.what;
    } catch (const Error& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
      // None of the libraries' or the system's own words may reach the message.
      for (const char* english : {"error", "Error", "Not a directory", "CRC"})
        EXPECT_EQ(text.find(english), std::string::npos) << c.what << ": " << text;
    }
  }
}

TEST(DefaultAutoDir, DocumentsWhenItExists) {
  QTemporaryDir tmp;
  const std::string home = tmp.path().toStdString();
  EXPECT_EQ(default_auto_dir(home), home + "/Sollvanta_sauvegardes");
  // The same home gives another answer once the folder exists, so the choice is made at each call.
  fs::create_directory(home + "/Documents");
  EXPECT_EQ(default_auto_dir(home), home + "/Documents/Sollvanta_sauvegardes");
}

// Another data folder's backups lie beside it, in a folder whose last part is a backup folder's
// usual name, however the data folder is written.
TEST(DefaultAutoDir, AnotherDataFolderKeepsItsBackupsBesideIt) {
  // A relative data folder is resolved against the current folder, which differs between machines
  // and so is read here.
  const std::string cwd = fs::current_path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/etudes/anatomie", "/srv/etudes/anatomie_sauvegardes/Sollvanta_sauvegardes"},
      {"/srv/etudes/anatomie/", "/srv/etudes/anatomie_sauvegardes/Sollvanta_sauvegardes"},
      {"/srv/etudes/./x/../anatomie", "/srv/etudes/anatomie_sauvegardes/Sollvanta_sauvegardes"},
      {"anatomie", cwd + "/anatomie_sauvegardes/Sollvanta_sauvegardes"},
  };
  for (const auto& [data, expected] : cases) {
    EXPECT_EQ(own_auto_dir(data), expected) << data;
    // "anatomie_sauvegardes" begins with the same letters as "anatomie" without lying inside it,
    // so the check must go by whole parts of the path. A folder inside would be refused by the
    // daily run.
    EXPECT_FALSE(inside_folder(own_auto_dir(data), data)) << data;
  }
  // The test programs run on a data folder of their own, so theirs is the one beside it.
  EXPECT_EQ(default_auto_dir(), own_auto_dir(BASE_DIR()));
}

}  // namespace
}  // namespace korvane

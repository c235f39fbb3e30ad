/*
 * Builds pack archives from recipes, installs them through a library bound to one public key, and
 * checks what is accepted, what is refused and what stays on disk. The fixture keeps everything in
 * a temporary folder: a fixture helper writes the input archive, install either returns a pending
 * pack or throws, and the folder listing then shows the outcome. Refusal tests start from a sound
 * recipe and change one thing, so that the error can be tied to that change. Further tests cover
 * manifest parsing, rewritten zip headers, the entry count limit and the pattern for pack ids.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/nested_json.h"
#include "core/packs/library.h"
#include "core/packs/pack_file.h"
#include "core/storage/json_format.h"
#include "pack_fixture.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using packs::PackLibrary;
using packs::PackLibraryOptions;

// Binary mode keeps the bytes exact for comparing and patching. A file that cannot be opened
// yields an empty string rather than an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every occurrence of `from` in the file's bytes becomes `to` (same length): headers edited as a
// hostile maker would, after libzip wrote them.
void patch(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = slurp(path);
  // The search resumes after the replacement, so a replacement containing the searched text cannot
  // loop forever. Equal lengths matter because zip headers store offsets, which a shift would
  // break.
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
  spit(path, bytes);
}

// The sound starting point the other recipes vary: a parent module, its sub-module and one image
// of 16 bytes that a card refers to. Several refusal cases rely on these exact names.
PackRecipe basic() {
  PackRecipe recipe;
  recipe.modules = {{"Cardio", Json::array({pack_card("Q1", {{"uid", "u1"}}), pack_card("Q2")})},
                    {"Cardio > ECG", Json::array({pack_card("Q3", {{"image_path", "ecg.png"}})})}};
  recipe.images = {{"ecg.png", "not really a png"}};
  return recipe;
}

class PackInstallTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  TestKey key;
  std::string path(const std::string& name) const {
    return (fs::path(dir.path().toStdString()) / name).string();
  }
  // Creates the data folder but not the packs folder inside it, so a test can begin with no packs
  // folder at all.
  std::unique_ptr<PackLibrary> library(const std::string& key_b64) {
    PackLibraryOptions o;
    o.data_dir = path("data");
    o.key_b64 = key_b64;
    fs::create_directories(o.data_dir);
    return std::make_unique<PackLibrary>(std::move(o));
  }
  // Lists every name in the packs folder, temporary files included. The error code overloads turn
  // a missing folder into an empty list instead of an exception, which is what lets refusal tests
  // call this before anything was installed.
  std::vector<std::string> installed() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(path("data/packs"), ec), end; !ec && it != end; it.increment(ec))
      out.push_back(it->path().filename().string());
    return out;
  }
};

TEST_F(PackInstallTest, SoundPackIsCheckedCopiedThenNamedAfterItsId) {
  write_pack(path("in.korvane"), basic(), key);
  auto lib = library(key.public_b64());
  std::vector<std::pair<std::int64_t, std::int64_t>> steps;
  auto pending =
      lib->install(path("in.korvane"), [&](std::int64_t d, std::int64_t t) { steps.emplace_back(d, t); });
  // Installation has two steps: install checks and copies the pack under a temporary name, and
  // finish_install gives it the final name built from its id. Between the two, the folder must
  // hold just the temporary file.
  EXPECT_EQ(pending.id, "cardio");
  ASSERT_EQ(installed().size(), 1u);
  EXPECT_TRUE(installed()[0].ends_with(".tmp"));
  ASSERT_FALSE(steps.empty());
  // The last progress report must have done equal to total, or a progress display would stop short
  // of the end.
  EXPECT_EQ(steps.back().first, steps.back().second);
  EXPECT_EQ(lib->finish_install(pending), path("data/packs/cardio.korvane"));
  EXPECT_EQ(installed(), std::vector<std::string>{"cardio.korvane"});
  EXPECT_EQ(slurp(path("data/packs/cardio.korvane")), slurp(path("in.korvane")));
}

// One way to spoil a sound recipe and the message it must cause. The head is the first line of the
// error and the reason is a fragment found anywhere in it; signature mismatches replace the
// default head.
struct Refusal {
  const char* label;
  std::function<void(PackRecipe&)> edit;
  const char* reason;
  const char* head = packs::INSTALL_REFUSED;
};

TEST_F(PackInstallTest, DamagedOrAlteredPacksAreRefusedAndNothingIsLeft) {
  // The returned lambdas hold their own copy of the name or entry, because the recipe stores them
  // and they run later, when the archive is written and the helper's arguments are gone.
  const auto drop = [](const char* name) {
    return [name](std::vector<ZipEntry>& e) {
      std::erase_if(e, [&](const ZipEntry& z) { return z.name == name; });
    };
  };
  const auto add = [](ZipEntry entry) { return [entry](std::vector<ZipEntry>& e) { e.push_back(entry); }; };
  const auto card_uid = [](const char* uid) { return pack_card("Q", {{"uid", uid}}); };
  const std::vector<Refusal> cases = {
      {"unsigned", [](PackRecipe& s) { s.sign = false; }, "non signé"},
      {"signature not Base64",
       [](PackRecipe& s) {
         // Entry 0 is the manifest and entry 1 its signature. Four characters outside the Base64
         // alphabet make the signature undecodable while its length stays the same.
         s.edit_entries = [](std::vector<ZipEntry>& e) { e[1].bytes = "@@@@" + e[1].bytes.substr(4); };
       },
       "signature illisible"},
      {"manifest changed after signing",
       [](PackRecipe& s) { s.edit_entries = [](std::vector<ZipEntry>& e) { e[0].bytes.insert(1, " "); }; },
       "signature invalide", packs::FOREIGN_SIGNATURE},
      {"signed by another key",
       [](PackRecipe& s) {
         // The signature is well formed and covers the exact manifest bytes, but comes from a
         // fresh key that the library does not hold.
         s.edit_entries = [](std::vector<ZipEntry>& e) { e[1].bytes = TestKey().sign_b64(e[0].bytes); };
       },
       "signature invalide", packs::FOREIGN_SIGNATURE},

      {"pack.json changed after signing",
       [](PackRecipe& s) {
         // One byte is overwritten, so the size still agrees with the manifest and the digest has
         // to reveal the change.
         s.edit_entries = [](std::vector<ZipEntry>& e) {
           for (auto& z : e)
             if (z.name == "pack.json") z.bytes[z.bytes.size() - 2] = ' ';
         };
       },
       "entrée modifiée\u00a0: pack.json"},
      {"entry not listed",
       [&](PackRecipe& s) {
         s.edit_entries = add({"images/more.png", "x"});
       },
       "entrée non listée\u00a0: images/more.png"},
      {"listed entry missing", [&](PackRecipe& s) { s.edit_entries = drop("images/ecg.png"); },
       "entrée manquante\u00a0: images/ecg.png"},
      {"size listed smaller",
       [](PackRecipe& s) {
         // Manifest edits are made before signing, unlike entry edits, so the signature holds and
         // the later checks are reached. The image has 16 bytes: a listed size of 3 is exceeded
         // while reading, whereas 300 in the next case is only found wrong at the end.
         s.edit_manifest = [](Json& m) { m["fichiers"]["images/ecg.png"]["taille"] = 3; };
       },
       "entrée trop grande\u00a0: images/ecg.png"},
      {"size listed larger",
       [](PackRecipe& s) {
         s.edit_manifest = [](Json& m) { m["fichiers"]["images/ecg.png"]["taille"] = 300; };
       },
       "entrée modifiée\u00a0: images/ecg.png"},
      {"digest unlike",
       [](PackRecipe& s) {
         // Sixty-four hex digits have the right form for a SHA-256, so the refusal comes from
         // comparing digests and not from parsing.
         s.edit_manifest = [](Json& m) { m["fichiers"]["images/ecg.png"]["sha256"] = std::string(64, 'a'); };
       },
       "entrée modifiée\u00a0: images/ecg.png"},
      {"modules unlike pack.json",
       [](PackRecipe& s) { s.edit_manifest = [](Json& m) { m["modules"].push_back("Pneumo"); }; },
       "modules du manifeste"},
      {"sub-module without its parent", [](PackRecipe& s) { s.modules.erase("Cardio"); },
       "sous-module sans son parent : Cardio > ECG"},
      {"empty module", [](PackRecipe& s) { s.modules["  "] = Json::array(); }, "nom de module refusé"},
      {"favourites module", [](PackRecipe& s) { s.modules["\u2B50 Favoris"] = Json::array(); },
       "nom de module refusé"},
      {"id with capitals", [](PackRecipe& s) { s.id = "Cardio"; }, "identifiant de pack invalide"},
      {"id too long", [](PackRecipe& s) { s.id = std::string(65, 'a'); }, "identifiant de pack invalide"},
      {"repeated uid",
       [&](PackRecipe& s) {
         s.modules["Cardio"] = Json::array({card_uid("same"), card_uid("same")});
       },
       "identifiant de fiche en double\u00a0: same"},
      {"absolute name",
       [&](PackRecipe& s) {
         s.extra = {{"/etc/x", "x"}};
       },
       "nom d'entrée refusé"},
      {"parent folder",
       [&](PackRecipe& s) {
         s.extra = {{"images/../x", "x"}};
       },
       "nom d'entrée refusé"},
      {"backslash",
       [&](PackRecipe& s) {
         s.extra = {{"images\\x", "x"}};
       },
       "nom d'entrée refusé"},
      {"colon",
       [&](PackRecipe& s) {
         s.extra = {{"c:x", "x"}};
       },
       "nom d'entrée refusé"},
      {"control character",
       [&](PackRecipe& s) {
         s.extra = {{"images/a\tb", "x"}};
       },
       "nom d'entrée refusé"},
      {"link",
       [&](PackRecipe& s) {
         // The fourth field marks the entry as a link, whose content is its target path; the
         // fifth, used in the next case, marks it as encrypted.
         s.extra = {{"images/l.png", "/etc/passwd", ZIP_CM_STORE, true}};
       },
       "lien refusé"},
      {"encrypted entry",
       [&](PackRecipe& s) {
         s.extra = {{"images/c.png", "chiffré", ZIP_CM_STORE, false, true}};
       },
       "entrée chiffrée"},
      {"other compression method",
       [&](PackRecipe& s) {
         s.extra = {{"images/b.png", std::string(100, 'b'), ZIP_CM_BZIP2}};
       },
       "méthode de compression refusée"},
      {"card nested past what is read",
       [&](PackRecipe& s) {
         // The lists alone reach the depth limit, and the card and module around them push
         // pack.json past it.
         s.modules["Cardio"] = Json::array({pack_card("Q", {{"x", nested_lists(MAX_JSON_DEPTH)}})});
       },
       "pack.json a plus de 1\u202F000 niveaux imbriqués."},
      {"manifest bomb",
       [](PackRecipe& s) {
         // Three MiB of spaces after an empty object are still valid JSON and compress to very
         // little. The signature no longer matches either, yet the expected reason is the size, so
         // the size limit must apply before the signature is checked.
         s.edit_entries = [](std::vector<ZipEntry>& e) { e[0].bytes = "{}" + std::string(3 << 20, ' '); };
       },
       "entrée trop grande\u00a0: manifest.json"},
  };
  // One library serves all cases, so a refusal must not disturb the installs that follow it.
  auto lib = library(key.public_b64());
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    PackRecipe recipe = basic();
    c.edit(recipe);
    write_pack(path("in.korvane"), recipe, key);
    try {
      lib->install(path("in.korvane"));
      ADD_FAILURE() << "installed";
    } catch (const Error& e) {
      std::string what = e.what();
      EXPECT_TRUE(what.starts_with(std::string(c.head) + "\n")) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    // The listing includes temporary names, so a partial copy left behind by a refused install
    // fails here.
    EXPECT_TRUE(installed().empty());
  }
}

TEST_F(PackInstallTest, ManifestReadsAsTheJsonParserReadsItRepeatedKeysIncluded) {
  PackRecipe recipe = basic();
  // Thirty more images make the file table large while the manifest's top level stays small, so
  // repeated keys are tried in objects of both sizes.
  for (int i = 0; i < 30; ++i)
    recipe.images.push_back({"p" + std::to_string(i) + ".png", "image " + std::to_string(i)});
  std::vector<ZipEntry> entries = pack_entries(recipe, key);
  const Json written = Json::parse(entries[0].bytes);
  const Json& pack_json = written["fichiers"]["pack.json"];
  // A key given twice in a small object (the manifest) and in a large one (its files), the later
  // value with its fields in another order: the parser keeps the first place and the last value.
  std::string text = written.dump();
  // The two closing braces end the file table and then the manifest, so text inserted just before
  // them lands inside the file table.
  ASSERT_TRUE(text.ends_with("}}"));
  text.insert(text.size() - 2, ",\"pack.json\":{\"taille\":" + pack_json["taille"].dump() +
                                   ",\"sha256\":" + pack_json["sha256"].dump() + "}");
  // The version 0.9 goes in ahead of the original 1.0, so the later value must win. The notes mix
  // value kinds to show that 2.0 does not turn into 2.
  text.insert(1, "\"version\":\"0.9\",\"notes\":{\"a\":[1,2.0,-3,true,null,\"é\"]},");
  entries[0].bytes = text;
  // The text changed, so it needs a new signature to pass verification.
  entries[1].bytes = key.sign_b64(text);
  write_zip(path("in.korvane"), entries);

  packs::PackReader reader(path("in.korvane"));
  const Json read = packs::verified_manifest(reader, key.public_b64());
  const Json expected = Json::parse(text);
  // Comparing dumps checks key order and number form as well as values.
  EXPECT_EQ(read.dump(), expected.dump());
  EXPECT_EQ(read["version"], "1.0");
  EXPECT_EQ(read["notes"]["a"].dump(), "[1,2.0,-3,true,null,\"é\"]");
  // 31 images plus pack.json make 32; the repeated pack.json must not count twice.
  EXPECT_EQ(read["fichiers"].size(), 32u);
  EXPECT_EQ(read["fichiers"]["pack.json"].begin().key(), "taille");
  EXPECT_EQ(packs::check_pack(reader, key.public_b64()).dump(), expected.dump());
}

TEST_F(PackInstallTest, KeysThatVerifyNothingRefuseEveryPack) {
  write_pack(path("in.korvane"), basic(), key);
  TestKey other;
  for (const std::string& k : {std::string(), other.public_b64(), std::string("pas-une-clé"),
                               QByteArray(31, 'k').toBase64().toStdString()}) {
    SCOPED_TRACE(k);
    // The library is built inside the assertion, so a bad key may be refused either at
    // construction or at install.
    EXPECT_THROW(library(k)->install(path("in.korvane")), Error);
    EXPECT_TRUE(installed().empty());
  }
}

// Headers rewritten after libzip wrote a sound archive: what they claim is never believed.
TEST_F(PackInstallTest, RewrittenHeadersAreRefused) {
  struct Case {
    const char* label;
    std::string entry, from, to;
  };
  PackRecipe recipe = basic();
  recipe.extra = {{"images/aaaa.png", std::string(4000, 'z')}, {"images/bbbb.png", "b"}};
  // Both names are 15 bytes long, as patching requires. The explicit length on the second keeps
  // the NUL, where a plain literal would end at it.
  const std::vector<Case> cases = {
      {"repeated name", "", "images/bbbb.png", "images/aaaa.png"},
      {"NUL inside a name", "", "images/bbbb.png", std::string("images/b\0bb.png", 15)},
  };
  auto lib = library(key.public_b64());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_pack(path("in.korvane"), recipe, key);
    patch(path("in.korvane"), c.from, c.to);
    EXPECT_THROW(lib->install(path("in.korvane")), Error);
    EXPECT_TRUE(installed().empty());
  }
}

// An entry whose headers claim a few bytes inflates to far more: reading stops at the listed size.
TEST_F(PackInstallTest, LyingSizeHeaderIsRefused) {
  PackRecipe recipe = basic();
  // The size is chosen for its byte pattern: zip stores it little-endian as 40 0D 03 00, which the
  // patch below searches for.
  const std::string big(200000, 'z');
  recipe.extra = {{"images/big.png", big}};
  // The manifest lists the size the header will claim.
  recipe.edit_manifest = [](Json& m) { m["fichiers"]["images/big.png"]["taille"] = 1000; };
  write_pack(path("in.korvane"), recipe, key);
  // Uncompressed size 200000 (0x00030D40) becomes 1000 (0x000003E8) in both headers.
  patch(path("in.korvane"), std::string("\x40\x0d\x03\x00", 4), std::string("\xe8\x03\x00\x00", 4));
  try {
    library(key.public_b64())->install(path("in.korvane"));
    ADD_FAILURE() << "installed";
  } catch (const Error& e) {
    // Only the entry's name is required in the message, leaving the exact reason open.
    EXPECT_NE(std::string(e.what()).find("images/big.png"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(installed().empty());
}

TEST_F(PackInstallTest, TooManyEntriesAreRefusedBeforeAnyIsRead) {
  std::vector<ZipEntry> entries;
  entries.reserve(packs::MAX_ENTRIES + 1);
  // The inclusive bound writes one entry more than the limit. The entries are empty and there is
  // no manifest or signature, since opening the archive must already fail.
  for (std::int64_t i = 0; i <= packs::MAX_ENTRIES; ++i)
    entries.push_back({"e" + std::to_string(i), "", ZIP_CM_STORE});
  write_zip(path("many.korvane"), entries);
  try {
    packs::PackReader reader(path("many.korvane"));
    ADD_FAILURE() << "opened";
  } catch (const packs::PackError& e) {
    EXPECT_NE(std::string(e.what()).find("trop d'entrées"), std::string::npos);
  }
}

TEST(PackId, FollowsItsPattern) {
  // The longest accepted id has 64 characters; its counterpart in the refused list has 65. A
  // hyphen or underscore may appear inside an id but not begin it.
  for (const char* good :
       {"a", "0", "cardio-2_b", "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd"})
    EXPECT_TRUE(packs::valid_pack_id(good)) << good;
  for (const char* bad : {"", "-a", "_a", "A", "a b", "a.b", "a/b", "é",
                          "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcde"})
    EXPECT_FALSE(packs::valid_pack_id(bad)) << bad;
}

}  // namespace
}  // namespace korvane::testing

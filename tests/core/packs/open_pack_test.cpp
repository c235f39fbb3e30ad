/*
 * Writes modules of cards to an open pack file, reads such files back, and checks what may pass in
 * each direction. On writing, a card gets the schedule of a new card, loses its marks, and its
 * pictures are copied in from the image folder; a pack the reader would refuse is not written. On
 * reading, pack.json is parsed within bounds on depth, values and cards, then the pictures it
 * names are decoded and stored in the receiving image folder, with missing ones counted. Most
 * tests run in a temporary folder, either as a round trip or on a hand-made archive holding what
 * the writer would not produce.
 */
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../../support/nested_json.h"
#include "../../support/pictures.h"
#include "core/ai/settings.h"
#include "core/packs/open_pack.h"
#include "core/packs/pack_file.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/text/imaging.h"
#include "core/text/text_bound.h"
#include "pack_fixture.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using packs::ModuleCards;

// Gives an empty string when the file cannot be opened, so comparing with expected content fails
// instead of throwing.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Everything lies under one temporary root: the image folder, files outside it, and the archives.
// Having files outside the image folder lets the tests check that they are never taken in.
class OpenPackTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  fs::path root() const { return dir.path().toStdString(); }
  // Only names the folder. It comes into being when picture() puts a file in it or when an import
  // stores one.
  fs::path images() const { return root() / "images_stockees"; }
  std::string picture(const fs::path& where, const std::string& bytes) const {
    fs::create_directories(where.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(where, std::ios::binary) << bytes;
    return where.string();
  }
};

// The replacement works byte by byte: "é" is two bytes in UTF-8, so "été.png" becomes "__t__.png".
// A name made of dots alone gets "image" in front, so that it cannot mean a folder.
TEST(PackPictureName, KeepsOnlyLettersDigitsDotsDashesAndUnderscores) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ecg.png", "ecg.png"},     {"coupe coronale.jpg", "coupe_coronale.jpg"},
      {"été.png", "__t__.png"},   {"a:b\\c.png", "a_b_c.png"},
      {"..", "image.."},          {".", "image."},
      {"x-1_2.PNG", "x-1_2.PNG"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(packs::pack_picture_name(in), out) << in;
}

TEST_F(OpenPackTest, ExportedModulesComeBackAsNewCardsWithTheirPictures) {
  const std::string ecg = picture(images() / "ecg.png", tagged_png("ECG-BYTES"));
  // Same file name as the picture above, in a subfolder. Inside the pack the two must not
  // overwrite each other.
  const std::string other_ecg = picture(images() / "sous" / "ecg.png", tagged_png("OTHER-ECG"));
  const std::string outside = picture(root() / "ailleurs" / "secret.txt", "SECRET");
  // The link lies in the image folder but leads out of it. It must count as missing, or the pack
  // would carry the text file it points to.
  fs::create_symlink(outside, images() / "lien.png");
  fs::create_directories(images() / "dossier.png");
  const Json styled = {{"text", "Nerf médian"},
                       {"styles", Json::array({{{"start", 0}, {"end", 4}, {"b", true}}})}};
  // The first card carries every mark and progress field that must be dropped, and names one
  // picture twice. The second belongs to an installed pack. The third names four things that are
  // not pictures of the image folder: an outside file, the link, a folder and an absent path.
  ModuleCards modules = {
      {"Anatomie",
       {make_fiche({{"type", "standard"},
                    {"question", styled},
                    {"reponse", "r"},
                    {"uid", "abcd"},
                    {"interval", 40},
                    {"favori", true},
                    {"hors_srs", true},
                    {"learn", {{"step", 1}}},
                    {"importee", true},
                    {"trad_fr", {{"q", "fr"}}},
                    {"image_paths", {ecg, other_ecg, ecg}}}),
        make_fiche({{"type", "standard"}, {"question", "pack"}, {"_pack", "cardio"}})}},
      {"Anatomie > Bras",
       {make_fiche({{"type", "image_occlusion"},
                    {"question", "q"},
                    {"image_path", ecg},
                    {"all_rects", Json::array({{10, 20, 30, 40}})},
                    {"answer_image_paths",
                     {outside, (images() / "lien.png").string(), (images() / "dossier.png").string(),
                      "/nulle/part.png"}}})}},
  };
  const std::string dest = (root() / "partage.korvane").string();
  std::vector<std::int64_t> steps;
  // The title is given with spaces around it, the author as a number, and one key is unknown; only
  // the trimmed title reaches the pack. The image folder is passed with a slash at its end, which
  // must not keep its files from being recognised.
  auto written = packs::write_open_pack(dest, modules, {{"title", "  Anatomie  "}, {"author", 3}, {"x", "y"}},
                                        images().string() + "/",
                                        [&](std::int64_t d, std::int64_t) { steps.push_back(d); });
  EXPECT_EQ(written.cards, 2);
  // The card from the installed pack is left out and counted apart.
  EXPECT_EQ(written.pack_cards, 1);
  // The first picture is named three times over the two cards but stored once, which with its
  // namesake makes two.
  EXPECT_EQ(written.pictures, 2);
  EXPECT_EQ(written.missing, 4);
  EXPECT_FALSE(fs::exists(dest + ".tmp"));
  ASSERT_FALSE(steps.empty());

  // Read back by another ZIP reader than ours.
  const std::string script =
      "import json,sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "print(';'.join(i.filename+'='+str(i.compress_type) for i in z.infolist()))\n"
      "p=json.loads(z.read('pack.json'))\n"
      "print(p['format'], json.dumps(p['meta'], sort_keys=True))\n"
      "c=p['modules']['Anatomie'][0]\n"
      "print(c['uid'], c['interval'], sorted(k for k in ('favori','hors_srs','learn','importee') if k in c), "
      "c['image_paths'])\n"
      "print(p['modules']['Anatomie > Bras'][0]['answer_image_paths'], "
      "z.read('images/ecg_2.png').count(b'OTHER-ECG'))\n";
  std::ofstream(root() / "read.py") << script;
  FILE* pipe = popen(("python3 " + (root() / "read.py").string() + " " + dest).c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // A nonzero result means the script failed, for instance because a key it reads was not in
  // pack.json.
  ASSERT_EQ(pclose(pipe), 0) << out;
  // 8 is deflate and 0 is stored, in the ZIP format's own numbers. The uid is kept in the pack and
  // the interval is back to 0. The four missing pictures leave empty strings, so the paths after a
  // missing one keep their places.
  EXPECT_EQ(out,
            "pack.json=8;images/ecg.png=0;images/ecg_2.png=0\n"
            "3.0 {\"title\": \"Anatomie\"}\n"
            "abcd 0 [] ['images/ecg.png', 'images/ecg_2.png', 'images/ecg.png']\n"
            "['', '', '', ''] 1\n");

  // Into another student's image folder.
  const fs::path theirs = root() / "autre_eleve";
  std::vector<std::int64_t> read_steps;
  auto read = packs::read_open_pack(dest, theirs.string(),
                                    [&](std::int64_t d, std::int64_t) { read_steps.push_back(d); });
  ASSERT_EQ(read.modules.size(), 2u);
  EXPECT_EQ(read.modules[0].first, "Anatomie");
  EXPECT_EQ(read.meta["title"], "Anatomie");
  const Fiche& card = *read.modules[0].second.at(0);
  // The pack holds this card's uid, but reading drops it: an imported card is a new card, and
  // keeping the uid could give two cards the same one.
  EXPECT_FALSE(card.contains("uid"));
  EXPECT_EQ(card["question"], styled);
  EXPECT_EQ(card["trad_fr"], Json({{"q", "fr"}}));
  ASSERT_EQ(card["image_paths"].size(), 3u);
  EXPECT_EQ(slurp(card["image_paths"][0].get<std::string>()), tagged_png("ECG-BYTES"));
  EXPECT_EQ(slurp(card["image_paths"][1].get<std::string>()), tagged_png("OTHER-ECG"));
  // One entry gives one stored file, however many times the card names it.
  EXPECT_EQ(card["image_paths"][0], card["image_paths"][2]);
  // The paths now point into the receiving folder, not to where the pictures lay on the first
  // computer.
  EXPECT_TRUE(card["image_paths"][0].get<std::string>().starts_with(theirs.string()));
  const Fiche& mask = *read.modules[1].second.at(0);
  EXPECT_EQ(mask["all_rects"], Json::array({{10, 20, 30, 40}}));
  EXPECT_EQ(slurp(mask["image_path"].get<std::string>()), tagged_png("ECG-BYTES"));
  EXPECT_EQ(read_steps.back(), 2);
}

TEST_F(OpenPackTest, PictureNamesAreLookedUpOnlyAmongThePacksImages) {
  // A real picture path on this computer. A pack naming it must not make the card show it.
  const std::string local = picture(root() / "sur_le_pc.png", "LOCAL");
  Json pack = {{"format", "3.0"},
               {"modules",
                {{"M", Json::array({{{"question", "q"},
                                     {"uid", "u"},
                                     {"_pack", "x"},
                                     {"image_path", local},
                                     {"image_paths",
                                      {"../../sur_le_pc.png", "a.png", "images/a.png", "absente.png"}}}})}}}};
  write_zip((root() / "p.korvane").string(),
            {{"pack.json", pack.dump()}, {"images/a.png", tagged_png("A"), ZIP_CM_STORE}});
  auto read = packs::read_open_pack((root() / "p.korvane").string(), images().string());
  const Fiche& card = *read.modules.at(0).second.at(0);
  EXPECT_EQ(read.missing, 3);
  // A missing picture removes a single-picture field altogether, while in a list only the missing
  // names go: four names leave two.
  EXPECT_FALSE(card.contains("image_path"));
  EXPECT_FALSE(card.contains("uid"));
  EXPECT_FALSE(card.contains("_pack"));
  ASSERT_EQ(card["image_paths"].size(), 2u);
  EXPECT_EQ(slurp(card["image_paths"][0].get<std::string>()), tagged_png("A"));
  // "a.png" and "images/a.png" are two ways to name the same entry, so it is stored once and both
  // give the same path.
  EXPECT_EQ(card["image_paths"][0], card["image_paths"][1]);
}

// Pictures are decoded once as they come in: what does not decode is left out as a missing one,
// and nothing of it reaches the image folder. So is what only passes for a picture: a drawing under
// a picture's name that would show a file of this computer, a GIF with no pixel of the vast picture
// it announces.
TEST_F(OpenPackTest, PicturesThatDoNotDecodeAreLeftOutAsMissingOnes) {
  // The one good picture of the pack. It is also cut short below to make a broken one.
  const std::string whole = tagged_png("entière");
  const std::string local = picture(root() / "sur_le_pc.png", tagged_png("LOCAL"));
  const std::string empty = empty_gif(10000, 10000).toStdString();
  Json pack = {
      {"format", "3.0"},
      {"modules",
       {{"M",
         Json::array({{{"question", "q"},
                       {"image_paths", {"coupee.png", "texte.png", "dessin.png", "vide.gif", "entiere.png"}}},
                      {{"question", "encore"}, {"image_path", "coupee.png"}},
                      {{"question", "vide"}, {"image_path", "vide.png"}}})}}}};
  // The first 40 bytes of a PNG hold its signature (8) and its whole header chunk (25), so the cut
  // picture still tells its size and only decoding shows that nothing follows. The empty GIF comes
  // under two names, one ending in .png, so the ending cannot be what decides.
  write_zip((root() / "p.korvane").string(),
            {{"pack.json", pack.dump()},
             {"images/coupee.png", whole.substr(0, 40), ZIP_CM_STORE},
             {"images/texte.png", "pas une image", ZIP_CM_STORE},
             {"images/dessin.png", drawing_of(QString::fromStdString(local)).toStdString(), ZIP_CM_STORE},
             {"images/vide.gif", empty, ZIP_CM_STORE},
             {"images/vide.png", empty, ZIP_CM_STORE},
             {"images/entiere.png", whole, ZIP_CM_STORE}});
  auto read = packs::read_open_pack((root() / "p.korvane").string(), images().string());
  // Names are counted, not entries: four in the first card's list, "coupee.png" once more in the
  // second card, and "vide.png" in the third.
  EXPECT_EQ(read.missing, 6);
  const FicheList& cards = read.modules.at(0).second;
  ASSERT_EQ((*cards[0])["image_paths"].size(), 1u);
  EXPECT_EQ(slurp((*cards[0])["image_paths"][0].get<std::string>()), whole);
  EXPECT_FALSE(cards[1]->contains("image_path"));
  EXPECT_FALSE(cards[2]->contains("image_path"));
  // Only "entiere.png" may be in the folder; a picture stored first and refused afterwards would
  // show here.
  size_t stored = 0;
  for (const auto& e : fs::directory_iterator(images())) stored += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(stored, 1u);
}

// A picture over the pixel cap comes in scaled down, beside one within it that keeps its bytes.
TEST_F(OpenPackTest, APictureOverThePixelCapComesInScaledDown) {
  // 20,000 × 6,000: 120 megapixels in a file of a few kilobytes.
  const std::string big = plain_png(20000, 6000).toStdString(), small = tagged_png("petite");
  // The large picture comes first in the list, so the scaling must not disturb the order of the
  // paths or the picture next to it.
  Json pack = {{"format", "3.0"},
               {"modules",
                {{"M", Json::array({{{"question", "q"}, {"image_paths", {"immense.png", "petite.png"}}}})}}}};
  write_zip((root() / "p.korvane").string(), {{"pack.json", pack.dump()},
                                              {"images/immense.png", big, ZIP_CM_STORE},
                                              {"images/petite.png", small, ZIP_CM_STORE}});
  auto read = packs::read_open_pack((root() / "p.korvane").string(), images().string());
  // Being too large is no reason to leave a picture out; only its stored size changes.
  EXPECT_EQ(read.missing, 0);
  const Json& paths = (*read.modules.at(0).second.at(0))["image_paths"];
  ASSERT_EQ(paths.size(), 2u);
  // The reader takes the size from the file's header, without decoding the picture.
  const QSize stored = QImageReader(QString::fromStdString(paths[0].get<std::string>())).size();
  EXPECT_LE(qint64(stored.width()) * stored.height(), imaging::MAX_IMAGE_PIXELS);
  // A lower limit as well: at the same proportions, 15,000 across means 4,500 down, or 67.5
  // megapixels, so the picture must not shrink much further than the cap asks.
  EXPECT_GT(stored.width(), 15000);
  // Within the cap the bytes are kept as they are, with no second encoding.
  EXPECT_EQ(slurp(paths[1].get<std::string>()), small);
}

// Temporary folders beside the image folder, left behind.
std::vector<std::string> leftovers(const fs::path& root) {
  std::vector<std::string> out;
  // Looks at the direct entries of the folder only, where an import would put its temporary
  // folder.
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename().string().starts_with(".importation")) out.push_back(e.path().string());
  return out;
}

TEST_F(OpenPackTest, ManyPicturesComeInTheCardsOrderEvenWhenTheirNamesMeet) {
  // "a b.png" and "a_b.png" both become "a_b.png" on the way in; a dozen more keep the threads busy.
  Json cards = Json::array();
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    cards.push_back({{"question", "q" + std::to_string(i)}, {"image_path", name}});
    entries.push_back({"images/" + name, tagged_png("PICTURE-" + std::to_string(i)), ZIP_CM_STORE});
  }
  // The first name used takes "a_b.png", the second gets "a_b_1.png", and the third is the first
  // again. The order the card names them in decides, not the order in which threads finish.
  cards.push_back({{"question", "deux"}, {"image_paths", {"a b.png", "images/a_b.png", "a b.png"}}});
  entries.push_back({"images/a b.png", tagged_png("FIRST"), ZIP_CM_STORE});
  // This one is deflated and the others stored, so both ways of holding a picture pass through the
  // same import.
  entries.push_back({"images/a_b.png", tagged_png("SECOND"), ZIP_CM_DEFLATE});
  // pack.json is the last entry here, so the reader must find it by name and not expect it first.
  entries.push_back({"pack.json", Json({{"format", "3.0"}, {"modules", {{"M", cards}}}}).dump()});
  write_zip((root() / "p.korvane").string(), entries);

  auto read = packs::read_open_pack((root() / "p.korvane").string(), images().string());
  const FicheList& list = read.modules.at(0).second;
  ASSERT_EQ(list.size(), 13u);
  for (int i = 0; i < 12; ++i) {
    const std::string stored = (*list[size_t(i)])["image_path"].get<std::string>();
    // A name that needs no change and meets no other is kept as it is.
    EXPECT_EQ(stored, (images() / ("p" + std::to_string(i) + ".png")).string());
    EXPECT_EQ(slurp(stored), tagged_png("PICTURE-" + std::to_string(i)));
  }
  const Json& both = (*list[12])["image_paths"];
  EXPECT_EQ(both, Json::array({(images() / "a_b.png").string(), (images() / "a_b_1.png").string(),
                               (images() / "a_b.png").string()}));
  EXPECT_EQ(slurp(images() / "a_b.png"), tagged_png("FIRST"));
  EXPECT_EQ(slurp(images() / "a_b_1.png"), tagged_png("SECOND"));
  EXPECT_TRUE(leftovers(root()).empty());
}

// A picture that does not decode is merely counted as missing, but an entry whose bytes do not
// match the archive's own checksum means a damaged file, and the whole import stops.
TEST_F(OpenPackTest, ADamagedPictureStopsTheImportAndLeavesNoTemporaryFile) {
  Json cards = Json::array();
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    cards.push_back({{"question", "q"}, {"image_path", name}});
    // Stored without compression, so the text can be found in the archive and changed there.
    entries.push_back({"images/" + name, "INTACT-PICTURE-" + std::to_string(i), ZIP_CM_STORE});
  }
  entries.push_back({"pack.json", Json({{"format", "3.0"}, {"modules", {{"M", cards}}}}).dump()});
  const std::string path = (root() / "p.korvane").string();
  write_zip(path, entries);
  // One stored picture's bytes changed in place: only its CRC tells.
  std::string bytes = slurp(path);
  // "INTACT" and "BROKEN" are both six bytes long, so every offset and size in the archive stays
  // right. The checksum written for the entry is the one thing that no longer agrees.
  bytes.replace(bytes.find("INTACT-PICTURE-3"), 6, "BROKEN");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  EXPECT_THROW(packs::read_open_pack(path, images().string()), packs::PackError);
  // The import has failed part of the way through, after which its temporary folder must be gone
  // as well.
  EXPECT_TRUE(leftovers(root()).empty());
}

TEST_F(OpenPackTest, PicturesLargerThanTheWriteBlocksComeBackByteForByte) {
  // Sizes around and past the blocks the archive is gathered in, so that entries and the headers
  // finished after them fall across block boundaries.
  ModuleCards modules = {{"Grand", {}}};
  std::vector<std::string> contents;
  // The numbers run from 1 through 200 KiB, 256 KiB, one more than that, and 700 KiB up to 3 MiB,
  // so consecutive entries begin and end at many different places in a block.
  for (size_t size : {size_t(1), size_t(200) << 10, size_t(256) << 10, (size_t(256) << 10) + 1,
                      size_t(700) << 10, size_t(3) << 20}) {
    const std::string bytes = tagged_png("taille " + std::to_string(size), size);
    // The file's number is its place in contents, so the pictures can be matched with their cards
    // by index later.
    const std::string file = picture(images() / ("p" + std::to_string(contents.size()) + ".png"), bytes);
    modules[0].second.push_back(make_fiche({{"question", "q"}, {"image_path", file}}));
    contents.push_back(bytes);
  }
  const std::string dest = (root() / "grand.korvane").string();
  EXPECT_EQ(packs::write_open_pack(dest, modules, {}, images().string()).pictures, 6);

  auto read = packs::read_open_pack(dest, (root() / "autre_eleve").string());
  const FicheList& cards = read.modules.at(0).second;
  ASSERT_EQ(cards.size(), contents.size());
  // Compared with a plain ==, so that a failure names the card's index and does not print
  // megabytes of picture.
  for (size_t i = 0; i < cards.size(); ++i)
    EXPECT_TRUE(slurp((*cards[i])["image_path"].get<std::string>()) == contents[i]) << i;
}

// Cards read from the cards file keep their styled texts' spans compact: the pack holds the very
// text the same cards give when read plain, and its cards come back with their spans.
TEST_F(OpenPackTest, CardsReadFromTheCardsFileWriteThePackOfTheirPlainForm) {
  // Kept as text because the way in matters: parse_collection reads it into the compact form and
  // parse_json into the plain one.
  const std::string card =
      R"({"type":"standard","question":{"text":"Cœur 🫀","styles":[{"tag":"bold","start":"1.0","end":"1.4"}]},)"
      R"("reponse":{"text":"Pompe","styles":[{"tag":"color:#EA580C","start":"1.0","end":"1.5"}]},"uid":"u1"})";
  auto read = parse_collection("{\"Cardio\":[" + card + "]}", 1);
  ASSERT_TRUE(read);
  const std::string compact_pack = (root() / "lu.korvane").string(),
                    plain_pack = (root() / "brut.korvane").string();
  // The same card is written twice, once as read from a cards file and once from its plain form.
  // Only the picture-free pack.json of each is compared.
  packs::write_open_pack(compact_pack, {{"Cardio", *read->get("Cardio")}}, {}, images().string());
  packs::write_open_pack(plain_pack, {{"Cardio", {make_fiche(parse_json(card))}}}, {}, images().string());
  const auto pack_json = [](const std::string& path) {
    return packs::PackReader(path).read("pack.json", packs::MAX_PACK_JSON_BYTES);
  };
  // Compared as text and not as parsed values, so a difference in key order or number form would
  // show as well.
  EXPECT_EQ(pack_json(compact_pack), pack_json(plain_pack));
  auto back = packs::read_open_pack(compact_pack, (root() / "autre_eleve").string());
  EXPECT_EQ((*back.modules.at(0).second.front())["question"], parse_json(card)["question"]);
}

// Each card as pack.json holds it, written straight from the student's card: marks and progress
// left out, the scheduling of a new card in the places the card had it (after the rest when it had
// none), numbers no stock reader takes as null, and every other member as it was, in its order.
TEST_F(OpenPackTest, EachCardIsWrittenAsANewCardInItsOwnOrder) {
  const std::string ecg = picture(images() / "ecg.png", tagged_png("ECG"));
  // Written into each expected card as its due date, since a new card is due on the day of the
  // export.
  const std::string today = today_str();
  // What follows when the card had none of the four scheduling fields: all of them in this order,
  // and the closing brace. A card that had some keeps those in place and gets only the others
  // here.
  const std::string fresh_tail = R"("interval":0,"repetition":0,"ease":2.5,"due_date":")" + today + "\"}";
  struct Case {
    const char* label;
    std::string card;  // as the cards file holds it
    std::string pack;  // as pack.json holds it
  };
  // In the second case "due_date", "ease" and "interval" keep their places with new values, and
  // only "repetition", which the card lacked, goes last. In the pictures case a path in "note"
  // stays as it is, since only the picture fields are rewritten; an absent picture becomes an
  // empty string and the number 3 stays.
  const std::vector<Case> cases = {
      {"nothing at all", "{}", "{" + fresh_tail},
      {"progress and marks among the texts",
       R"({"type":"standard","due_date":"2020-01-01","question":"Cœur 🫀","favori":true,"ease":1.3,)"
       R"("fsrs":{"s":3.5,"d":6.1},"revlog":[["2025-01-02",3,4]],"lapses":2,"leech":true,"learn":{"step":1},)"
       R"("hors_srs":true,"importee":true,"reponse":"r","interval":40,"uid":"u1"})",
       R"({"type":"standard","due_date":")" + today +
           R"(","question":"Cœur 🫀","ease":2.5,"reponse":"r","interval":0,"uid":"u1","repetition":0})"},
      {"numbers without a JSON form", R"({"poids":NaN,"borne":-Infinity,"x":[Infinity,1.0]})",
       R"({"poids":null,"borne":null,"x":[null,1.0],)" + fresh_tail},
      {"pictures under their entries",
       R"({"image_path":")" + ecg + R"(","image_paths":[")" + ecg +
           R"(","/nulle/part.png",3],)"
           R"("answer_image_paths":[],"note":")" +
           ecg + "\"}",
       R"({"image_path":"images/ecg.png","image_paths":["images/ecg.png","",3],"answer_image_paths":[],)"
       R"("note":")" +
           ecg + "\"," + fresh_tail},
      {"a styled text read compact from the cards file",
       R"({"question":{"text":"Pompe","styles":[{"tag":"bold","start":"1.0","end":"1.5"}]}})",
       R"({"question":{"text":"Pompe","styles":[{"tag":"bold","start":"1.0","end":"1.5"}]},)" + fresh_tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Goes through the cards file's own parser, which takes NaN and Infinity, so those values can
    // reach the writer.
    auto read = parse_collection("{\"M\":[" + c.card + "]}", 1);
    ASSERT_TRUE(read);
    const std::string dest = (root() / "carte.korvane").string();
    packs::write_open_pack(dest, {{"M", *read->get("M")}}, {}, images().string());
    const std::string body = packs::PackReader(dest).read("pack.json", packs::MAX_PACK_JSON_BYTES);
    // The whole text is compared, which also fixes the frame around the cards: format, empty meta,
    // then modules.
    EXPECT_EQ(body, R"({"format":"3.0","meta":{},"modules":{"M":[)" + c.pack + "]}}");
    // What any stock reader reads.
    EXPECT_NO_THROW(static_cast<void>(Json::parse(body)));
  }
}

// A module of many cards crosses the pieces the writer deflates its text in: the pack reads back
// to the very cards, in their order, and the student's own cards are left as they were.
TEST_F(OpenPackTest, ALargeExportReadsBackToTheSameCards) {
  FicheList cards;
  // The question holds the card's number, so a card lost or moved at the edge between two pieces
  // is noticed. Intervals and marks vary to show that each card is reset.
  for (int i = 0; i < 30000; ++i)
    cards.push_back(make_fiche({{"type", "standard"},
                                {"question", "Question " + std::to_string(i) + " sur le plexus brachial"},
                                {"reponse", "Réponse n° " + std::to_string(i * 7919 % 10007)},
                                {"interval", i % 30},
                                {"favori", i % 2 == 0}}));
  FicheList small = {make_fiche({{"question", "seule"}})};
  // An empty module sits between the two filled ones and must come back as an empty module, in its
  // place.
  const ModuleCards modules = {{"Grand", cards}, {"Vide", {}}, {"Grand > Petit", small}};
  // This card has an interval of 1 and a "favori" field. Had the writer reset the card itself and
  // not only its text in the pack, this would change.
  const std::string before = dump_json(*cards[1]);
  const std::string dest = (root() / "grand.korvane").string();
  const auto written = packs::write_open_pack(dest, modules, {{"title", "Grand"}}, images().string());
  EXPECT_EQ(written.cards, 30001);
  EXPECT_GT(fs::file_size(dest), 0u);
  EXPECT_EQ(dump_json(*cards[1]), before);
  auto back = packs::read_open_pack(dest, (root() / "autre_eleve").string());
  ASSERT_EQ(back.modules.size(), 3u);
  EXPECT_EQ(back.modules[1].first, "Vide");
  EXPECT_TRUE(back.modules[1].second.empty());
  ASSERT_EQ(back.modules[0].second.size(), cards.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    const Fiche& got = *back.modules[0].second[i];
    // Stops at the first card that differs, instead of reporting up to 30,000 of them.
    ASSERT_EQ(got["question"], (*cards[i])["question"]) << i;
    ASSERT_EQ(got["reponse"], (*cards[i])["reponse"]) << i;
    ASSERT_EQ(got["interval"], 0) << i;
    ASSERT_FALSE(got.contains("favori")) << i;
  }
  EXPECT_EQ((*back.modules[2].second.at(0))["question"], "seule");
}

// Wrong shapes at each level in turn: a list as the whole, a list of modules, a module that is no
// list, a card that is no object, and text that ends too early. The caller gets the same kind of
// error for each.
TEST_F(OpenPackTest, PackJsonOutOfTheFormatIsRefused) {
  for (const std::string body :
       {"[]", "{\"modules\":[]}", "{\"modules\":{\"M\":{}}}", "{\"modules\":{\"M\":[1]}}", "{"}) {
    SCOPED_TRACE(body);
    write_zip((root() / "p.korvane").string(), {{"pack.json", body}});
    EXPECT_THROW(packs::read_open_pack((root() / "p.korvane").string(), images().string()), packs::PackError);
  }
  // A valid archive with no pack.json is refused in the same way.
  write_zip((root() / "p.korvane").string(), {{"autre.json", "{}"}});
  EXPECT_THROW(packs::read_open_pack((root() / "p.korvane").string(), images().string()), packs::PackError);
}

// pack.json as text, with `card` (the text of one card) in module "M" `count` times.
std::string pack_json_of(const std::string& card, size_t count = 1) {
  std::string body = R"({"format":"3.0","modules":{"M":[)";
  // Room is reserved for the cards and a comma each, as the largest body here holds more than
  // 200,000 of them.
  body.reserve(body.size() + count * (card.size() + 1) + 4);
  for (size_t i = 0; i < count; ++i) body += (i ? "," : "") + card;
  return body + "]}}";
}

TEST_F(OpenPackTest, DeepOrSwollenPackJsonIsRefusedBeforeItIsHeld) {
  // The deepest card pack.json may hold: three levels above it, 997 below its own.
  const int deepest = MAX_JSON_DEPTH - packs::PACK_CARD_LEVELS_ABOVE;
  // The card is itself one level, so the lists inside may take one fewer than the 997 it is
  // allowed, that is 996.
  const std::string deep_field = R"({"question":"q","x":)" + nested_lists(deepest - 1).dump() + "}";
  struct Case {
    const char* label;
    std::string body;
    const char* reason;  // empty: read
  };
  // The limits are tried from both sides: the deepest card is read, one more list around its field
  // is refused, and so is one card past the maximum. The first case is far beyond the depth limit
  // and must end in the same message, not in exhausted recursion.
  const std::vector<Case> cases = {
      {"a field 100,000 deep",
       pack_json_of(R"({"question":"q","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}"),
       "pack.json a plus de 1\u202F000 niveaux imbriqués."},
      {"one level past the deepest card",
       pack_json_of(R"({"question":"q","x":[)" + nested_lists(deepest - 1).dump() + "]}"),
       "pack.json a plus de 1\u202F000 niveaux imbriqués."},
      {"the deepest card", pack_json_of(deep_field), ""},
      {"more cards than a pack holds", pack_json_of("{}", size_t(packs::MAX_PACK_CARDS) + 1),
       "pack.json contient trop de fiches (plus de 200\u202F000)."},
  };
  // Each case has one right outcome. A read that should have failed trips on the reason not being
  // empty, and an unexpected refusal trips on its message not being empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_zip((root() / "p.korvane").string(), {{"pack.json", c.body}});
    try {
      auto read = packs::read_open_pack((root() / "p.korvane").string(), images().string());
      EXPECT_STREQ(c.reason, "");
      ASSERT_EQ(read.modules.at(0).second.size(), 1u);
      // What was read goes into a cards file that reads back.
      EXPECT_TRUE(fits_when_stored(*read.modules[0].second[0], CARD_LEVELS_ABOVE));
    } catch (const packs::PackError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

// A pack is written only when our own reader would take it back whole.
TEST_F(OpenPackTest, WhatTheReaderWouldRefuseIsNotWritten) {
  // Makes a file of the wanted size without writing its content; it reads as zeros. Not being a
  // picture does not matter, as the size alone must be enough to refuse it.
  const auto sparse = [&](const std::string& name, std::int64_t size) {
    const std::string file = picture(images() / name, "");
    fs::resize_file(file, std::uintmax_t(size));
    return file;
  };
  struct Case {
    const char* label;
    // Built only when the case's turn comes, so the list of more than 200,000 cards and the large
    // files are not all made up front.
    std::function<ModuleCards()> modules;
    const char* reason;
  };
  // The limits are passed by as little as possible: one level, one card, one byte. For the total,
  // 11 pictures of 100 MiB make 1,100 MiB against 1,024, though each one alone is within its own
  // limit.
  const std::vector<Case> cases = {
      {"a card deeper than pack.json holds",
       [] {
         // Fits the cards file, one level too deep for pack.json.
         Fiche card = {{"question", "q"}, {"x", nested_lists(MAX_JSON_DEPTH - CARD_LEVELS_ABOVE - 1)}};
         return ModuleCards{{"Profond", {make_fiche(std::move(card))}}};
       },
       "Le pack n'a pas pu être écrit\u00a0: une fiche du module « Profond » a trop de niveaux imbriqués."},
      {"more cards than a pack holds",
       [] {
         FicheList cards;
         for (std::int64_t i = 0; i <= packs::MAX_PACK_CARDS; ++i)
           cards.push_back(make_fiche({{"question", "q"}}));
         return ModuleCards{{"M", std::move(cards)}};
       },
       "Le pack n'a pas pu être écrit\u00a0: plus de 200\u202F000 fiches."},
      {"a picture larger than a pack takes",
       [&] {
         return ModuleCards{
             {"M", {make_fiche({{"image_path", sparse("grande.png", MAX_PACK_IMAGE_BYTES + 1)}})}}};
       },
       "Le pack n'a pas pu être écrit\u00a0: l'image « grande.png » dépasse 100 Mio."},
      {"pictures larger than a pack takes in all",
       [&] {
         FicheList cards;
         for (int i = 0; i < 11; ++i)
           cards.push_back(
               make_fiche({{"image_path", sparse("p" + std::to_string(i) + ".png", MAX_PACK_IMAGE_BYTES)}}));
         return ModuleCards{{"M", std::move(cards)}};
       },
       "Le pack n'a pas pu être écrit\u00a0: ses images dépassent 1 Gio."},
  };
  const std::string dest = (root() / "refuse.korvane").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      packs::write_open_pack(dest, c.modules(), {}, images().string());
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
    // Neither the pack nor its temporary file may stay behind, or a later case would find what an
    // earlier one left.
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_FALSE(fs::exists(dest + ".tmp"));
  }
}

// The bounds, met on the way in: every value counted, and as cards only the entries of the
// modules' lists.
TEST(PackJsonBounds, CountEveryValueAndOnlyTheCardsOfTheModulesLists) {
  const packs::PackBounds bounds{.values = 12, .cards = 3};
  struct Case {
    const char* body;
    const char* reason;  // empty: read
  };
  // The first body holds exactly 12 values: the root, "modules", "M", three cards, "meta", "a" and
  // four numbers. Keys are not counted, nor are the entries of "a" taken for cards. The second has
  // two cards in each module, so the sum of 4 counts. The third has only one card but 14 values.
  const Case cases[] = {
      {R"({"modules":{"M":[{},{},{}]},"meta":{"a":[1,2,3,4]}})", ""},
      {R"({"modules":{"M":[{},{}],"N":[{},{}]}})", "pack.json contient trop de fiches (plus de 3)."},
      {R"({"modules":{"M":[{"x":[1,2,3,4,5,6,7,8,9]}]}})",
       "pack.json contient trop de valeurs (plus de 12)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      // The expected record comes from nlohmann's parser, so the counting must not change what is
      // read.
      EXPECT_EQ(packs::read_pack_json(c.body, bounds), Json::parse(c.body));
      EXPECT_STREQ(c.reason, "");
    } catch (const packs::PackError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

// Within its bounds, the pack's reader gives the very record nlohmann's own parser gives (values,
// key order, integers and floats apart, a repeated key in its first place with its last value, in
// small objects and in the large ones it indexes), and refuses what it refuses or nests too deep.
TEST(PackJsonBounds, ReadsAsTheLibrarysParserReads) {
  std::string wide = R"({"modules":{"M":[{)";
  // Gives 40 members, from k39 with 0 down to k0 with 39. The two repeats after them must change
  // k7 and k39 where they first stood, k39 being the very first member.
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(39 - i) + "\":" + std::to_string(i) + ",";
  wide += R"("k7":"encore","k39":[1]}]},"format":"3.0"})";
  // Besides the texts, these hold the largest unsigned and the smallest signed 64-bit integers, a
  // negative zero, a float written like a whole number, and a surrogate pair written as escapes.
  const std::string read[] = {
      R"({"format":"3.0","modules":{"B":[],"A":[{"q":"é","n":3,"f":3.0,"g":-0.0,"e":1e-7}]}})",
      R"({"a":1,"b":{"x":true,"y":null},"a":[18446744073709551615,-9223372036854775808]})",
      R"({"meta":{"titre":"\ud83d\ude00 \u00e9\n"},"modules":{}})",
      wide,
  };
  for (const std::string& text : read) {
    SCOPED_TRACE(text);
    const Json theirs = Json::parse(text);
    const Json ours = packs::read_pack_json(text);
    EXPECT_EQ(ours, theirs);
    // Needed beside the comparison above, because nlohmann holds 3 and 3.0 to be equal; their
    // texts differ.
    EXPECT_EQ(dump_json(ours), dump_json(theirs));
  }
  // The object is one level and the lists are MAX_JSON_DEPTH more, so this is one level too deep.
  const std::string deep = dump_json(Json{{"x", nested_lists(MAX_JSON_DEPTH)}});
  struct Refusal {
    std::string body;
    std::string reason;
  };
  // Two of these are valid JSON and refused all the same, as the root must be an object: the list
  // and the plain string. The others are a comma too many, a second value after the first, and a
  // byte that is not UTF-8.
  const Refusal refused[] = {
      {R"({"modules":{"M":[{},]}})", "pack.json illisible."},
      {R"([{"modules":{}}])", "pack.json illisible."},
      {R"("modules")", "pack.json illisible."},
      {R"({"a":1} {"b":2})", "pack.json illisible."},
      {"{\"a\":\"\xff\"}", "pack.json illisible."},
      {deep, "pack.json a plus de 1\u202f000 niveaux imbriqués."},
  };
  for (const Refusal& r : refused) {
    SCOPED_TRACE(r.body.substr(0, 40));
    try {
      packs::read_pack_json(r.body);
      ADD_FAILURE() << "read";
    } catch (const packs::PackError& e) {
      EXPECT_EQ(std::string(e.what()), r.reason);
    }
  }
  // One level less is read.
  EXPECT_EQ(packs::read_pack_json(dump_json(Json{{"x", nested_lists(MAX_JSON_DEPTH - 1)}})).size(), 1u);
}

TEST_F(OpenPackTest, AFailedWriteLeavesNoFile) {
  // A folder with something in it stands where the writer's temporary file would go, so that file
  // cannot be created.
  fs::create_directories(root() / "occupe.korvane.tmp" / "x");
  ModuleCards modules = {{"M", {make_fiche({{"question", "q"}})}}};
  EXPECT_THROW(packs::write_open_pack((root() / "occupe.korvane").string(), modules, {}, images().string()),
               Error);
  // The final name must appear only once a pack is complete, and here none ever was.
  EXPECT_FALSE(fs::exists(root() / "occupe.korvane"));
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(OpenPackTest, TextsBeyondTheCardBoundComeInCutWithTheirNote) {
  std::string big;
  // Alternates a four-byte character with a one-byte one, so a limit counted in bytes would cut at
  // another place than one counted in characters. The text is ten characters too long.
  for (long long i = 0; i < text::MAX_TEXT_CHARS + 10; ++i) big += i % 2 ? "o" : "🫁";
  // The long text stands in two places, a styled question and a translation, since both have to be
  // bounded. The second card is short and serves as a comparison.
  const ModuleCards modules = {
      {"Pneumo",
       {make_fiche({{"type", "standard"},
                    {"question",
                     {{"text", big},
                      {"styles", Json::array({{{"tag", "bold"}, {"start", "1.0"}, {"end", "end"}}})}}},
                    {"reponse", "r"},
                    {"trad_fr", {{"r", big}}}}),
        make_fiche({{"type", "standard"}, {"question", "q"}, {"reponse", "r"}})}}};
  const std::string dest = (root() / "long.korvane").string();
  packs::write_open_pack(dest, modules, Json::object(), images().string());
  const packs::OpenPackRead read = packs::read_open_pack(dest, (root() / "autre").string());
  ASSERT_EQ(read.modules.at(0).second.size(), 2u);
  const Fiche& card = *read.modules[0].second[0];
  const std::string question = card["question"]["text"].get<std::string>();
  // The note is counted within the bound: the text and its note together are exactly
  // MAX_TEXT_CHARS long.
  EXPECT_EQ(text::utf8_length(question), text::MAX_TEXT_CHARS);
  EXPECT_TRUE(question.ends_with(text::CUT_NOTE));
  // Covers the rest of the card too, so the translation has been cut as well as the question.
  EXPECT_EQ(text::texts_beyond_bound(card), 0);
  // Counts texts and not cards: both belong to the first card.
  EXPECT_EQ(read.texts_cut, 2);
  // A text within the bound comes in unchanged, without a note.
  EXPECT_EQ(read.modules[0].second[1]->value("question", Json()), "q");
}

}  // namespace
}  // namespace korvane::testing

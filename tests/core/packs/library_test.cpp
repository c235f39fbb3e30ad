/*
 * Checks how packs signed with the fixture's key are found in the shipped and installed folders,
 * merged into a student's state after their own modules, and kept apart from the student's cards
 * on saving. A test writes its packs first, then builds a library on the same temporary data
 * folder and loads it into a state; the tests that save attach the library before that load.
 * Progress is tied to a card's uid, so it outlasts restarts and updates, while pictures are read
 * from the pack on demand through a small cache. The last tests need no signed pack: they file an
 * open pack's cards among the student's modules, at once or in slices.
 */
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

#include "../state/state_fixture.h"
#include "core/packs/library.h"
#include "core/packs/open_pack.h"
#include "core/packs/pack_file.h"
#include "core/storage/constants.h"
#include "pack_fixture.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;
using packs::PackLibrary;

// The library's callbacks write into this fixture, so a test can see what was reported and when.
// Each library lives in a test body and is gone before the fixture's members are.
class PackLoadTest : public StateTest {
 protected:
  // Signs what put writes, and its public half is what the library checks with. A pack the library
  // must not open is signed with a second TestKey instead.
  TestKey key;
  // Messages in the order the library sent them; the test on bad files relies on that order.
  std::vector<std::string> journal;
  // Counts the calls only. Tests compare it before and after a step, since one load may report
  // more than once.
  int pictures_changed = 0;

  std::string shipped() const { return path("programme/packs"); }
  // An installed pack's file is named by its id: "cardio" gives packs/cardio.korvane. Shipped
  // files may have a name that differs from their id.
  std::string installed(const std::string& id) const { return path("packs/" + id + ".korvane"); }

  // Every call gives a new library with nothing loaded yet. Calling it twice over the same folder
  // therefore plays the part of two starts of the program.
  std::unique_ptr<PackLibrary> library() {
    packs::PackLibraryOptions o;
    o.data_dir = dir.path().toStdString();
    o.shipped_dir = shipped();
    o.key_b64 = key.public_b64();
    o.journal = [this](const std::string& t) { journal.push_back(t); };
    o.pictures_changed = [this] { ++pictures_changed; };
    return std::make_unique<PackLibrary>(std::move(o));
  }

  void put(const std::string& file, const PackRecipe& recipe) {
    // The folder has to exist before a file can be created in it, and neither pack folder is made
    // by this fixture beforehand.
    fs::create_directories(fs::path(file).parent_path());
    write_pack(file, recipe, key);
  }

  // Reduces a status to id and state, such as {"cardio": "ok"}. Comparing the whole object also
  // catches a pack that should not be listed at all, which a look at single ids would miss.
  static Json ids(const Json& status) {
    Json out = Json::object();
    // The record is const here, and nlohmann's const operator[] does not add a missing key, so
    // every record must carry "etat".
    for (const auto& [id, rec] : status.items()) out[id] = rec["etat"];
    return out;
  }
};

// Four cards in two modules, used by most tests. Q1 and Q4 bring their own uid; Q2 and Q3 are
// given none here, so loading has to make one for them.
PackRecipe cardio(const std::string& version = "1.0") {
  PackRecipe recipe;
  recipe.version = version;
  // Q1 carries an interval of 30 and a favourite mark so that a test can see the load drop them.
  // Q3's second picture path is empty on purpose: it must keep its place in the list.
  recipe.modules = {
      {"Cardio",
       Json::array(
           {pack_card("Q1",
                      {{"uid", "u1"}, {"interval", 30}, {"favori", true}, {"trad_fr", {{"q", "Q1 fr"}}}}),
            pack_card("Q2"), pack_card("Q3", {{"image_paths", {"ecg.png", ""}}, {"auteur_note", "gardé"}})})},
      {"Cardio > ECG", Json::array({pack_card("Q4", {{"uid", "u4"}})})}};
  // The version is part of the picture's bytes ("ECG v1.0"), so reading the picture tells which
  // copy of the pack answered.
  recipe.images = {{"ecg.png", "ECG v" + version}};
  recipe.dossiers = Json::array({{{"name", "Cardiologie"}, {"modules", {"Cardio"}}}});
  return recipe;
}

TEST_F(PackLoadTest, PackCardsJoinAfterTheStudentsAsReadOnlyCopies) {
  auto st = make();
  st->data.set("Perso", cards(1));
  put(installed("cardio"), cardio());
  auto lib = library();
  // Attached before loading, as in the other tests that save: the progress file read at the end is
  // written as part of the state's own save.
  lib->attach(*st);
  lib->load_into(*st);

  // The order is checked too: the student's module stays first and the pack's modules follow.
  EXPECT_EQ(st->data.keys(), (std::vector<std::string>{"Perso", "Cardio", "Cardio > ECG"}));
  EXPECT_EQ(st->pack_modules.at("Cardio"), "cardio");
  EXPECT_EQ(st->pack_modules.at("Cardio > ECG"), "cardio");
  const Fiche& q1 = *st->data.get("Cardio")->at(0);
  EXPECT_EQ(q1["_pack"], "cardio");
  EXPECT_EQ(q1["uid"], "u1");
  EXPECT_EQ(q1["interval"], 0) << "the maker's own progress is not the student's";
  EXPECT_FALSE(q1.contains("favori"));
  EXPECT_EQ(q1["trad_fr"], Json({{"q", "Q1 fr"}}));
  EXPECT_TRUE(q1.contains("due_date"));
  const Fiche& q3 = *st->data.get("Cardio")->at(2);
  // A bare picture name becomes an address holding the pack's id, the form image_bytes takes. The
  // empty path stays empty and in second place.
  EXPECT_EQ(q3["image_paths"], Json({"pack://cardio/images/ecg.png", ""}));
  EXPECT_EQ(q3["auteur_note"], "gardé");
  EXPECT_TRUE(AppState::is_pack_fiche(q3));

  Json status = st->pack_status();
  EXPECT_EQ(status["cardio"]["etat"], "ok");
  EXPECT_EQ(status["cardio"]["path"], installed("cardio"));
  EXPECT_EQ(status["cardio"]["manifest"]["dossiers"][0]["name"], "Cardiologie");
  auto folders = st->folders().all_folders();
  // The pack's folder is searched for by name and content, so other folders in the state do not
  // matter.
  EXPECT_TRUE(std::any_of(folders.begin(), folders.end(), [](const FolderRecord& f) {
    return f.name == "Cardiologie" && f.modules == std::vector<std::string>{"Cardio"};
  }));

  // Saved: the cards file holds the student's modules only, the progress file the pack cards'.
  ASSERT_TRUE(st->save_data());
  // Both files are read just below, so the writes must be over first.
  st->finish_writes();
  Json cards_file = read_json("modules_fiches.json");
  EXPECT_TRUE(cards_file.contains("Perso"));
  EXPECT_FALSE(cards_file.contains("Cardio"));
  EXPECT_FALSE(cards_file.contains("Cardio > ECG"));
  Json progress = read_json(packs::PROGRESS_FILE);
  // One record for each pack card, three in "Cardio" and one in "Cardio > ECG", including the two
  // whose uid was made on loading. The student's own card has none here.
  EXPECT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress["u1"]["interval"], 0);
  EXPECT_FALSE(progress["u1"].contains("_pack"));
}

TEST_F(PackLoadTest, InstalledCopyWinsOverTheShippedOneAndPacksLoadInIdOrder) {
  auto st = make();
  put(shipped() + "/cardio.korvane", cardio("1.0"));
  put(installed("cardio"), cardio("2.0"));
  PackRecipe neuro;
  neuro.id = "a-neuro";
  neuro.modules = {{"Neuro", Json::array({pack_card("N")})}};
  // The file name sorts last but the id inside sorts first. "Neuro" coming before "Cardio" shows
  // that the load order follows the ids and not the files.
  put(shipped() + "/zzz.korvane", neuro);
  auto lib = library();
  lib->load_into(*st);
  EXPECT_EQ(st->data.keys(), (std::vector<std::string>{"Neuro", "Cardio", "Cardio > ECG"}));
  EXPECT_EQ(lib->status()["cardio"]["manifest"]["version"], "2.0");
  EXPECT_EQ(lib->status()["cardio"]["path"], installed("cardio"));
  // Pictures must come from the same copy as the cards; the shipped file would have answered "ECG
  // v1.0".
  EXPECT_EQ(lib->image_bytes("pack://cardio/images/ecg.png"), "ECG v2.0");
}

// One clashing module is enough to keep a whole pack out. "cardio" meets the student's "Cardio >
// ECG", and its other module, "Cardio", is not loaded either.
TEST_F(PackLoadTest, ClashingModulesLeaveThePackUnloaded) {
  auto st = make();
  st->data.set("Cardio > ECG", cards(2));
  PackRecipe other;  // a second pack bringing a module the first one brought
  other.id = "zz-autre";
  other.modules = {{"Neuro", Json::array({pack_card("N")})}, {"Pneumo", Json::array({pack_card("P")})}};
  PackRecipe third;
  third.id = "b-pneumo";
  third.modules = {{"Pneumo", Json::array({pack_card("P")})}};
  put(installed("cardio"), cardio());
  put(installed("zz-autre"), other);
  put(installed("b-pneumo"), third);
  auto lib = library();
  lib->load_into(*st);
  // Packs are taken in id order, so "b-pneumo" gets "Pneumo" first and "zz-autre" finds it taken.
  // Writing the files in another order, as done above, changes nothing.
  EXPECT_EQ(ids(lib->status()), Json({{"b-pneumo", "ok"}, {"cardio", "conflit"}, {"zz-autre", "conflit"}}));
  EXPECT_EQ(st->data.keys(), (std::vector<std::string>{"Cardio > ECG", "Pneumo"}));
  EXPECT_EQ(st->data.get("Cardio > ECG")->size(), 2u) << "the student's module stays as it is";
  EXPECT_EQ(st->data.get("Pneumo")->at(0)->value("_pack", ""), "b-pneumo");
  // "Neuro" clashes with nothing itself; it is absent because its pack also brings "Pneumo".
  EXPECT_FALSE(st->pack_modules.contains("Neuro"));
}

// Before another key is saved: the packs open now that it would not open, by title (by id when
// untitled), a clashing pack among them; a pack that key signed was closed already and is no loss.
TEST_F(PackLoadTest, AnotherKeyNamesThePacksItWouldClose) {
  auto st = make();
  // The student's own module makes the "pneumo" pack clash. That pack opens with the key but its
  // cards are not loaded, and it must still be named as one the other key would close.
  st->data.set("Pneumo", cards(1));
  TestKey other_key;
  PackRecipe untitled;
  untitled.id = "neuro";
  untitled.modules = {{"Neuro", Json::array({pack_card("N")})}};
  // Without a title in the manifest, the pack can only be named by its id.
  untitled.edit_manifest = [](Json& m) { m.erase("title"); };
  PackRecipe clashing;
  clashing.id = "pneumo";
  clashing.modules = {{"Pneumo", Json::array({pack_card("P")})}};
  PackRecipe signed_by_other;
  signed_by_other.id = "derma";
  signed_by_other.modules = {{"Derma", Json::array({pack_card("D")})}};
  put(installed("cardio"), cardio());
  put(installed("neuro"), untitled);
  put(installed("pneumo"), clashing);
  // Signed with the other key, so this library cannot open it and it does not appear in the status
  // below.
  write_pack(installed("derma"), signed_by_other, other_key);
  auto lib = library();
  lib->load_into(*st);
  ASSERT_EQ(ids(lib->status()), Json({{"cardio", "ok"}, {"neuro", "ok"}, {"pneumo", "conflit"}}));

  using Titles = std::vector<std::string>;
  EXPECT_EQ(lib->closed_by_key(key.public_b64()), Titles{});
  // The list follows the ids, not the titles: sorted by title, "neuro" would not stand between the
  // two names that begin with "Pack".
  const Titles all = {"Pack cardio", "neuro", "Pack pneumo"};
  EXPECT_EQ(lib->closed_by_key(other_key.public_b64()), all);
  EXPECT_EQ(lib->closed_by_key(""), all) << "no key opens no pack";
  // Once the other key is saved, the packs of this run are still those loaded: going back to the
  // first key closes none of them, going on to a third closes them all.
  lib->set_key(other_key.public_b64());
  EXPECT_EQ(lib->closed_by_key(key.public_b64()), Titles{});
  EXPECT_EQ(lib->closed_by_key(TestKey().public_b64()), all);
}

// Two states and two libraries over the same file act as two starts. Nothing is saved in between,
// so equal uids can only come from the pack itself and not from a progress file.
TEST_F(PackLoadTest, UidlessCardsKeepTheSameUidAcrossStarts) {
  put(installed("cardio"), cardio());
  auto first = make();
  library()->load_into(*first);
  auto second = make();
  library()->load_into(*second);
  // Positions 1 and 2 are Q2 and Q3, the cards the recipe gives no uid.
  const std::string a = (*first->data.get("Cardio")->at(1))["uid"],
                    b = (*first->data.get("Cardio")->at(2))["uid"];
  EXPECT_EQ(a.size(), 16u);
  EXPECT_NE(a, b);
  EXPECT_EQ((*second->data.get("Cardio")->at(1))["uid"], a);
  // The uid comes from the pack's id, the module's name and the position counted from 0, not from
  // the text. Progress is found by uid, so changing this computation, or the place of such a card,
  // would cut it off from its progress.
  EXPECT_EQ(a, packs::stable_uid("cardio", "Cardio", 1));
  EXPECT_NE(packs::stable_uid("cardio", "Cardio", 1), packs::stable_uid("cardio", "Cardio > ECG", 1));
}

// The first block is one run of the program, closed with its state and library at the brace. What
// the second run knows of the student's progress can only come from the files.
TEST_F(PackLoadTest, ProgressOutlivesRestartsAndAnUpdateThatAddsAndRemovesCards) {
  put(installed("cardio"), cardio());
  Json learned;
  {
    auto st = make();
    auto lib = library();
    lib->attach(*st);
    lib->load_into(*st);
    Fiche& q1 = *st->data.get("Cardio")->at(0);
    q1["interval"] = 12;
    q1["learn"] = {{"step", 1}};
    q1["favori"] = true;
    Fiche& q4 = *st->data.get("Cardio > ECG")->at(0);
    q4["interval"] = 5;
    // A copy, because the card itself goes away with the state at the end of this block.
    learned = q1;
    ASSERT_TRUE(st->save_data());
    st->finish_writes();
  }
  // Version 2 drops Q4 (u4) and adds a card.
  PackRecipe v2 = cardio("2.0");
  // The whole module is replaced: Q4 is gone and Q5, with a uid never seen before, takes its
  // place. "Cardio" keeps its cards, so u1 must find its progress again.
  v2.modules["Cardio > ECG"] = Json::array({pack_card("Q5", {{"uid", "u5"}})});
  auto st = make();
  auto lib = library();
  lib->attach(*st);
  // The lambda runs while the argument is worked out, so the file is there when install starts.
  // The update takes three steps in order: install, finish_install with what it returned, then a
  // load that brings the new cards into the state.
  auto pending = lib->install([&] {
    put(path("v2.korvane"), v2);
    return path("v2.korvane");
  }());
  lib->finish_install(pending);
  lib->load_into(*st);
  const Fiche& q1 = *st->data.get("Cardio")->at(0);
  // Not only the fields changed above: the untouched scheduling fields must come back as they were
  // saved, or the card would be due on another day.
  for (const char* k : {"interval", "learn", "favori", "due_date", "ease", "repetition"})
    EXPECT_EQ(q1[k], learned[k]) << k;
  const Fiche& q5 = *st->data.get("Cardio > ECG")->at(0);
  EXPECT_EQ(q5["interval"], 0);
  ASSERT_TRUE(st->save_data());
  st->finish_writes();
  Json progress = read_json(packs::PROGRESS_FILE);
  // Saving has to build on the records already in the file. Written from the loaded cards alone,
  // the file would lose u4, since no loaded card has that uid any more.
  EXPECT_EQ(progress["u4"]["interval"], 5) << "an absent card's progress is kept";
  EXPECT_EQ(progress["u1"]["interval"], 12);
  EXPECT_TRUE(progress.contains("u5"));
}

// Loading rebuilds the pack cards from the files, so a change still waiting to be saved would
// vanish if the load did not write it first.
TEST_F(PackLoadTest, ReloadWritesThePendingSaveFirst) {
  put(installed("cardio"), cardio());
  auto st = make();
  auto lib = library();
  lib->attach(*st);
  lib->load_into(*st);
  FicheRef q1 = st->data.get("Cardio")->at(0);
  (*q1)["interval"] = 9;
  st->save_data_soon(q1);  // the delayed save has not run yet
  lib->load_into(*st);
  // This is a new card object, so the 9 has been through the progress file and back.
  EXPECT_EQ((*st->data.get("Cardio")->at(0))["interval"], 9);
  EXPECT_NE(st->data.get("Cardio")->at(0), q1) << "the pack cards were rebuilt";
}

TEST_F(PackLoadTest, BadFilesAreSkippedAndNamedWhileTheOthersLoad) {
  put(installed("cardio"), cardio());
  // Not an archive at all, so it fails before any signature could be looked at.
  write("packs/abime.korvane", "pas une archive");
  PackRecipe altered;
  altered.id = "neuro";
  altered.modules = {{"Neuro", Json::array({pack_card("N")})}};
  // One space after the JSON leaves it readable, so it is the check of the entry's bytes that
  // refuses the pack, not the parser.
  altered.edit_entries = [](std::vector<ZipEntry>& e) { e.back().bytes += " "; };  // pack.json
  put(installed("neuro"), altered);
  write(packs::PROGRESS_FILE, "{illisible");
  auto st = make();
  library()->load_into(*st);
  EXPECT_EQ(st->data.keys(), (std::vector<std::string>{"Cardio", "Cardio > ECG"}));
  // Must stop the test when it fails, since the lines below index three messages. The progress
  // file is reported first, then the two packs.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_NE(journal[0].find("illisible"), std::string::npos) << journal[0];
  EXPECT_NE(journal[1].find("abime.korvane"), std::string::npos) << journal[1];
  EXPECT_NE(journal[2].find("neuro.korvane"), std::string::npos) << journal[2];
  EXPECT_EQ(files("packs_progression.corrompu_").size(), 1u) << "the unreadable progress was kept aside";
}

TEST_F(PackLoadTest, ProgressWriteFailureReachesTheSave) {
  put(installed("cardio"), cardio());
  auto st = make();
  auto lib = library();
  lib->attach(*st);
  lib->load_into(*st);
  // Puts a folder that is not empty where the progress file belongs. It can neither be opened for
  // writing nor replaced by renaming a file over it.
  fs::create_directories(path(std::string(packs::PROGRESS_FILE) + "/occupé"));
  // The failure shows in the return value itself, without waiting for finish_writes, so the caller
  // learns of it at once.
  EXPECT_FALSE(st->save_data());
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().title, "Erreur");
}

TEST_F(PackLoadTest, PicturesComeOnlyFromListedImageEntriesAndEmptyWithEachLoad) {
  PackRecipe recipe = cardio();
  recipe.images.push_back({"altéré.png", "vrai"});
  recipe.extra = {{"notes.txt", "texte"}};
  // The picture is changed from "vrai" to "faux", both four bytes long, so its size gives nothing
  // away and only its content can.
  recipe.edit_entries = [](std::vector<ZipEntry>& e) {
    for (auto& z : e)
      if (z.name == "images/altéré.png") z.bytes = "faux";
  };
  put(installed("cardio"), recipe);
  auto st = make();
  auto lib = library();
  const int before = pictures_changed;
  lib->load_into(*st);
  EXPECT_GT(pictures_changed, before) << "the card pictures' cache empties with the packs'";
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Only the first name is a listed picture with the right bytes. The others are altered, absent,
  // outside the images, without a file name, from an unknown pack, or not a full pack address;
  // each gives empty bytes and no exception.
  const std::vector<Case> cases = {
      {"pack://cardio/images/ecg.png", "ECG v1.0"},
      {"pack://cardio/images/altéré.png", ""},
      {"pack://cardio/images/absent.png", ""},
      {"pack://cardio/notes.txt", ""},
      {"pack://cardio/pack.json", ""},
      {"pack://cardio/images/", ""},
      {"pack://autre/images/ecg.png", ""},
      {"pack://cardio", ""},
      {"images/ecg.png", ""},
  };
  for (int round = 0; round < 2; ++round)  // the second round comes from the cache
    for (const Case& c : cases) EXPECT_EQ(lib->image_bytes(QString::fromUtf8(c.name)), c.bytes) << c.name;

  // An update shows its own pictures at once.
  put(path("v2.korvane"), cardio("2.0"));
  const int at_install = pictures_changed;
  // The count must rise before the next load, so that a picture already shown is asked for again
  // as soon as the update is in.
  lib->finish_install(lib->install(path("v2.korvane")));
  EXPECT_GT(pictures_changed, at_install);
  lib->load_into(*st);
  // Same address as in the first case above; a cached answer left over would still be "ECG v1.0".
  EXPECT_EQ(lib->image_bytes("pack://cardio/images/ecg.png"), "ECG v2.0");
}

// Reading p0 to p69 in order asks for 70 pictures, so the first six (p0 to p5) leave the cache and
// p6 is the oldest one kept. The checks sit on both sides of that limit.
TEST_F(PackLoadTest, PictureCacheKeepsTheLastSixtyFour) {
  PackRecipe recipe = cardio();
  for (int i = 0; i < 70; ++i) recipe.images.push_back({"p" + std::to_string(i) + ".png", std::to_string(i)});
  put(installed("cardio"), recipe);
  auto st = make();
  auto lib = library();
  lib->load_into(*st);
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(lib->image_bytes(QString("pack://cardio/images/p%1.png").arg(i)), QByteArray::number(i));
  // The file is emptied under the open reader: the last 64 answers still come from the cache,
  // the older ones can no longer be read.
  fs::resize_file(installed("cardio"), 0);
  EXPECT_EQ(lib->image_bytes("pack://cardio/images/p69.png"), "69");
  // Asked before p5, and both this and p69 are found in the cache, so neither pushes anything out.
  EXPECT_EQ(lib->image_bytes("pack://cardio/images/p6.png"), "6");
  EXPECT_EQ(lib->image_bytes("pack://cardio/images/p5.png"), "");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// An open pack's modules among the student's own: names that cannot be used are changed, parents
// are created, duplicates left out.
TEST_F(StateTest, OpenPackModulesAreFiledUnderNamesOfTheirOwn) {
  auto st = make();
  // A pack module is marked twice, by "_pack" on its cards and by its entry in pack_modules. The
  // test sets both by hand, as no library is loaded here.
  st->data.set("Cardio", make_fiche_list({make_fiche({{"question", "pack"}, {"_pack", "cardio"}})}));
  st->pack_modules["Cardio"] = "cardio";
  st->data.set("Neuro", cards(1, {{"question", "déjà là"}}));
  // Cards built from the same question are equal in all three fields, which is what makes them
  // duplicates.
  const auto fiche = [](const char* q) {
    return make_fiche({{"type", "standard"}, {"question", q}, {"reponse", "r"}});
  };
  packs::OpenPackRead read;
  // One case each: no name, the reserved FAV_KEY, a pack's name, a name the student already uses,
  // and a nested name whose parents do not exist.
  read.modules = {{"", {fiche("a")}},
                  {FAV_KEY, {fiche("b")}},
                  {"Cardio", {fiche("c")}},
                  {"Neuro", {fiche("déjà là"), fiche("nouvelle")}},
                  {"Anatomie > Bras > Main", {fiche("d"), fiche("d")}}};
  packs::OpenPackFiled filed = packs::file_open_pack(*st, read);
  // Five modules give four names: the unnamed one and the FAV_KEY one both land in "Pack importé",
  // which is listed once.
  EXPECT_EQ(filed.modules, (std::vector<std::string>{"Pack importé", "Cardio (importé)", "Neuro",
                                                     "Anatomie > Bras > Main"}));
  // Added are a, b, c, "nouvelle" and one d. Left out are "déjà là", which the student has, and
  // the second d, which repeats within the pack.
  EXPECT_EQ(filed.added, 5);
  EXPECT_EQ(filed.duplicates, 2);
  EXPECT_EQ(st->data.get("Pack importé")->size(), 2u);
  EXPECT_EQ(st->data.get("Cardio")->size(), 1u) << "the pack module is left as it is";
  EXPECT_EQ(st->data.get("Neuro")->size(), 2u);
  // New cards go to the end of the student's module and are marked as imported.
  EXPECT_EQ((*st->data.get("Neuro")->back())["importee"], true);
  EXPECT_TRUE(st->data.contains("Anatomie"));
  EXPECT_TRUE(st->data.contains("Anatomie > Bras"));
  EXPECT_EQ(st->data.get("Anatomie > Bras > Main")->size(), 1u);
}

// Filed a slice at a time, the pack lands exactly as filed at once, whatever the slices' size, and
// no slice goes through more cards than its budget: the module's cards already there (for their
// signatures), the pack's, and the signatures let go once a module is filed.
TEST_F(StateTest, AnOpenPackFiledInSlicesLandsAsFiledAtOnce) {
  const auto fiche = [](const std::string& q) {
    return make_fiche({{"type", "standard"}, {"question", q}, {"reponse", "r"}});
  };
  // Each run gets a new state, so one budget's cards are never duplicates for the next. The steps
  // are handed back through the parameter.
  const auto filed_with = [&](size_t budget, int& steps) {
    auto st = make();
    st->data.set("Neuro", cards(3, {{"question", "déjà là"}}));
    packs::OpenPackRead read;
    // The first two modules land in one: the second's duplicates include the first's cards.
    read.modules = {{"", {fiche("a"), fiche("b")}},
                    {FAV_KEY, {fiche("b"), fiche("c")}},
                    {"Neuro", {fiche("déjà là"), fiche("n1"), fiche("n1"), fiche("n2")}},
                    {"Vide", {}}};
    packs::OpenPackFiling filing(*st, read);
    // Counting starts at 1 so that the last call, the one that returns true, is counted as well.
    for (steps = 1; !filing.step(budget); ++steps) {
    }
    // The whole collection as text, so the order of modules and cards is compared along with their
    // content.
    return std::make_pair(filing.filed(), dump_json(st->data));
  };
  int whole_steps = 0;
  const auto [whole, data] = filed_with(std::numeric_limits<size_t>::max(), whole_steps);
  EXPECT_EQ(whole_steps, 1);
  // Added: a, b, c, n1, n2. Duplicates: the second b, "déjà là" and the second n1.
  EXPECT_EQ(whole.added, 5);
  EXPECT_EQ(whole.duplicates, 3);
  // An empty module is still listed.
  EXPECT_EQ(whole.modules, (std::vector<std::string>{"Pack importé", "Neuro", "Vide"}));
  // Cards gone through: the pack's 8, the 3 already in "Neuro" and the 2 "Pack importé" held
  // when its second module came; then the distinct signatures let go after each module (2, 3, 3).
  constexpr int WORK = 13 + 8;
  for (size_t budget : {size_t(1), size_t(2), size_t(4), size_t(100)}) {
    SCOPED_TRACE(budget);
    int steps = 0;
    const auto [sliced, sliced_data] = filed_with(budget, steps);
    EXPECT_EQ(sliced.added, whole.added);
    EXPECT_EQ(sliced.duplicates, whole.duplicates);
    EXPECT_EQ(sliced.modules, whole.modules);
    EXPECT_EQ(sliced_data, data);
    // The division rounds up: 21 units take at least 11 steps at a budget of 2, 6 at 4 and 1 at
    // 100. More steps are allowed, as a slice need not use up its budget; with a budget of 1 the
    // count is exact.
    EXPECT_GE(steps, (WORK + int(budget) - 1) / int(budget));
    if (budget == 1) EXPECT_EQ(steps, WORK);
  }
}

// Beside an installed pack of the same names, an open pack's tree is renamed at its top once and
// stays whole outside the pack's read-only tree.
TEST_F(StateTest, AnOpenPacksTreeIsRenamedAtItsTopAndKeptOutOfThePacks) {
  auto st = make();
  // The pack holds only two of the four names to come. "Valves" and "Rein" are free names, yet
  // they must follow their renamed top.
  for (const char* name : {"Anatomie", "Anatomie > Cœur"}) {
    st->data.set(name, make_fiche_list({make_fiche({{"question", "pack"}, {"_pack", "anat"}})}));
    st->pack_modules[name] = "anat";
  }
  const auto fiche = [](const char* q) {
    return make_fiche({{"type", "standard"}, {"question", q}, {"reponse", "r"}});
  };
  packs::OpenPackRead read;
  read.modules = {{"Anatomie", {fiche("a")}},
                  {"Anatomie > Cœur", {fiche("b")}},
                  {"Anatomie > Cœur > Valves", {fiche("c")}},
                  {"Anatomie > Rein", {fiche("d")}}};
  packs::OpenPackFiled filed = packs::file_open_pack(*st, read);
  EXPECT_EQ(filed.modules,
            (std::vector<std::string>{"Anatomie (importé)", "Anatomie (importé) > Cœur",
                                      "Anatomie (importé) > Cœur > Valves", "Anatomie (importé) > Rein"}));
  EXPECT_EQ(filed.added, 4);
  // A card filed in a pack module would mix with read-only cards, so no name in the result may
  // belong to a pack.
  for (const std::string& name : filed.modules) EXPECT_FALSE(st->is_pack_module(name)) << name;
  EXPECT_EQ(st->data.get("Anatomie > Cœur")->size(), 1u) << "the pack's modules are left as they are";
  // Renaming at the level of the clash would have split the tree and left this part inside the
  // pack's.
  EXPECT_FALSE(st->data.contains("Anatomie > Cœur (importé)"));
}

}  // namespace
}  // namespace korvane::testing

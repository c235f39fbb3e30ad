#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "../../support/file_size_limit.h"
#include "core/storage/constants.h"
#include "core/storage/jsonio.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

using LoadTest = StateTest;

TEST_F(LoadTest, EmptyFolderGivesDefaultsAndWritesNothing) {
  auto state = make();
  EXPECT_TRUE(state->data.empty());
  EXPECT_EQ(state->config, DEFAULT_CONFIG());
  EXPECT_EQ(state->config.size(), 15u);
  EXPECT_EQ(state->tasks, Json::array());
  EXPECT_EQ(state->history().days(), Json::object());
  EXPECT_FALSE(state->current_module);
  EXPECT_TRUE(state->pack_modules.empty());
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(notices.empty());

  state->config["theme"] = "sombre";
  EXPECT_EQ(DEFAULT_CONFIG()["theme"], "clair");
}

TEST_F(LoadTest, FullFolder) {
  for (const auto& e : fs::directory_iterator(std::string(SOLLVANTA_FIXTURES) + "/state/full"))
    fs::copy_file(e.path(), path(e.path().filename().string()));
  auto state = make();

  // The sub-module stood before its parent in the file.
  EXPECT_EQ(state->data.keys(), (std::vector<std::string>{"Anatomie", "Anatomie > Cœur", "Physio"}));
  EXPECT_EQ(state->config["theme"], "sombre");
  EXPECT_EQ(state->config["animations"], false);
  EXPECT_EQ(state->config["srs_4_name"], "Touche '4'");
  EXPECT_EQ(state->config.size(), 17u);
  EXPECT_EQ(state->tasks.size(), 2u);
  EXPECT_EQ(state->tasks[0]["text"], "Réviser");
  EXPECT_EQ(state->history().days()["2026-01-13"], 4);

  // Cards are completed, and the two without a uid are numbered and saved after a safety copy.
  const Fiche& physio = *(*state->data.get("Physio"))[0];
  EXPECT_TRUE(physio["due_date"].is_string());
  EXPECT_EQ(physio["ease"], 2.5);
  EXPECT_EQ((*state->data.get("Anatomie > Cœur"))[0]->value("uid", ""), "0123456789abcdef");
  EXPECT_EQ(files("modules_fiches_avant_uid_"),
            (std::vector<std::string>{"modules_fiches_avant_uid_2026-01-15_1030.json"}));
  Json saved = read_json("modules_fiches.json");
  std::set<std::string> uids;
  for (auto& [module, list] : saved.items())
    for (auto& c : list) {
      std::string uid = c.value("uid", "");
      EXPECT_EQ(uid.size(), 16u);
      EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos) << uid;
      uids.insert(uid);
    }
  EXPECT_EQ(uids.size(), 3u);
  EXPECT_TRUE(notices.empty());

  // A second start finds every card numbered: no copy, no write.
  fs::remove(path("modules_fiches_avant_uid_2026-01-15_1030.json"));
  const std::string before = read("modules_fiches.json");
  auto again = make();
  EXPECT_TRUE(files("modules_fiches_avant_uid_").empty());
  EXPECT_EQ(read("modules_fiches.json"), before);
}

TEST_F(LoadTest, CardsWithoutADueDayTakeTheClocksDay) {
  // A day the computer's clock is not on, so that only the injected clock can give it.
  set_day(2031, 7, 4);
  ASSERT_NE(today_str(), "2031-07-04");
  write(
      "modules_fiches.json",
      R"({"Physio":[{"type":"standard","question":"q","reponse":"r","uid":"0123456789abcdef"},)"
      R"({"type":"standard","question":"q2","reponse":"r2","uid":"fedcba9876543210","due_date":"2026-02-01"}]})");
  auto state = make();
  const FicheList& cards = *state->data.get("Physio");
  EXPECT_EQ((*cards[0])["due_date"], "2031-07-04");
  EXPECT_EQ((*cards[1])["due_date"], "2026-02-01");
}

TEST_F(LoadTest, DamagedCardsFileIsCopiedAsideAndKept) {
  for (const std::string& content : {std::string(R"({"Anatomie":[{"question":"Os ?","rep)"),
                                     std::string(R"([{"question":"une liste"}])")}) {
    for (const auto& f : files()) fs::remove(path(f));
    notices.clear();
    write("modules_fiches.json", content);
    auto state = make();
    EXPECT_TRUE(state->data.empty());
    ASSERT_EQ(notices.size(), 1u) << content;
    EXPECT_EQ(notices[0].kind, Notice::Kind::Warning);
    EXPECT_EQ(notices[0].parent, nullptr);
    EXPECT_EQ(notices[0].title, "Fichier de données illisible");
    EXPECT_TRUE(notices[0].text.starts_with("Impossible de lire modules_fiches.json\u00a0:\n"))
        << notices[0].text;
    auto copies = files("modules_fiches.corrompu_");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(notices[0].text.find("\n\nUne copie de sécurité a été créée\u00a0:\n" + path(copies[0])),
              std::string::npos)
        << notices[0].text;
    EXPECT_EQ(read(copies[0]), content);
    EXPECT_EQ(read("modules_fiches.json"), content);
  }
}

TEST_F(LoadTest, DamagedCardsFileWithoutACopyIsNeverReplaced) {
  const std::string content = R"({"Anatomie":[{"question":"Os ?")";
  write("modules_fiches.json", content);
  // Folders standing where the copies would go make every copy fail for the next seconds.
  const QDateTime start = QDateTime::currentDateTime();
  std::vector<std::string> blockers;
  for (int s = -2; s <= 20; ++s) {
    blockers.push_back("modules_fiches.corrompu_" +
                       start.addSecs(s).toString("yyyyMMdd_HHmmss").toStdString() + ".json");
    fs::create_directory(path(blockers.back()));
  }
  auto state = make();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text.find("Une copie de sécurité a été créée"), std::string::npos);
  EXPECT_NE(notices[0].text.find("ne sera pas remplacé tant qu'une copie n'existe pas"), std::string::npos);

  state->data["Nouveau"]->push_back(card());
  EXPECT_FALSE(state->save_data());
  EXPECT_EQ(read("modules_fiches.json"), content);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].kind, Notice::Kind::Critical);
  EXPECT_EQ(notices[1].title, "Erreur");
  EXPECT_TRUE(
      notices[1].text.starts_with("Impossible d'enregistrer les fiches (modules_fiches.json).\n\nLe "
                                  "fichier modules_fiches.json illisible"))
      << notices[1].text;

  // Once a copy can be made, the save goes through.
  for (const auto& b : blockers) fs::remove(path(b));
  EXPECT_TRUE(state->save_data());
  auto copies = files("modules_fiches.corrompu_");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read(copies[0]), content);
  EXPECT_TRUE(read_json("modules_fiches.json").contains("Nouveau"));
}

TEST_F(LoadTest, CardsFileBehindALink) {
  // A link to a file elsewhere is read, and saving replaces the file it leads to.
  fs::create_directory(path("ailleurs"));
  write("ailleurs/cartes.json",
        R"({"M":[{"type":"standard","question":"q","reponse":"r","uid":"0123456789abcdef"}]})");
  fs::create_symlink("ailleurs/cartes.json", path("modules_fiches.json"));
  {
    auto state = make();
    ASSERT_EQ(state->data.get("M")->size(), 1u);
    state->data["Nouveau"]->push_back(card());
    EXPECT_TRUE(state->save_data());
    EXPECT_TRUE(fs::is_symlink(path("modules_fiches.json")));
    EXPECT_TRUE(read_json("ailleurs/cartes.json").contains("Nouveau"));
    EXPECT_TRUE(notices.empty());
  }

  // A link leading nowhere is no missing file: it is reported, and nothing replaces it.
  fs::remove(path("ailleurs/cartes.json"));
  auto state = make();
  EXPECT_TRUE(state->data.empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "Fichier de données illisible");
  EXPECT_NE(notices[0].text.find("Aucune copie de sécurité n'a pu être créée"), std::string::npos)
      << notices[0].text;
  state->data["Nouveau"]->push_back(card());
  EXPECT_FALSE(state->save_data());
  EXPECT_TRUE(fs::is_symlink(path("modules_fiches.json")));
  EXPECT_FALSE(exists("ailleurs/cartes.json"));
}

TEST_F(LoadTest, CardsFileThatIsNoRegularFileIsSetAsideWithoutBeingRead) {
  // A named pipe would block the start until a writer came; /dev/zero would never end. Neither is
  // read, nor copied: the entry itself is moved aside, with a notice, and the next save writes a
  // file in its place. The other data files behind a pipe do not block the start either.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make_entry;
  };
  const Case cases[] = {
      {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    for (const auto& f : files()) fs::remove(path(f));
    notices.clear();
    c.make_entry(path("modules_fiches.json"));
    c.make_entry(path("config_app.json"));
    auto state = make();
    EXPECT_TRUE(state->data.empty()) << c.name;
    ASSERT_EQ(notices.size(), 1u) << c.name;
    EXPECT_EQ(notices[0].title, "Fichier de données illisible");
    EXPECT_NE(notices[0].text.find("ce n'est pas un fichier ordinaire"), std::string::npos)
        << notices[0].text;
    const auto aside = files("modules_fiches.corrompu_");
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_NE(notices[0].text.find("Il a été mis de côté sous le nom\u00a0:\n" + path(aside[0])),
              std::string::npos)
        << notices[0].text;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path(aside[0])))) << c.name;
    EXPECT_EQ(files("config_app.corrompu_").size(), 1u) << c.name;

    state->data["Nouveau"]->push_back(card());
    EXPECT_TRUE(state->save_data()) << c.name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("modules_fiches.json"))));
    EXPECT_TRUE(read_json("modules_fiches.json").contains("Nouveau"));
  }
}

TEST_F(LoadTest, OtherUnreadableFilesFallBackSilentlyAfterACopy) {
  write("config_app.json", "{\"theme\":");
  write("tasks.json", "{\"text\":\"pas une liste\"}");
  write("historique_revisions.json", "[1,2]");
  auto state = make();
  EXPECT_EQ(state->config, DEFAULT_CONFIG());
  EXPECT_EQ(state->tasks, Json::array());
  EXPECT_EQ(state->history().days(), Json::object());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(files("config_app.corrompu_").size(), 1u);
  EXPECT_EQ(files("tasks.corrompu_").size(), 1u);
  EXPECT_EQ(files("historique_revisions.corrompu_").size(), 1u);
  EXPECT_EQ(read("config_app.json"), "{\"theme\":");  // left as it was until the next save

  // Saving the defaults now cannot destroy what the student had.
  state->save_config();
  EXPECT_EQ(read(files("config_app.corrompu_")[0]), "{\"theme\":");
}

TEST_F(LoadTest, ClozeMigrationRunsAfterASafetyCopy) {
  write("modules_fiches.json",
        R"({"M":[{"type":"standard","question":"[Texte à trous] a","reponse":"a","uid":"1"}]})");
  int converted = 0;
  auto opts = options();
  opts.count_convertible = [](const ModuleCollection& d) { return static_cast<int>(d.get("M")->size()); };
  opts.migrate_all = [&](ModuleCollection& d) {
    (*d.get("M"))[0]->operator[]("question") = "{{a}}";
    return ++converted;
  };
  Json colour = "pas lue";
  opts.set_cloze_color = [&](const Json& c) { colour = c; };
  AppState state(opts);
  EXPECT_EQ(converted, 1);
  EXPECT_TRUE(colour.is_null());
  EXPECT_EQ(files("modules_fiches_avant_trous_"),
            (std::vector<std::string>{"modules_fiches_avant_trous_2026-01-15_1030.json"}));
  EXPECT_EQ(read_json("modules_fiches.json")["M"][0]["question"], "{{a}}");
  EXPECT_EQ(read_json("modules_fiches_avant_trous_2026-01-15_1030.json")["M"][0]["question"],
            "[Texte à trous] a");
}

TEST_F(LoadTest, ClozeMigrationWaitsWhileItsCopyCannotBeMade) {
  const std::string content =
      R"({"M":[{"type":"standard","question":"[Texte à trous] a","reponse":"a","uid":"0123456789abcdef"}]})";
  write("modules_fiches.json", content);
  // A folder standing where the copy would go makes the copy fail.
  const std::string blocker = "modules_fiches_avant_trous_2026-01-15_1030.json";
  fs::create_directory(path(blocker));
  int converted = 0;
  auto opts = options();
  opts.count_convertible = [](const ModuleCollection&) { return 1; };
  opts.migrate_all = [&](ModuleCollection&) { return ++converted; };
  {
    AppState state(opts);
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(read("modules_fiches.json"), content);
    EXPECT_TRUE(notices.empty());
  }
  // The next start tries again.
  fs::remove(path(blocker));
  AppState again(opts);
  EXPECT_EQ(converted, 1);
  EXPECT_TRUE(exists(blocker));
}

TEST_F(LoadTest, SafetyCopyOnAFullDiskLeavesNoPartOfACopy) {
  // A card without a uid calls for a safety copy, which the disk has no room for.
  const std::string content =
      R"({"M":[{"type":"standard","question":")" + std::string(600 * 1024, 'q') + R"(","reponse":"r"}]})";
  write("modules_fiches.json", content);
  {
    FileSizeLimit full_disk(266 * 1024);
    auto state = make();
  }
  EXPECT_EQ(files(), std::vector<std::string>{"modules_fiches.json"});
  EXPECT_EQ(read("modules_fiches.json"), content);

  // With room, the next start makes the whole copy.
  auto state = make();
  ASSERT_EQ(files("modules_fiches_avant_uid_").size(), 1u);
  EXPECT_EQ(read(files("modules_fiches_avant_uid_")[0]), content);
}

TEST_F(LoadTest, UidsAreGivenOnceAndNeverChanged) {
  write("modules_fiches.json",
        R"({"M":[{"type":"standard","question":"a","reponse":"a","uid":"aaaaaaaaaaaaaaaa"},)"
        R"({"type":"standard","question":"b","reponse":"b","uid":"aaaaaaaaaaaaaaaa"},)"
        R"({"type":"standard","question":"c","reponse":"c","uid":0},)"
        R"({"type":"standard","question":"d","reponse":"d"}]})");
  auto state = make();
  const FicheList& list = *state->data.get("M");
  // A uid shared by two cards is left alone: uids are never changed once given.
  EXPECT_EQ((*list[0])["uid"], "aaaaaaaaaaaaaaaa");
  EXPECT_EQ((*list[1])["uid"], "aaaaaaaaaaaaaaaa");
  const std::string c = (*list[2])["uid"].get<std::string>(), d = (*list[3])["uid"].get<std::string>();
  EXPECT_EQ(c.size(), 16u);
  EXPECT_NE(c, d);
  EXPECT_EQ(read_json("modules_fiches.json")["M"][3]["uid"], d);
  ASSERT_EQ(files("modules_fiches_avant_uid_").size(), 1u);
  // The next start finds every card with its uid: it gives none, copies nothing and keeps them all.
  state.reset();
  const std::string saved = read("modules_fiches.json");
  set_day(2026, 1, 16);  // a copy made now would take another name
  auto again = make();
  EXPECT_EQ(files("modules_fiches_avant_uid_").size(), 1u);
  EXPECT_EQ(read("modules_fiches.json"), saved);
  const FicheList& reread = *again->data.get("M");
  EXPECT_EQ((*reread[0])["uid"], "aaaaaaaaaaaaaaaa");
  EXPECT_EQ((*reread[1])["uid"], "aaaaaaaaaaaaaaaa");
  EXPECT_EQ((*reread[2])["uid"], c);
  EXPECT_EQ((*reread[3])["uid"], d);
}

TEST_F(LoadTest, OldClozeCardsAndMissingUidsMakeOneCopyAndOneSave) {
  write("modules_fiches.json",
        R"({"Coag":[{"type":"cloze","question":"[Texte à trous]\n\nLe facteur [...] est )"
        R"(le calcium","reponse":"Le facteur IV est le calcium\n\nCoagulation"}]})");
  auto state = make();
  EXPECT_EQ(files("modules_fiches_avant_"),
            (std::vector<std::string>{"modules_fiches_avant_trous_2026-01-15_1030.json"}));
  Json saved = read_json("modules_fiches.json")["Coag"][0];
  EXPECT_EQ(saved["question"]["text"], "Le facteur {{IV}} est le calcium");
  EXPECT_EQ(saved["uid"].get<std::string>().size(), 16u);
}

// The load looks for missing uids and older cloze cards on the reader's threads, while each list is
// read (on one thread for a small file, on several for a large one); the repairs must be those a
// look at the whole collection decides: the same cards, the same copies, a save or none.
TEST_F(LoadTest, RepairsFoundWhileReadingAreThoseOfTheWholeCollection) {
  enum Kind { plain, lacking_uid, old_cloze, new_cloze_with_marker };
  struct Place {
    int module, index;
    Kind kind;
  };
  const auto card_text = [](int m, int i, Kind kind, size_t padding) {
    const std::string uid = "\"uid\":\"" + std::string(12, 'a') + std::to_string(1000 + m * 100 + i) + "\"";
    switch (kind) {
      case lacking_uid:
        return R"({"type":"standard","question":"q)" + std::string(padding, 'p') + R"(","reponse":"r"})";
      case old_cloze:
        return R"({"type":"cloze","question":"[Texte à trous]\n\nLe facteur [...] est le calcium",)"
               R"("reponse":"Le facteur IV est le calcium\n\nCoagulation",)" +
               uid + "}";
      case new_cloze_with_marker:  // holes of the new form: the marker is plain text here
        return R"({"type":"cloze","question":"Le {{facteur}} [...] )" + std::string(padding, 'p') +
               R"(","reponse":"r",)" + uid + "}";
      case plain:
        break;
    }
    return R"({"type":"standard","question":"q)" + std::string(padding, 'p') + R"(","reponse":"r",)" + uid +
           "}";
  };
  // Twelve modules of forty cards; with `repeat`, the sixth module's name is taken again by the last
  // one, whose list replaces the first.
  const auto file = [&](const std::vector<Place>& places, bool repeat, size_t padding) {
    std::string text = "{";
    for (int m = 0; m < 12; ++m) {
      if (m) text += ",";
      text += "\"Module " + std::to_string(repeat && m == 11 ? 5 : m) + "\":[";
      for (int i = 0; i < 40; ++i) {
        Kind kind = plain;
        for (const Place& p : places)
          if (p.module == m && p.index == i) kind = p.kind;
        text += (i ? "," : "") + card_text(m, i, kind, padding);
      }
      text += "]";
    }
    return text + "}";
  };
  struct Case {
    const char* name;
    std::vector<Place> places;
    bool repeat;
    std::vector<std::string> copies;  // the safety copies made; none: the file is not saved either
  };
  const std::string uid_copy = "modules_fiches_avant_uid_2026-01-15_1030.json";
  const std::string cloze_copy = "modules_fiches_avant_trous_2026-01-15_1030.json";
  const std::vector<Case> cases = {
      {"nothing to repair", {{2, 3, new_cloze_with_marker}, {9, 39, new_cloze_with_marker}}, false, {}},
      {"uids missing in several modules",
       {{0, 0, lacking_uid}, {4, 17, lacking_uid}, {11, 39, lacking_uid}},
       false,
       {uid_copy}},
      {"older cloze cards and missing uids",
       {{1, 5, old_cloze}, {7, 0, old_cloze}, {7, 1, new_cloze_with_marker}, {10, 20, lacking_uid}},
       false,
       {cloze_copy}},
      {"only in a list that a repeated module replaces", {{5, 2, lacking_uid}, {5, 30, old_cloze}}, true, {}},
      {"in the list that replaces a repeated module", {{11, 2, lacking_uid}}, true, {uid_copy}},
  };
  for (const Case& c : cases) {
    // Small cards make a file read on one thread; large ones, over a megabyte, one read on several.
    for (size_t padding : {size_t(10), size_t(3000)}) {
      SCOPED_TRACE(std::string(c.name) + (padding > 100 ? ", several threads" : ", one thread"));
      for (const std::string& name : files()) fs::remove(path(name));
      const std::string text = file(c.places, c.repeat, padding);
      ASSERT_EQ(text.size() > (size_t(1) << 20), padding > 100);
      write("modules_fiches.json", text);
      {
        auto state = make();
        EXPECT_EQ(state->data.size(), c.repeat ? 11u : 12u);
      }
      EXPECT_EQ(files("modules_fiches_avant_"), c.copies);
      if (c.copies.empty()) {
        EXPECT_EQ(read("modules_fiches.json"), text);
        continue;
      }
      const Json saved = read_json("modules_fiches.json");
      for (const Place& p : c.places) {
        const int m = c.repeat && p.module == 11 ? 5 : p.module;
        const Json& card = saved["Module " + std::to_string(m)][p.index];
        EXPECT_EQ(card["uid"].get<std::string>().size(), 16u) << p.module << "/" << p.index;
        const Json& question = card["question"];
        if (p.kind == old_cloze)
          EXPECT_EQ(question["text"], "Le facteur {{IV}} est le calcium");
        else
          EXPECT_TRUE(question.is_string());
      }
      // Every other card is written back as it was, its uid included.
      EXPECT_EQ(saved["Module 3"][7]["uid"], std::string(12, 'a') + "1307");
    }
  }
}

}  // namespace
}  // namespace korvane::testing

/*
 * Checks when the application state writes its cards, tasks and configuration, and what the user
 * is told when a write fails. A test changes the state in memory, asks for a save at once, after a
 * delay or through a flush, then looks at the files and notices left behind. The fixture supplies
 * the folder, a timer fired by hand and the list of notices. Delayed saves and task saves end on a
 * background writer, which finish_writes waits for.
 */
#include <gtest/gtest.h>
#include <QObject>
#include <QTextDocument>

#include "core/error.h"
#include "core/storage/files.h"
#include "core/storage/style_list.h"
#include "core/text/styled_doc.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

using SaveTest = StateTest;

TEST_F(SaveTest, DelayedSavesMakeOneWrite) {
  auto state = make();
  state->data["A"]->push_back(card());
  for (int i = 0; i < 3; ++i) state->save_data_soon();
  // Each call restarted the same wait of two seconds; nothing is written before it ends.
  EXPECT_EQ(timer->starts(), 3);
  EXPECT_EQ(timer->interval(), AppState::SAVE_DELAY_MS);
  EXPECT_EQ(AppState::SAVE_DELAY_MS, 2000);
  EXPECT_TRUE(state->save_pending());
  EXPECT_FALSE(exists("modules_fiches.json"));

  ASSERT_TRUE(timer->fire());
  state->finish_writes();  // written on the background writer
  ASSERT_TRUE(exists("modules_fiches.json"));
  EXPECT_FALSE(state->save_pending());
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 1u);
  // Removing the file makes a second write visible: the timer is no longer running, so fire()
  // returns false and the file stays away.
  fs::remove(path("modules_fiches.json"));
  EXPECT_FALSE(timer->fire());
  EXPECT_FALSE(exists("modules_fiches.json"));  // written once only
}

TEST_F(SaveTest, ASaveInBetweenEndsTheDelayedOne) {
  auto state = make();
  state->data["A"]->push_back(card());
  state->save_data_soon();
  // An immediate save already writes what the delayed one would, so it also cancels it. The file
  // is deleted next because a late write of the same content would otherwise go unnoticed.
  ASSERT_TRUE(state->save_data());
  EXPECT_FALSE(state->save_pending());
  fs::remove(path("modules_fiches.json"));
  EXPECT_FALSE(timer->fire());
  EXPECT_FALSE(exists("modules_fiches.json"));
}

TEST_F(SaveTest, FrozenSavesStartNoDelayedSave) {
  auto state = make();
  state->saves_frozen = true;
  state->save_data_soon();
  EXPECT_EQ(timer->starts(), 0);
  EXPECT_FALSE(state->save_pending());
}

TEST_F(SaveTest, WithoutATimerGivenTheDelayedSaveRunsOnAQtTimer) {
  auto opts = options();
  // With a null timer the state makes do with a Qt one. The test only arms and drops it, since
  // letting it run out would take two seconds.
  opts.save_timer = nullptr;
  AppState state(opts);
  state.save_data_soon();
  EXPECT_TRUE(state.save_pending());
  state.drop_pending_save();
  EXPECT_FALSE(state.save_pending());
}

TEST_F(SaveTest, AStateGoneLeavesItsTimerHarmless) {
  make()->save_data_soon();
  EXPECT_FALSE(timer->fire());  // stopped with its state
  // The state was a temporary, destroyed at the end of the first statement, while the timer lives
  // on in the fixture. Starting it by hand shows that no callback still reaches the destroyed
  // state.
  timer->start(AppState::SAVE_DELAY_MS);
  EXPECT_TRUE(timer->fire());  // and calls nothing back
  EXPECT_FALSE(exists("modules_fiches.json"));
}

TEST_F(SaveTest, FlushWritesWhatIsPendingAndDropForgetsIt) {
  auto state = make();
  EXPECT_TRUE(state->flush_data());
  EXPECT_FALSE(exists("modules_fiches.json"));

  state->data["A"]->push_back(card());
  state->save_data_soon();
  EXPECT_TRUE(state->flush_data());
  EXPECT_TRUE(exists("modules_fiches.json"));
  EXPECT_FALSE(state->save_pending());

  state->data["B"]->push_back(card());
  state->save_data_soon();
  state->drop_pending_save();
  EXPECT_FALSE(state->save_pending());
  // The dropped save leaves nothing to flush, which counts as success. B is still in memory, but
  // the file keeps only what the earlier flush wrote.
  EXPECT_TRUE(state->flush_data());
  EXPECT_FALSE(read_json("modules_fiches.json").contains("B"));
}

TEST_F(SaveTest, PackModulesStayOutOfTheCardsFile) {
  auto state = make();
  int progress_saves = 0;
  state->save_pack_progress = [&](AppState& s) {
    ++progress_saves;
    EXPECT_EQ(&s, state.get());
  };
  EXPECT_TRUE(state->save_data());
  EXPECT_EQ(progress_saves, 0);  // no pack installed
  EXPECT_EQ(read("modules_fiches.json"), "{}");

  // The module is listed under pack p1 and its two cards carry the same id. The cards file
  // therefore stays {}, and the progress hook runs once for the save.
  state->data.set("Pack > Cœur", cards(2, {{"_pack", "p1"}}));
  state->pack_modules["Pack > Cœur"] = "p1";
  EXPECT_TRUE(state->save_data());
  EXPECT_EQ(read("modules_fiches.json"), "{}");
  EXPECT_EQ(progress_saves, 1);

  state->data.set("Mien", cards(1));
  ASSERT_TRUE(state->save_data());
  Json saved = read_json("modules_fiches.json");
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved.contains("Mien"));
  // Every card of the collection carries a uid after a save, pack cards included.
  for (const auto& [name, list] : state->data)
    for (const auto& c : *list) EXPECT_EQ(c->value("uid", "").size(), 16u) << name;
  EXPECT_EQ(saved["Mien"][0]["uid"], (*state->data.get("Mien"))[0]->value("uid", ""));
}

TEST_F(SaveTest, FailedWritesAreReportedAndToldToTheCaller) {
  auto state = make();
  // A directory with something in it stands where each file should go, so no file can replace it.
  // Unlike a change of permissions, this also stops a privileged user.
  for (const char* name : {"modules_fiches.json", "config_app.json", "tasks.json"})
    fs::create_directories(path(name) + "/occupé");
  QObject owner;
  QObject* window = &owner;
  state->data["A"]->push_back(card());
  EXPECT_FALSE(state->save_data(window));
  EXPECT_FALSE(state->write_config());
  // Handed over without a wait: told false once its write has failed, and shown once for the run.
  EXPECT_TRUE(state->save_tasks());
  state->finish_writes();
  // The first call returned true because its outcome was not known yet; this one reports the
  // failure recorded since. Failing again adds no notice, so the count is three: cards,
  // configuration and tasks.
  EXPECT_FALSE(state->save_tasks());
  state->finish_writes();
  ASSERT_EQ(notices.size(), 3u);
  for (const auto& n : notices) {
    EXPECT_EQ(n.kind, Notice::Kind::Critical);
    EXPECT_EQ(n.title, "Erreur");
  }
  EXPECT_EQ(notices[0].parent, window);
  // The file in words, then the system's own text naming the path.
  const std::pair<std::string, std::string> expected[] = {
      {"Impossible d'enregistrer les fiches (modules_fiches.json).\n\n", path("modules_fiches.json")},
      {"Impossible d'enregistrer la configuration (config_app.json).\n\n", path("config_app.json")},
      {"Impossible d'enregistrer les tâches (tasks.json).\n\n", path("tasks.json")}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(notices[i].text.starts_with(expected[i].first)) << notices[i].text;
    EXPECT_NE(notices[i].text.find(expected[i].second), std::string::npos) << notices[i].text;
  }
  EXPECT_EQ(state->data.get("A")->size(), 1u);  // memory keeps the change

  // A delayed save that fails has no owner window.
  fs::remove_all(path("modules_fiches.json"));
  // This success ends the run of failures begun above. Without it, the delayed failure below would
  // belong to the same run and show no notice.
  ASSERT_TRUE(state->save_data());
  fs::remove(path("modules_fiches.json"));
  fs::create_directories(path("modules_fiches.json") + "/occupé");
  notices.clear();
  state->save_data_soon();
  EXPECT_TRUE(notices.empty());
  ASSERT_TRUE(timer->fire());
  state->finish_writes();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].parent, nullptr);
}

TEST_F(SaveTest, FailedCardSavesShowOneBoxUntilASaveGoesThrough) {
  auto state = make();
  const std::string obstacle = path("modules_fiches.json") + "/occupé";
  fs::create_directories(obstacle);
  state->data["A"]->push_back(card());
  // All four saves return false, but only the first shows a notice. Its text stays readable
  // through cards_save_failure until a save succeeds.
  for (int grade = 0; grade < 4; ++grade) EXPECT_FALSE(state->save_data());
  EXPECT_EQ(notices.size(), 1u);
  ASSERT_TRUE(state->cards_save_failure());
  EXPECT_EQ(*state->cards_save_failure(), notices[0].text);

  fs::remove_all(path("modules_fiches.json"));
  EXPECT_TRUE(state->save_data());
  EXPECT_FALSE(state->cards_save_failure());
  fs::remove(path("modules_fiches.json"));
  fs::create_directories(obstacle);
  EXPECT_FALSE(state->save_data());
  EXPECT_EQ(notices.size(), 2u);  // a new run of failures
}

TEST_F(SaveTest, FlushWritesTheCardsThatAFailedSaveLeftBehind) {
  auto state = make();
  fs::create_directories(path("modules_fiches.json") + "/occupé");
  state->data["A"]->push_back(card());
  EXPECT_FALSE(state->save_data());
  // A failed save leaves nothing pending, so flush_data cannot go by that alone: it also tries
  // again when the last card save failed.
  EXPECT_FALSE(state->save_pending());
  // Quietly: the caller says it its own way.
  EXPECT_FALSE(state->flush_data(nullptr, false));
  EXPECT_TRUE(state->cards_save_failure());
  EXPECT_EQ(notices.size(), 1u);

  fs::remove_all(path("modules_fiches.json"));
  EXPECT_TRUE(state->flush_data());
  EXPECT_FALSE(state->cards_save_failure());
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 1u);
}

TEST_F(SaveTest, FirstFailureAtFlushCanBeLeftToTheCaller) {
  auto state = make();
  fs::create_directories(path("modules_fiches.json") + "/occupé");
  state->data["A"]->push_back(card());
  state->save_data_soon();
  // This failure is the first of its run and would normally be shown. The false argument holds the
  // notice back, yet the failure is still recorded for the caller to read.
  EXPECT_FALSE(state->flush_data(nullptr, false));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(state->cards_save_failure());
}

TEST(SaveFailureText, NamesTheCauseOfCommonFailuresBeforeTheSystemText) {
  const std::string head = "Impossible d'enregistrer les fiches (modules_fiches.json)";
  auto file_error = [](std::errc code) {
    return FileError(
        "Remplacement impossible de « /d/modules_fiches.json » : " + std::make_error_code(code).message(),
        std::make_error_code(code));
  };
  // The cause goes between the head and the full stop, starting with the no-break space French
  // puts before a colon. Both permission codes share one sentence, and is_a_directory, which has
  // no phrase, adds nothing.
  const struct {
    std::errc code;
    std::string cause;
  } cases[] = {
      {std::errc::no_space_on_device, "\u00a0: il n'y a plus de place sur le disque"},
      {std::errc::permission_denied,
       "\u00a0: Sollvanta n'a pas la permission de modifier ce fichier ou son dossier"},
      {std::errc::operation_not_permitted,
       "\u00a0: Sollvanta n'a pas la permission de modifier ce fichier ou son dossier"},
      {std::errc::read_only_file_system, "\u00a0: le disque est en lecture seule"},
      {std::errc::is_a_directory, ""},
  };
  for (const auto& c : cases) {
    const FileError e = file_error(c.code);
    EXPECT_EQ(save_failure_text("les fiches (modules_fiches.json)", e), head + c.cause + ".\n\n" + e.what());
  }
  // The standard library's exception carries a code too and gets the same phrase. The plain Error
  // below has none, so only head, full stop and message remain.
  const fs::filesystem_error copy("copie", std::make_error_code(std::errc::no_space_on_device));
  EXPECT_EQ(save_failure_text("les fiches (modules_fiches.json)", copy),
            head + "\u00a0: il n'y a plus de place sur le disque.\n\n" + copy.what());
  EXPECT_EQ(save_failure_text("les fiches (modules_fiches.json)", Error("pas copié de côté")),
            head + ".\n\npas copié de côté");
}

TEST_F(SaveTest, TasksAndConfigRoundTrip) {
  auto state = make();
  state->tasks.push_back({{"text", "Réviser l'anatomie"}, {"done", false}});
  state->config["animations"] = false;
  ASSERT_TRUE(state->save_tasks());
  ASSERT_TRUE(state->save_config());
  auto again = make();
  EXPECT_EQ(again->tasks, state->tasks);
  EXPECT_EQ(again->config, state->config);
}

// Styled texts read from the cards file are kept compact: an edit through the editor's document
// and the saves after it write every styled text back as it was, and the next load keeps it compact.
TEST_F(SaveTest, StyledTextsKeepTheirBytesThroughAnEditAndTheSavesAfterIt) {
  // Positions are line.column, lines counted from 1 and columns from 0, with the end excluded: 1.0
  // to 1.4 covers the four letters of Cœur, 2.0 to 2.6 the six of Valves. The emoji and line break
  // lie between the spans, so miscounting them in the document could shift the second.
  const std::string q = R"({"text":"Cœur 🫀\nValves","styles":[{"tag":"bold","start":"1.0","end":"1.4"},)"
                        R"({"tag":"color:#EA580C","start":"2.0","end":"2.6"}]})";
  const std::string r = R"({"text":"Mitrale","styles":[{"tag":"highlight","start":"1.0","end":"1.7"}]})";
  // This text never goes through the editor. Its spans overlap and one stops at "end" instead of a
  // position, and a save must keep both forms as read.
  const std::string other = R"({"text":"Aorte","styles":[{"tag":"souligné","start":"1.0","end":"1.5"},)"
                            R"({"tag":"red","start":"1.1","end":"end"}]})";
  // Question and answer come as finished JSON, so either a styled object or a quoted string fits.
  // Key order and spacing matter because the file is compared byte for byte, and the uid is given
  // so that the save has none to add.
  const auto card_text = [](const std::string& uid, const std::string& question, const std::string& answer) {
    return R"({"type":"standard","question":)" + question + R"(,"reponse":)" + answer + R"(,"uid":")" + uid +
           R"(","interval":0,"repetition":0,"ease":2.5,"due_date":"2026-01-10"})";
  };
  write("modules_fiches.json",
        "{\"Cardio\":[" + card_text("a1", q, r) + "," + card_text("b2", q, other) + "]}");
  auto state = make();
  const FicheRef a = (*state->data["Cardio"])[0];
  ASSERT_TRUE(is_compact_styles((*a)["question"]["styles"]));
  ASSERT_TRUE(is_compact_styles((*a)["reponse"]["styles"]));

  // The editor loads the question into its document and writes back what it shows; the answer is
  // typed again.
  QTextDocument doc;
  richtext::load_styled(doc, (*a)["question"]);
  (*a)["question"] = richtext::extract_styled(doc);
  (*a)["reponse"] = "Tricuspide";
  ASSERT_TRUE(state->save_data());
  const std::string saved = read("modules_fiches.json");
  // Only the first card's answer may differ. Its question went into the document and out again, so
  // the spans must return with the same order, tags and positions.
  EXPECT_EQ(saved,
            "{\"Cardio\":[" + card_text("a1", q, "\"Tricuspide\"") + "," + card_text("b2", q, other) + "]}");

  // Read again, compact again, and written again as it stands.
  state.reset();
  state = make();
  EXPECT_TRUE(is_compact_styles((*(*state->data["Cardio"])[0])["question"]["styles"]));
  (*(*state->data["Cardio"])[1])["interval"] = 0;
  // The interval was assigned the 0 it already had: the card has been touched, yet its text must
  // come out unchanged.
  ASSERT_TRUE(state->save_data());
  EXPECT_EQ(read("modules_fiches.json"), saved);
}

}  // namespace
}  // namespace korvane::testing

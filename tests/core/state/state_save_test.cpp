#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>

#include "state_fixture.h"

namespace korvane::testing {
namespace {

using SaveTest = StateTest;

TEST_F(SaveTest, DelayedSavesMakeOneWrite) {
  auto state = make();
  state->data["A"]->push_back(card());
  state->save_data_soon();
  QTest::qWait(500);
  state->save_data_soon();
  QTest::qWait(500);
  state->save_data_soon();
  EXPECT_TRUE(state->save_pending());
  QTest::qWait(1800);
  EXPECT_FALSE(exists("modules_fiches.json"));  // each call restarted the wait
  QTest::qWait(500);
  ASSERT_TRUE(exists("modules_fiches.json"));
  EXPECT_FALSE(state->save_pending());
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 1u);
  fs::remove(path("modules_fiches.json"));
  QTest::qWait(300);
  EXPECT_FALSE(exists("modules_fiches.json"));  // written once only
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
  for (const char* name : {"modules_fiches.json", "config_app.json", "tasks.json"})
    fs::create_directories(path(name) + "/occupé");
  QWidget owner;
  QWidget* window = &owner;
  state->data["A"]->push_back(card());
  EXPECT_FALSE(state->save_data(window));
  EXPECT_FALSE(state->save_config());
  EXPECT_FALSE(state->save_tasks());
  ASSERT_EQ(notices.size(), 3u);
  for (const auto& n : notices) {
    EXPECT_EQ(n.kind, Notice::Kind::Critical);
    EXPECT_EQ(n.title, "Erreur");
  }
  EXPECT_EQ(notices[0].parent, window);
  EXPECT_TRUE(notices[0].text.starts_with("Impossible d'enregistrer : ")) << notices[0].text;
  EXPECT_GT(notices[0].text.size(), std::string("Impossible d'enregistrer : ").size());
  EXPECT_TRUE(notices[1].text.starts_with("Impossible d'enregistrer la configuration : ")) << notices[1].text;
  EXPECT_TRUE(notices[2].text.starts_with("Impossible d'enregistrer les tâches : ")) << notices[2].text;
  EXPECT_EQ(state->data.get("A")->size(), 1u);  // memory keeps the change

  // A delayed save that fails has no owner window.
  notices.clear();
  state->save_data_soon();
  QTest::qWait(2300);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].parent, nullptr);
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

}  // namespace
}  // namespace korvane::testing

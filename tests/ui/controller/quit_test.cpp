#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/storage/jsonio.h"
#include "fixture.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The cards file cannot be replaced while a folder stands where it should be.
class QuitWithUnsavedCards : public ControllerTest {
 protected:
  void block_cards_file() const { fs::create_directories(DATA_FILE() + "/occupé"); }
  static void unblock_cards_file() { fs::remove_all(DATA_FILE()); }

  // Answers the questions in turn, running `before` ahead of each answer; other boxes are
  // recorded and acknowledged.
  void answer(std::vector<bool> answers, std::function<void(size_t)> before = {}) {
    set_notifier([this, answers, before](const BoxRequest& r) {
      boxes.push_back(r);
      BoxAnswer a;
      if (r.kind != BoxKind::Question) return a;
      const size_t i = questions++;
      if (before) before(i);
      a.yes = i < answers.size() && answers[i];
      return a;
    });
  }

  size_t questions = 0;
};

TEST_F(QuitWithUnsavedCards, RetryAsksAgainUntilTheCardsAreWritten) {
  KorvaneApp& a = make();
  settle();
  add_module("Anatomie", {Json{{"question", "q"}, {"reponse", "r"}}});
  block_cards_file();
  answer({true, true}, [](size_t i) {
    if (i == 1) unblock_cards_file();
  });
  for (int grade = 0; grade < 3; ++grade) EXPECT_FALSE(a.state->save_data());
  ASSERT_EQ(boxes.size(), 1u);  // one box for the whole run of failures
  EXPECT_EQ(boxes[0].kind, BoxKind::Critical);
  EXPECT_TRUE(boxes[0].text.contains("modules_fiches.json")) << boxes[0].text.toStdString();

  a.window->close();
  EXPECT_EQ(questions, 2u);
  ASSERT_EQ(boxes.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(boxes[i].title, "Fiches non enregistrées");
    EXPECT_EQ(boxes[i].yes_caption, "Réessayer");
    EXPECT_EQ(boxes[i].no_caption, "Quitter sans enregistrer");
    EXPECT_TRUE(boxes[i].text.startsWith("Impossible d'enregistrer les fiches (modules_fiches.json)"));
  }
  EXPECT_FALSE(a.window->isVisible());
  std::ifstream in(DATA_FILE());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"Anatomie\""), std::string::npos) << text;
  a.flush_before_quit();  // the quit itself finds nothing left to write
  EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(QuitWithUnsavedCards, LeavingWithoutSavingIsAskedOnce) {
  KorvaneApp& a = make();
  settle();
  add_module("Anatomie", {Json{{"question", "q"}, {"reponse", "r"}}});
  block_cards_file();
  answer({false});
  a.state->save_data_soon();  // the last grade, not yet written when the window closes
  a.window->close();
  EXPECT_EQ(questions, 1u);
  ASSERT_EQ(boxes.size(), 1u);  // the question alone says that the save failed
  EXPECT_TRUE(boxes[0].text.contains("modules_fiches.json"));
  EXPECT_FALSE(a.window->isVisible());
  a.flush_before_quit();
  EXPECT_EQ(questions, 1u);
  EXPECT_TRUE(fs::is_directory(DATA_FILE()));
}

// The quit writes the last grade, then leaves the collection to the process's end unfreed.
TEST_F(ControllerTest, QuitWritesTheCardsAndLeavesThemUnfreed) {
  KorvaneApp& a = make();
  settle();
  FicheListRef list = add_module("Anatomie", {Json{{"question", "q"}, {"reponse", "r"}, {"uid", "u1"}}});
  const std::weak_ptr<Fiche> card = list->front();
  list.reset();
  (*a.state->data["Anatomie"])[0]->at("reponse") = "r2";
  a.state->save_data_soon();  // the last grade, still pending when the event loop ends
  QTimer::singleShot(0, a.window.get(), [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  app.reset();
  // Closing the last window while the loop ran posted one more request to quit; left queued, it
  // would end every modal loop of the cases run after this one in the same process.
  QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

  EXPECT_FALSE(card.expired());
  auto [on_disk, error] = load_collection(DATA_FILE());
  ASSERT_FALSE(error) << *error;
  ASSERT_TRUE(on_disk.contains("Anatomie"));
  ASSERT_EQ(on_disk["Anatomie"]->size(), 1u);
  EXPECT_EQ(*on_disk["Anatomie"]->front(), (Json{{"question", "q"}, {"reponse", "r2"}, {"uid", "u1"}}));
}

}  // namespace
}  // namespace korvane

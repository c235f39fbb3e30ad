#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/error.h"
#include "review_window_host.h"
#include "ui/review/browse_window.h"
#include "ui/review/cardview.h"
#include "ui/translation/live.h"

namespace korvane::testing {
namespace {

// A translation service double: records every text it is sent, answers for the cards it is told
// to, and can hold its answer back until the test lets it go.
struct FakeService {
  std::mutex m;
  std::vector<std::string> sent;
  std::atomic<bool> hold{false};
  std::atomic<int> calls{0};
  std::atomic<int> answered{0};
  std::function<bool(const std::string&)> translates = [](const std::string&) { return true; };
  bool fail = false;
  traduction::Service previous;

  FakeService() {
    traduction::Service s;
    s.keys = [] { return Json{{"gemini", "k"}}; };
    s.translate = [this](const Json&, const std::vector<Json>& items, std::optional<double>,
                         const std::vector<double>&) {
      ++calls;
      traduction::Results out;
      {
        std::lock_guard lock(m);
        for (const auto& t : items) {
          const std::string q = t.value("q", std::string());
          sent.push_back(q);
          if (translates(q)) out[t["id"].get<std::string>()] = Json{{"q", "FR " + q}};
        }
      }
      hold.wait(true);
      ++answered;
      if (fail) throw Error("quota atteint");
      return out;
    };
    previous = traduction::set_service(std::move(s));
  }
  ~FakeService() {
    release();
    traduction::set_service(previous);
  }
  // Lets a held answer go.
  void release() {
    hold = false;
    hold.notify_all();
  }
  size_t sent_count() {
    std::lock_guard lock(m);
    return sent.size();
  }
};

struct Translation : ::testing::Test {
  Boxes boxes;
  TestHost host;
  FakeService service;
  FicheRef en1 = card("What is the largest bone of the body?");
  FicheRef en2 = card("Which nerve is the longest in the body?");
  FicheRef fr = card("Quel est le muscle le plus long du corps ?");
};

// Runs the window's event loop, its polling timers fired by hand, until `done` holds.
void wait_until(ReviewWindow& win, const std::function<bool()>& done) {
  EXPECT_TRUE(run_until(win, done));
}

// Waits until every translation the window started has been handed back to it, so that the
// requests counted afterwards are all it made.
void finish_jobs(ReviewWindow& win) {
  wait_until(win, [&] { return !win.translating(); });
}

TEST_F(Translation, FetchesTheShownCardWithTheNextOnesAndShowsTheModes) {
  module_of_cards(host, "Anatomie", {en1, en2, fr});
  host.st->config["traduire"] = true;
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  EXPECT_FALSE(win.trad_btn->isHidden());
  EXPECT_TRUE(win.trad_btn->isChecked());
  EXPECT_EQ(win.trad_btn->text(), "🌐  Traduction…");
  wait_until(win, [&] { return traduction::cached(*en1).has_value(); });
  finish_jobs(win);
  EXPECT_EQ(service.calls, 1);
  EXPECT_EQ(service.sent, (std::vector<std::string>{en1->at("question"), en2->at("question")}));
  EXPECT_EQ(win.trad_btn->text(), ReviewWindow::TRAD_TEXT);
  EXPECT_FALSE(win.en_btn->isHidden());
  EXPECT_EQ(win.en_btn->text(), "EN");
  EXPECT_TRUE(host.st->save_pending());
  win.en_btn->click();
  EXPECT_EQ(host.st->config["trad_mode"], "both");
  EXPECT_EQ(win.en_btn->text(), "FR seul");

  // A French card: no button, and nothing to ask for.
  win.next_card();
  win.next_card();
  EXPECT_TRUE(win.trad_btn->isHidden());
  EXPECT_TRUE(win.en_btn->isHidden());
  EXPECT_EQ(service.calls, 1);
}

// Once the student switched translation off, no card text is sent any more: not from the end of
// a batch still running, not from the next cards.
TEST_F(Translation, NothingIsSentOnceSwitchedOff) {
  module_of_cards(host, "Anatomie", {en1, en2, card("How many bones are in the hand?")});
  host.st->config["traduire"] = true;
  // The reply leaves the shown card out, which would make the window ask again for it.
  service.translates = [&](const std::string& q) { return q != en1->at("question").get<std::string>(); };
  service.hold = true;
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  wait_until(win, [&] { return service.calls == 1; });
  win.trad_btn->click();
  EXPECT_EQ(host.st->config["traduire"], false);
  service.release();
  wait_until(win, [&] { return service.answered == 1; });
  finish_jobs(win);
  win.next_card();
  win.next_card();
  win.next_card();
  finish_jobs(win);
  EXPECT_EQ(service.calls, 1);
  EXPECT_EQ(service.sent_count(), 3u);
}

TEST_F(Translation, AFailedFetchSwitchesTranslationOffWithAWarning) {
  module_of_cards(host, "Anatomie", {en1});
  service.fail = true;
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  EXPECT_FALSE(win.trad_btn->isChecked());
  win.trad_btn->click();
  EXPECT_EQ(host.st->config["traduire"], true);
  wait_until(win, [&] { return !boxes.shown.empty(); });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Traduire");
  EXPECT_EQ(boxes.shown[0].text, "La traduction n'a pas abouti\u00a0:\n\nquota atteint");
  EXPECT_FALSE(win.trad_btn->isChecked());
  EXPECT_EQ(win.trad_btn->text(), ReviewWindow::TRAD_TEXT);
  EXPECT_EQ(host.st->config["traduire"], false);
}

TEST_F(Translation, WithoutAServiceOrOnAFrenchCard) {
  module_of_cards(host, "Anatomie", {en1, fr});
  traduction::set_service({});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  win.trad_btn->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.contains("Aucune clé n'est encore enregistrée"));
  EXPECT_EQ(host.st->config["traduire"], false);
  EXPECT_FALSE(win.trad_btn->isChecked());
  // On a French card the switch stays on and says so.
  win.next_card();
  EXPECT_TRUE(win.trad_btn->isHidden());
  win.trad_btn->click();
  EXPECT_EQ(host.st->config["traduire"], true);
  EXPECT_EQ(boxes.shown.back().text, "Cette fiche semble déjà en français.");
}

}  // namespace
}  // namespace korvane::testing

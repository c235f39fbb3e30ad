// The key-based background AI job through the real controller: start, worker, pauses, the
// resume clock, restore, the pill, the preview and the filing.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "../../core/ai/ai_double.h"
#include "core/ai/errors.h"
#include "core/ai/keys.h"
#include "core/ai/settings.h"
#include "core/storage/json_format.h"
#include "covered.h"
#include "fixture.h"
#include "ui/ai/ia_jobs.h"
#include "ui/controller/ai_wiring.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Sealing prefixes "SEAL" and unsealing refuses whatever lacks it, so a key file written in plain
// text raises an error instead of being read back as a key.
Vault fake_vault() {
  return {[](std::string_view d) { return "SEAL" + std::string(d); },
          [](std::string_view d) {
            // On a text under four characters substr(0, 4) returns what there is, so the refusal
            // comes from this check and not from an out-of-range substr(4) below.
            if (d.substr(0, 4) != "SEAL") throw Error("Coffre Windows indisponible.");
            return std::string(d.substr(4));
          }};
}

// Binary mode keeps the bytes as they are, which the comparison of a record before and after a
// restore needs. A missing file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Jobs run their own worker against a scripted server, an AIDouble, while drain() turns the
// interface loop so that what the worker sends gets delivered. Dialogs go to modal, which a test
// fills in to play the user, and record() shows what the job has put on disk. The double is a
// local of its test, so a worker must have ended before the test returns.
class AiJobs : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    previous_store_ = set_key_store({DATA_DIR(), fake_vault()});
    // Looks at modal on each call, so a test can change its answer between two clicks. While modal
    // is empty a dialog is rejected at once and no test hangs on it.
    previous_runner_ =
        set_modal_runner([this](QDialog& d) { return modal ? modal(d) : int(QDialog::Rejected); });
  }
  // The worker ends before the controller goes. The runner captures this fixture, so it has to be
  // replaced before the fixture is destroyed.
  void TearDown() override {
    if (auto job = current_ai_job()) job->finish();
    drain();
    ControllerTest::TearDown();
    set_modal_runner(previous_runner_);
    set_key_store(previous_store_);
  }
  AiHost& host() { return ai_host(*app); }
  // Runs the loop until the job's worker has ended.
  void drain() {
    // A handler may finish the job during a turn, so the slot is asked again each time. The cap
    // counts wake-ups, not time, and reaching it reports nothing: the state checked next tells.
    for (int turns = 0; turns < 5000; ++turns) {
      auto job = current_ai_job();
      if (!job || !job->working()) return;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  // Reads the file anew on each call, so it gives what a restart would find and not what the job
  // holds in memory.
  Json record() const { return parse_json(slurp(ai_job_file())); }
  QString pill_text() const {
    auto job = current_ai_job();
    return job ? pill_says(job->pill()) : QString();
  }
  // The name is spelled out instead of taken from ai_job_file(), which ties the tests to the file
  // name on disk. The stream is a temporary, closed at the end of the statement, so the record is
  // complete for whoever reads it next.
  void write_record(const Json& rec) const {
    std::ofstream(DATA_DIR() + "/ia_travail_en_cours.json") << dump_json(rec);
  }

  std::function<int(QDialog&)> modal;
  AIScope ai;
  // Ten thousand characters, the length written in the restore test's plan, where they make two
  // parts of 5000 with 20 cards each.
  const std::string course = std::string(10000, 'c');

 private:
  KeyStore previous_store_;
  ModalRunner previous_runner_;
};

// At 1200 × 800, on the dashboard pinned with its 8 rows ticked and on the home page, in the light
// and the dark theme: the pill covers none of the window's buttons, fields or lists.
TEST_F(AiJobs, ThePillCoversNoControlOfEitherPage) {
  install_font_fallbacks();
  AIDouble server([](const Seen&, int) -> Scripted { return {200, cards_reply(0)}; });
  server.route_all();
  KorvaneApp& a = make_shown_with_due_cards(QSize(1200, 800), 14);
  // One job serves all four rounds: its pill has to keep clear through the theme changes and the
  // moves between pages.
  ASSERT_TRUE(start(host(), course, {{"gemini", "AIza-typed-secret"}}, 40, "qr", "Anatomie", "cours.pdf"));
  for (const char* theme : {"sombre", "clair"}) {
    a.change_theme(theme);
    for (int i = 0; i < 5; ++i) settle();
    for (const bool on_dashboard : {true, false}) {
      SCOPED_TRACE(std::string(theme) + (on_dashboard ? " / tableau de bord" : " / accueil"));
      if (on_dashboard) {
        a.show_dashboard();
        settle();
        // The button is clicked only while the side bar is loose: in the second theme it is
        // already pinned, and another click could undo that.
        if (!a.dashboard->side().pinned()) a.dashboard->side().pin_btn->click();
        a.dashboard->block().table->select_all();
      } else {
        a.show_home();
      }
      settle();
      auto job = current_ai_job();
      ASSERT_TRUE(job && job->pill() && job->pill()->isVisible());
      const std::vector<std::string> under =
          testing::covered(*a.window, testing::shown_region(*job->pill()), {job->pill()});
      EXPECT_TRUE(under.empty()) << ::testing::PrintToString(under);
    }
  }
  // The double dies with this test, before TearDown, so the worker must finish while there is
  // still something to answer it.
  drain();
}

TEST_F(AiJobs, StartRunsToReadyThenThePillFilesIntoANewSubModule) {
  int calls = 0;
  AIDouble server([&](const Seen&, int) -> Scripted { return {200, cards_reply(calls++)}; });
  server.route_all();
  KorvaneApp& a = make();
  settle();
  ASSERT_TRUE(
      start(host(), course, {{"gemini", "AIza-typed-secret"}}, 40, "qr", "Anatomie > Cœur", "cours.pdf"));
  // A refused start returns false and leaves the first job as it was, which the record read next
  // confirms.
  EXPECT_FALSE(start(host(), course, {}, 10, "qr", "X", nullptr));  // the slot is taken
  // The record exists before the loop has turned once: a program closed right after the launch
  // finds its job again.
  EXPECT_EQ(record()["status"], "running");
  EXPECT_EQ(a.services.ai_job()->saved_on_disk, true);
  // With the job saved on disk, closing the program loses nothing, so there is no question to ask.
  EXPECT_FALSE(ai_job_close_question(a.services.ai_job()));
  EXPECT_TRUE(pill_text().startsWith(QStringLiteral("🤖  Fiches IA… 0 / 40")));
  drain();

  auto job = current_ai_job();
  ASSERT_EQ(job->state, "ready");
  EXPECT_EQ(pill_text(), QStringLiteral("✅  40 fiches prêtes — Voir"));
  // The pill stays 22 pixels from the right edge and 20 from the bottom. In a window 1200 wide, a
  // pill of 300 starts at 878; widening the window by 120 moves it to 998.
  EXPECT_EQ(job->pill()->x(), a.window->width() - job->pill()->width() - 22);
  EXPECT_EQ(job->pill()->y(), a.window->height() - job->pill()->height() - 20);
  a.window->resize(a.window->width() + 120, a.window->height() + 40);
  EXPECT_EQ(job->pill()->x(), a.window->width() - job->pill()->width() - 22);
  const std::string saved = slurp(ai_job_file());
  // The search covers the whole file, so the key may not slip in through any field, be it the plan
  // or an error text.
  EXPECT_EQ(saved.find("AIza"), std::string::npos);
  EXPECT_EQ(record()["status"], "ready");
  EXPECT_EQ(record()["source"], "cours.pdf");
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral("✅ Vos 40 fiches IA sont prêtes\u00a0: cliquez sur « Voir » en bas à droite"));

  // The preview: the first card unticked, the second corrected.
  modal = [](QDialog& d) {
    auto* table = d.findChild<QTableWidget*>();
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    table->item(1, 2)->setText(QStringLiteral("corrigée"));
    return int(QDialog::Accepted);
  };
  // The preview, the filing and the closing box all happen inside this click, so the checks follow
  // without draining.
  job->pill()->click();
  // The parent did not exist either: filing into "Anatomie > Cœur" creates both levels.
  ASSERT_TRUE(a.state->data.contains("Anatomie"));
  const auto cards = a.state->data.get("Anatomie > Cœur");
  ASSERT_TRUE(cards);
  ASSERT_EQ(cards->size(), 39u);
  EXPECT_NE(dump_json((*cards)[0]->at("reponse")).find("corrigée"), std::string::npos);
  EXPECT_EQ(last_box_title(), QStringLiteral("Succès"));
  EXPECT_EQ(last_box_text(), QStringLiteral("🎉 39 fiches ajoutées dans « Anatomie › Cœur »\u00a0!"));
  EXPECT_NE(slurp(DATA_FILE()).find("corrigée"), std::string::npos);  // written at once

  EXPECT_FALSE(current_job());
  EXPECT_FALSE(fs::exists(ai_job_file()));
  // The slot and the file are cleared at once, but the pill is allowed a turn of the loop to
  // disappear.
  settle();
  EXPECT_FALSE(job->pill());
  job->finish();  // twice: harmless
  EXPECT_FALSE(current_job());
}

TEST_F(AiJobs, WithoutAnyKeyThePauseIsAuthAndNothingIsAsked) {
  AIDouble server([&](const Seen&, int call) -> Scripted { return {200, cards_reply(call)}; });
  server.route_all();
  KorvaneApp& a = make();
  settle();
  // Having no key does not make the start fail: it returns true and takes the slot, with a job
  // paused from the outset and no worker.
  ASSERT_TRUE(start(host(), course, {}, 40, "qr", "Cours", nullptr));
  auto job = current_ai_job();
  EXPECT_EQ(job->state, "paused");
  EXPECT_EQ(job->reason, "auth");
  EXPECT_FALSE(job->working());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(record()["status"], "paused");
  EXPECT_EQ(record()["reason"], "auth");
  EXPECT_EQ(pill_text(), QStringLiteral("🔑  Fiches IA 0 / 40 · clé à vérifier"));
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral("🤖 La clé d'IA est refusée (invalide, expirée ou désactivée)."));
  // About eleven and a half days of simulated seconds, so the pause cannot be holding merely
  // because too little time has passed.
  ai.time->advance(1e6);
  // A minute on, the clock looks: a refused key never resumes by itself.
  EXPECT_TRUE(fire_timer(*a.window, job->resume_clock()));
  EXPECT_EQ(job->state, "paused");

  // A key stored meanwhile, then "Réessayer maintenant" from the menu.
  save_api_key("AIza-stored");
  modal = [](QDialog& d) {
    auto* box = qobject_cast<QMessageBox*>(&d);
    for (auto* b : box->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("🔄  Réessayer maintenant")) b->click();
    return 0;
  };
  job->pill()->click();
  EXPECT_EQ(job->state, "running");
  drain();
  EXPECT_EQ(job->state, "ready");
  EXPECT_FALSE(server.requests().empty());
}

// Garbage and cut-off card texts: the part is not given up, the job pauses and "Réessayer
// maintenant" sends it again.
TEST_F(AiJobs, APartWhoseRepliesCouldNotBeReadStaysToDoAndIsSentAgainOnRetry) {
  // Flipped only after drain(), when no worker is left that could be asking the double at that
  // moment.
  bool garbage = true;
  AIDouble server([&](const Seen&, int call) -> Scripted {
    // Odd calls get a card list cut off in the middle of a question, even ones plain words, so
    // both kinds of unreadable reply are met.
    if (garbage)
      return {200, gemini_reply(call % 2 ? "[{\"type\":\"qr\",\"question\":\"Q" : "n'importe quoi")};
    return {200, cards_reply(call, 10)};
  });
  server.route_all();
  save_api_key("AIza-stored");
  make();
  settle();
  ASSERT_TRUE(start(host(), std::string(3000, 'c'), {}, 10, "qr", "Cours", nullptr));
  drain();
  auto job = current_ai_job();
  ASSERT_EQ(job->state, "paused");
  EXPECT_EQ(job->reason, "error");
  // The part stays marked as not done, with the cause beside it. Marked done, it would be passed
  // over on retry and its cards lost.
  const Json waiting = record()["state"]["jobs"][0];
  EXPECT_EQ(waiting["done"], false);
  EXPECT_EQ(waiting["skip"], "réponse illisible");
  EXPECT_NE(pause_text(*job).find("Vous pouvez réessayer"), std::string::npos);

  garbage = false;
  // Counted before the retry: reaching "ready" is not enough, new requests must have gone out.
  const size_t before = server.count(":generateContent");
  modal = [](QDialog& d) {
    for (auto* b : qobject_cast<QMessageBox*>(&d)->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("🔄  Réessayer maintenant")) b->click();
    return 0;
  };
  job->pill()->click();
  drain();
  EXPECT_GT(server.count(":generateContent"), before);
  EXPECT_EQ(job->state, "ready");
  EXPECT_EQ(job->result->size(), 10u);
}

// A service that fails with a 500 pauses the job with what happened, not with an overload.
TEST_F(AiJobs, AFailedServiceIsShownAsWhatHappened) {
  AIDouble server([](const Seen&, int) -> Scripted {
    return {500, "{\"error\": {\"status\": \"INTERNAL\"}}"};
  });
  server.route_all();
  save_api_key("AIza-stored");
  KorvaneApp& a = make();
  settle();
  ASSERT_TRUE(start(host(), course, {}, 10, "qr", "Cours", nullptr));
  drain();
  auto job = current_ai_job();
  ASSERT_EQ(job->state, "paused");
  // The reason is "busy" for this 500 just as for the 503 of the next test, so only the message
  // tells a failure from an overload.
  EXPECT_EQ(job->reason, "busy");
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral("🤖 Le service Gemini a échoué (erreur 500)."));
  // rfind with position 0 looks at the very start of the text: the cause has to come first, before
  // the advice.
  EXPECT_EQ(pause_text(*job).rfind("Le service Gemini a échoué (erreur 500). ", 0), 0u) << pause_text(*job);
}

TEST_F(AiJobs, ABusyPauseResumesOnTheClockTickOnceDue) {
  bool overloaded = true;
  int calls = 0;
  AIDouble server([&](const Seen&, int) -> Scripted {
    if (overloaded) return {503, R"({"error":{"code":503,"message":"overloaded","status":"UNAVAILABLE"}})"};
    return {200, cards_reply(calls++)};
  });
  server.route_all();
  make();
  settle();
  ASSERT_TRUE(start(host(), course, {{"gemini", "k"}}, 40, "qr", "Cours", nullptr));
  drain();
  auto job = current_ai_job();
  ASSERT_EQ(job->state, "paused");
  EXPECT_EQ(job->reason, "busy");
  ASSERT_TRUE(job->resume_at);
  EXPECT_EQ(record()["reason"], "busy");
  // The due time is saved with the pause, so a restart can keep to it.
  EXPECT_EQ(record()["resume_at"], *job->resume_at);
  ASSERT_TRUE(job->resume_clock());
  EXPECT_TRUE(job->resume_clock()->isActive());
  // The clock ticks each minute and compares the time with resume_at, instead of being set for the
  // due moment itself. A tick that comes too early, like the first one below, changes nothing.
  EXPECT_EQ(job->resume_clock()->interval(), 60000);

  overloaded = false;
  EXPECT_TRUE(fire_timer(*app->window, job->resume_clock()));  // not yet due
  EXPECT_EQ(job->state, "paused");
  // Moves simulated time by just what is missing: with resume_at 300 seconds ahead, by 300.
  // Arriving at the due time must be enough.
  ai.time->advance(*job->resume_at - _wall());
  EXPECT_TRUE(fire_timer(*app->window, job->resume_clock()));
  EXPECT_EQ(job->state, "running");
  drain();
  EXPECT_EQ(job->state, "ready");
  EXPECT_EQ(job->result->size(), 40u);
}

TEST_F(AiJobs, RestoreBringsBackEveryRecordKindInAFreshController) {
  AIDouble server([&](const Seen&, int call) -> Scripted { return {200, cards_reply(call)}; });
  server.route_all();
  // The first part is done with 2 cards, the second untouched. Progress therefore reads 2 / 40,
  // while one of the two cards is already delivered, so the pills that count ready cards say 1.
  Json plan = {{"v", 1},
               {"kind", "qr"},
               {"count", 40},
               {"length", 10000},
               {"total", 40},
               {"jobs", Json::array({{{"a", 0}, {"b", 5000}, {"want", 20}, {"got", 2}, {"done", true}},
                                     {{"a", 5000}, {"b", 10000}, {"want", 20}, {"got", 0}}})},
               {"cards", Json::array({{{"type", "qr"}, {"question", "A"}, {"reponse", "1"}},
                                      {{"type", "qr"}, {"question", "B"}, {"reponse", "2"}}})},
               {"providers", {{"gemini", 1}}},
               {"last", "gemini"},
               {"delivered", 1},
               {"skipped", 0}};
  // update() replaces top-level fields only, so the cases differ in status, reason and due time
  // but share the same text and plan.
  auto rec = [&](Json extra) {
    Json r = {{"v", 1}, {"text", course}, {"state", plan}};
    r.update(extra);
    return r;
  };
  struct Case {
    Json record;
    std::string state, reason;
    QString pill;
  };
  const double past = 1767225600.0 - 10;
  // A daily limit stays paused after the restore, even with its time gone by, until the clock
  // looks. A busy pause starts again at once, though its time lies a million seconds later, and so
  // does a job that was running when the program stopped.
  const std::vector<Case> cases = {
      {rec({{"status", "ready"}}), "ready", "", QStringLiteral("✅  1 fiche prête — Voir")},
      {rec({{"status", "paused"}, {"reason", "auth"}}), "paused", "auth",
       QStringLiteral("🔑  Fiches IA 2 / 40 · clé à vérifier")},
      {rec({{"status", "paused"}, {"reason", "day"}, {"resume_at", past}}), "paused", "day",
       QStringLiteral("🌙  1 fiche prête — Voir · Gemini a fini pour aujourd'hui")},
      {rec({{"status", "paused"}, {"reason", "busy"}, {"resume_at", past + 1e6}}), "running", "", {}},
      {rec({{"status", "running"}}), "running", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(dump_json(c.record["status"]) + dump_json(c.record.value("reason", "")));
    write_record(c.record);
    const std::string before = slurp(DATA_DIR() + "/ia_travail_en_cours.json");
    // No key is stored while the controller starts; one is put in place just before the restore,
    // for the jobs that go on at once.
    save_api_key("");
    make();
    settle();
    save_api_key("AIza-stored");
    default_services().ia_restore(*app);
    auto job = current_ai_job();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->state, c.state);
    EXPECT_EQ(job->reason, c.reason);
    // The record names no destination, so the default one is used. The count and the kind are not
    // at its top level either: they come from the plan.
    EXPECT_EQ(job->dest, "Fiches IA");
    EXPECT_EQ(job->count, 40);
    EXPECT_EQ(job->kind, "qr");
    // The running cases give no pill text, since their progress changes as the worker advances.
    if (!c.pill.isEmpty()) {
      EXPECT_EQ(pill_text(), c.pill);
    }
    if (c.state == "ready") {
      EXPECT_EQ(slurp(ai_job_file()), before);  // not rewritten
    }
    if (c.reason == "day") {
      // The first look of the clock after the reset resumes.
      EXPECT_TRUE(fire_timer(*app->window, job->resume_clock()));
      EXPECT_EQ(job->state, "running");
    }
    drain();
    // The refused key is the one case left out: even with a key now stored, the job waits for the
    // user.
    if (c.state == "running" || c.reason == "day") {
      EXPECT_EQ(job->state, "ready");
    }
    // A job in the slot is never replaced by a second restore.
    default_services().ia_restore(*app);
    EXPECT_EQ(current_ai_job(), job);
    // Destroying the controller empties the slot, without which the next record could not be
    // restored.
    app.reset();
    settle();
    EXPECT_FALSE(current_job());
  }
}

TEST_F(AiJobs, PauseMenuReviewsTheReadyCardsAndKeepsThoseWrittenMeanwhile) {
  AIDouble server([&](const Seen&, int call) -> Scripted { return {200, cards_reply(call)}; });
  server.route_all();
  make();
  settle();
  ASSERT_TRUE(start(host(), course, {}, 40, "qr", "Cours", nullptr));  // paused "auth" at once
  auto job = current_ai_job();
  Json plan = job->plan();
  // Three cards from a finished part and a second part still open, so the menu can offer both to
  // review and to go on.
  plan = {{"jobs", Json::array({{{"a", 0}, {"b", 10}, {"want", 20}, {"got", 3}, {"done", true}},
                                {{"a", 10}, {"b", 20}, {"want", 20}, {"got", 0}}})},
          {"cards", Json::array({{{"type", "qr"}, {"question", "A"}, {"reponse", "1"}},
                                 {{"type", "qr"}, {"question", "B"}, {"reponse", "2"}},
                                 {{"type", "qr"}, {"question", "C"}, {"reponse", "3"}}})},
          {"providers", {{"gemini", 1}, {"groq", 1}, {"cerebras", 1}}}};
  // Called from the test's own thread, which is possible because a job paused for want of a key
  // has no worker that could save at the same time.
  job->save_from_worker(plan);

  std::vector<QString> buttons;
  modal = [&](QDialog& d) {
    // Two dialogs pass through here: first the menu, a message box whose 👀 button is clicked, then
    // the preview, which is not one and falls through to the code below.
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
      buttons.clear();
      for (auto* b : box->findChildren<QPushButton*>()) buttons.push_back(b->text());
      for (auto* b : box->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("👀"))) b->click();
      return 0;
    }
    // While the preview is open a fourth card arrives.
    Json more = job->plan();
    more["cards"].push_back({{"type", "qr"}, {"question", "D"}, {"reponse", "4"}});
    job->save_from_worker(more);
    d.findChild<QTableWidget*>()->item(2, 0)->setCheckState(Qt::Unchecked);
    return int(QDialog::Accepted);
  };
  job->pill()->click();
  // Sorted on both sides, so the check is about which buttons exist and not about the order
  // findChildren returns them in.
  std::sort(buttons.begin(), buttons.end());
  std::vector<QString> expected = {QStringLiteral("👀  Relire les 3 fiches prêtes"),
                                   QStringLiteral("✨  Finir sans clé (ChatGPT)"),
                                   QStringLiteral("Finir sans clé (Gemini)"),
                                   QStringLiteral("🔄  Réessayer maintenant"),
                                   QStringLiteral("Abandonner"),
                                   QStringLiteral("Fermer")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(app->state->data.get("Cours")->size(), 2u);
  EXPECT_EQ(last_box_text(),
            QStringLiteral("🎉 2 fiches ajoutées dans « Cours »\u00a0!\n\n(Gemini était indisponible "
                           "pour une partie\u00a0: Groq, Cerebras a pris le relais.)"));
  // All three cards shown count as delivered, the unticked one included, since leaving it out was
  // a decision. D came after the preview had opened, so it stays to be reviewed.
  EXPECT_EQ(job->plan()["delivered"], 3);
  ASSERT_EQ(job->undelivered().size(), 1u);
  EXPECT_EQ(job->undelivered()[0]["question"], "D");
  EXPECT_EQ(record()["status"], "paused");
  EXPECT_EQ(record()["state"]["delivered"], 3);

  // Abandoning asks first; yes ends the job for good.
  modal = [](QDialog& d) {
    for (auto* b : qobject_cast<QMessageBox*>(&d)->buttons())
      if (b->text() == QStringLiteral("Abandonner")) b->click();
    return 0;
  };
  job->pill()->click();
  // Only D is still unread, hence the singular.
  EXPECT_EQ(last_box_text(),
            QStringLiteral("Abandonner cette génération\u00a0?\n\nLa fiche pas encore relue sera perdue."));
  EXPECT_FALSE(current_job());
  EXPECT_FALSE(fs::exists(ai_job_file()));
}

// The pause menu after a refused key, with cards ready and course left and with neither, in the dark
// and the light theme, at the width a box may take on a 1200 × 800 and a 1366 × 768 screen (the
// screen's width less 480): every button shows its caption whole, inside the box and apart from the
// others.
TEST_F(AiJobs, ThePauseMenuShowsEveryButtonWholeAndApart) {
  install_font_fallbacks();
  make();
  settle();
  ASSERT_TRUE(start(host(), course, {}, 40, "qr", "Cours", nullptr));  // paused "auth" at once
  auto job = current_ai_job();
  const Json cards = Json::array({{{"type", "qr"}, {"question", "A"}, {"reponse", "1"}},
                                  {{"type", "qr"}, {"question", "B"}, {"reponse", "2"}}});
  // Both plans hold two cards, but here the second part is still open. In all_done one part covers
  // the whole course and is done, so nothing is left to generate and the menu has 4 buttons
  // instead of 6.
  const Json with_rest = {
      {"jobs", Json::array({{{"a", 0}, {"b", 10}, {"want", 20}, {"got", 2}, {"done", true}},
                            {{"a", 10}, {"b", 20}, {"want", 20}, {"got", 0}}})},
      {"cards", cards}};
  const Json all_done = {
      {"jobs", Json::array({{{"a", 0}, {"b", course.size()}, {"want", 40}, {"got", 2}, {"done", true}}})},
      {"cards", cards}};
  // When the variable is set, each box is also saved there as a picture; when it is empty, nothing
  // is written.
  const QString render_dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
  for (const char* theme : {"sombre", "clair"})
    for (const bool rest : {true, false})
      for (const int screen_w : {1200, 1366}) {
        const Json& plan = rest ? with_rest : all_done;
        SCOPED_TRACE(std::string(theme) + (rest ? " / reste" : " / tout fait") + " / " +
                     std::to_string(screen_w));
        app->change_theme(theme);
        for (int i = 0; i < 3; ++i) settle();
        job->save_from_worker(plan);
        int seen = 0;
        modal = [&](QDialog& d) {
          auto* box = qobject_cast<QMessageBox*>(&d);
          // Anything but a message box is turned away without being counted, so seen tells how
          // often the menu itself came up.
          if (!box) return int(QDialog::Rejected);
          ++seen;
          // The runner replaces the dialog's loop, so nothing else would show the box, and without
          // being shown its buttons have no real positions to measure.
          box->show();
          testing::process_events();
          // Gives 720 for the first screen and 886 for the second; neither reaches the upper bound
          // of 1000.
          const int w = std::min(screen_w - 480, 1000);
          // Where text wraps, the height depends on the width, so it is asked for this very width.
          // A height taken from another width could squeeze the buttons together.
          box->setFixedSize(w, box->layout()->hasHeightForWidth()
                                   ? box->layout()->totalHeightForWidth(w)
                                   : box->layout()->totalMinimumSize().height());
          box->layout()->activate();
          testing::process_events();
          if (!render_dir.isEmpty())
            box->grab().save(QStringLiteral("%1/pause_%2_%3_%4.png")
                                 .arg(render_dir, theme, rest ? "reste" : "fait")
                                 .arg(screen_w));
          std::vector<QPushButton*> shown;
          for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisible()) shown.push_back(b);
          EXPECT_EQ(shown.size(), rest ? 6u : 4u);
          // Buttons may sit in a nested container, so their positions are brought into the box's
          // coordinates before being compared.
          const auto rect_of = [box](const QWidget* b) { return QRect(b->mapTo(box, QPoint()), b->size()); };
          for (QPushButton* b : shown) {
            QFont bold = b->font();
            // Measured in bold whatever the button's own weight, because bold text runs wider,
            // with 32 pixels more around the caption.
            bold.setBold(true);
            EXPECT_GE(b->width(), QFontMetrics(bold).horizontalAdvance(b->text()) + 32)
                << b->text().toStdString();
            EXPECT_TRUE(box->rect().contains(rect_of(b))) << b->text().toStdString();
            for (QPushButton* other : shown)
              if (other != b)
                EXPECT_FALSE(rect_of(b).intersects(rect_of(other)))
                    << b->text().toStdString() << " / " << other->text().toStdString();
          }
          // The list was filled while the buttons were visible, so it still serves after hiding,
          // and click() works on a hidden button. Closing this way leaves the job paused for the
          // next round.
          box->hide();
          for (QPushButton* b : shown)
            if (b->text() == QStringLiteral("Fermer")) b->click();
          return 0;
        };
        job->pill()->click();
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(job->state, "paused");
      }
}

// A running job is paused from its pill, and the pause ends its waits at once, in real time: a
// rest before asking again after a failed service, or a reply the service holds back for a
// minute. Paused, the job offers to go on or to abandon; abandoning finds no worker left.
TEST_F(AiJobs, ARunningJobIsPausedFromItsPillAndItsWaitsEndAtOnce) {
  save_api_key("AIza-stored");
  make();
  settle();
  // Under simulated time a wait could pass without lasting, and a pause that failed to cut it
  // short would go unnoticed.
  set_ai_time(nullptr);  // the real waits: the point is that they end
  for (const auto& c : long_waits()) {
    // Clears what the previous failing service left behind, so that each kind of wait starts from
    // the same state.
    reset_ai_state();
    AIDouble server([&](const Seen&, int) -> Scripted { return c.reply; });
    server.route_all();
    ASSERT_TRUE(start(host(), course, {}, 40, "qr", "Cours", nullptr)) << c.what;
    auto job = current_ai_job();
    while (server.requests().empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QString text, default_button;
    modal = [&](QDialog& d) {
      auto* box = qobject_cast<QMessageBox*>(&d);
      text = box->text();
      // A box may have no default button; the empty text then fails the check below instead of
      // crashing here.
      default_button = box->defaultButton() ? box->defaultButton()->text() : QString();
      for (auto* b : box->buttons())
        if (b->text() == QStringLiteral("⏸  Mettre en pause")) b->click();
      return 0;
    };
    job->pill()->click();
    EXPECT_TRUE(text.startsWith(QStringLiteral("L'IA rédige vos fiches"))) << text.toStdString();
    EXPECT_EQ(default_button.toStdString(), "Fermer") << "Enter only closes the box";
    // Far sooner than the rest or the held reply would have let the worker go.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (job->working() && std::chrono::steady_clock::now() < limit)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(job->working()) << c.what << ": the pause waited";
    // If the limit was reached, the worker is still at work: it has to end before the double of
    // this round goes.
    drain();
    EXPECT_EQ(job->state, "paused") << c.what;
    // A reason of its own keeps a pause the user asked for apart from those caused by a key or a
    // service.
    EXPECT_EQ(job->reason, "stopped") << c.what;
    EXPECT_EQ(record()["status"], "paused") << c.what;

    modal = [](QDialog& d) {
      for (auto* b : qobject_cast<QMessageBox*>(&d)->buttons())
        if (b->text() == QStringLiteral("Abandonner")) b->click();
      return 0;
    };
    job->pill()->click();
    EXPECT_FALSE(current_job()) << c.what;
    // Checked while the double still exists: an empty slot alone would not prove that the thread
    // behind the job is gone.
    EXPECT_EQ(background_workers().running(), 0u) << c.what;
  }
}

// The AI journal's writer stands from the program's start, pointed at its data folder, before
// any AI window is made: the translation's workers write to it from their threads as soon as the
// window shows, and it is never set again while they run.
using AiJournal = ControllerTest;
TEST_F(AiJournal, TheWriterIsInPlaceFromTheStartBeforeAnyAiWindow) {
  KorvaneApp& a = make();
  // The host is made on the first call to ai_host(), so its absence shows that no AI window has
  // been prepared yet.
  EXPECT_FALSE(a.window->findChild<QObject*>(QStringLiteral("ai_host")));
  ASSERT_TRUE(AI_LOG);
  _ai_log("Traduction : essai du journal");
  // Read back right after the call, without turning the loop: the line must be in the file by the
  // time _ai_log returns.
  EXPECT_NE(
      slurp((fs::path(a.state->data_dir()) / JOURNAL_FILE).string()).find("Traduction : essai du journal"),
      std::string::npos);
}

}  // namespace
}  // namespace korvane

// The web chatbot job through the real controller: parts opened in the browser, answers read
// from the clipboard, its pill and menu, and the hand-over of a paused key-based job.

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "../../core/ai/ai_double.h"
#include "../../support/event_loop.h"
#include "core/ai/keys.h"
#include "fixture.h"
#include "ui/ai/ia_jobs.h"
#include "ui/ai/web_jobs.h"
#include "ui/controller/ai_wiring.h"
#include "ui/kit/dialogs.h"
#include "url_catcher.h"

namespace korvane {

namespace {

// Builds what a chatbot reply looks like on the clipboard: a sentence of prose, then a fenced JSON
// array of n cards. The questions are numbered from `from`, so two calls with overlapping ranges
// produce identical cards: answer(0, 14) and answer(12, 10) share questions 12 and 13. The tests
// use this to check duplicates.
QString answer(int from, int n) {
  Json cards = Json::array();
  for (int k = from; k < from + n; ++k)
    cards.push_back({{"type", "qr"}, {"question", "Question " + std::to_string(k)}, {"reponse", "R"}});
  return QStringLiteral("Voici vos fiches :\n```json\n") + QString::fromStdString(dump_json(cards)) +
         QStringLiteral("\n```");
}

// Replaces the menu and modal runners, so that menus and dialogs are answered by code instead of
// waiting for a user. A test sets `pick` to the exact text of the menu entry to choose, and
// `modal` to a function that answers dialogs; without one, a dialog counts as rejected.
class AiWeb : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    previous_menu_ = set_menu_runner([this](QMenu& m, const QPoint&) -> QAction* {
      // Cleared at each opening, so the list describes the last menu shown. It is filled before
      // the choice is looked up, and a `pick` that matches no entry returns null, as when a menu
      // is closed without choosing.
      menu_entries.clear();
      for (QAction* a : m.actions())
        if (!a->isSeparator()) menu_entries.push_back(a->text());
      for (QAction* a : m.actions())
        if (a->text() == pick) return a;
      return nullptr;
    });
    previous_runner_ =
        set_modal_runner([this](QDialog& d) { return modal ? modal(d) : int(QDialog::Rejected); });
  }
  void TearDown() override {
    // The current job is reached through a global function and outlives the test body. Left
    // running, it would make the next test's start be refused, since a second job is not accepted
    // while one is active.
    if (auto job = current_web_job()) job->finish();
    if (auto job = current_ai_job()) job->finish();
    ControllerTest::TearDown();
    // The runners go back after the base teardown, so a dialog or menu opened while the controller
    // closes still gets an answer. They must go back before the fixture dies, because both lambdas
    // capture `this`.
    set_menu_runner(previous_menu_);
    set_modal_runner(previous_runner_);
  }
  // The job reacts to the clipboard change itself, so its new state can be checked right after
  // this call, without running the event loop.
  void copy(const QString& text) { QGuiApplication::clipboard()->setText(text); }
  // Emits the timer's signal by name without waiting for its interval, and does so even if the
  // timer is stopped. That makes it possible to imitate a timeout arriving late.
  void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout"); }

  UrlCatcher catcher;
  QString pick;
  std::vector<QString> menu_entries;
  std::function<int(QDialog&)> modal;

 private:
  MenuRunner previous_menu_;
  ModalRunner previous_runner_;
};

TEST_F(AiWeb, AThreePartChatGptJobAdvancesOnCopiedAnswersAndEndsInTheModule) {
  KorvaneApp& a = make();
  settle();
  const std::string course(50000, 'c');
  ASSERT_TRUE(web_start(ai_host(a), course, 30, "qr", "Web", "chatgpt"));
  auto job = current_web_job();
  ASSERT_EQ(job->parts.size(), 3u);
  // One job at a time, whatever its sort: while this web job runs, neither another web job nor a
  // key-based one may start.
  EXPECT_FALSE(web_start(ai_host(a), course, 30, "qr", "Autre", "claude"));
  EXPECT_FALSE(start(ai_host(a), course, {{"gemini", "k"}}, 30, "qr", "Autre", nullptr));
  EXPECT_EQ(
      ai_job_close_question(a.services.ai_job()),
      QStringLiteral(
          "L'IA rédige encore vos fiches\u00a0: la génération sera perdue.\n\nQuitter quand même\u00a0?"));

  // The long address went through the local page; the request is on the clipboard and not an answer.
  ASSERT_EQ(catcher.urls.size(), 1u);
  EXPECT_TRUE(catcher.urls[0].startsWith(QStringLiteral("http://127.0.0.1:")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(job->parts[0].first));
  EXPECT_TRUE(job->got.empty());
  EXPECT_EQ(pill_says(job->pill()),
            QStringLiteral("🤖  ChatGPT · partie 1/3 — en attente de « Copier »"));
  EXPECT_EQ(
      current_toast(a.window.get())->text(),
      QStringLiteral(
          "🤖 ChatGPT rédige vos fiches (partie 1/3). Quand il a fini, cliquez sur « Copier » sous sa "
          "réponse\u00a0: Sollvanta fait le reste."));

  copy(answer(0, 14));
  EXPECT_EQ(job->got.size(), 14u);
  // `i` counts parts from zero while the pill and the toasts count from one, so an index of 1 is
  // shown as part 2/3.
  EXPECT_EQ(job->i, 1u);
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral("✓ 14 fiches reçues. Partie 2/3\u00a0: elle s'ouvre…"));
  EXPECT_EQ(pill_says(job->pill()),
            QStringLiteral("🤖  ChatGPT · partie 2/3 · 14 reçues — en attente de « Copier »"));
  copy(QStringLiteral("un lien https://exemple.fr"));  // no cards: nothing
  copy(answer(0, 14));                                 // the same answer again: nothing
  EXPECT_EQ(job->got.size(), 14u);
  EXPECT_EQ(job->i, 1u);
  // The next part opens once its wait has passed.
  EXPECT_EQ(job->next_part_wait(), 1500);
  // The pending opening is a timer under the pill, fired here instead of waiting out the 1500 ms.
  // The second address and the second request are expected once it has run.
  EXPECT_EQ(testing::fire_timers(*job->pill()), 1);
  EXPECT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(job->parts[1].first));

  // The second answer repeats two cards: only the others count.
  copy(answer(12, 10));
  // Questions 12 to 21 were copied and 12 and 13 were already held, so 8 are new: 14 + 8 = 22. The
  // toast announces the 8 new cards, not the 10 copied.
  EXPECT_EQ(job->got.size(), 22u);
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral("✓ 8 fiches reçues. Partie 3/3\u00a0: elle s'ouvre…"));
  EXPECT_EQ(testing::fire_timers(*job->pill()), 1);

  // The menu of the last part: no skipping.
  job->pill()->click();
  EXPECT_EQ(menu_entries, (std::vector<QString>{QStringLiteral("↻  Rouvrir ChatGPT avec la demande"),
                                                QStringLiteral("✅  Terminer avec les 22 fiches reçues"),
                                                QStringLiteral("✕  Annuler")}));
  // The last part's answer brings 22 + 5 = 27 cards. The job becomes ready although 30 were asked
  // for: what ends it is the last part being answered, not the number of cards reached.
  copy(answer(100, 5));
  EXPECT_EQ(job->state, "ready");
  EXPECT_EQ(pill_says(job->pill()), QStringLiteral("✅  27 fiches prêtes — Voir"));
  copy(answer(200, 5));  // no longer read
  EXPECT_EQ(job->got.size(), 27u);

  // The cards enter the module only through the review, whose dialog has to be accepted; the
  // fixture's default answer would reject it.
  modal = [](QDialog&) { return int(QDialog::Accepted); };
  job->review();
  EXPECT_EQ(a.state->data.get("Web")->size(), 27u);
  EXPECT_EQ(last_box_text(), QStringLiteral("🎉 27 fiches ajoutées dans « Web »\u00a0!"));
  EXPECT_FALSE(current_job());
  EXPECT_FALSE(ai_job_close_question(a.services.ai_job()));
  job->finish();  // twice: harmless
}

TEST_F(AiWeb, SkipFinishEarlyAndCancelFromTheMenu) {
  KorvaneApp& a = make();
  settle();
  const std::string course(50000, 'c');
  ASSERT_TRUE(web_start(ai_host(a), course, 30, "qr", "Web", "gemini"));
  auto job = current_web_job();
  // Here the plain address is opened, with no local page in between. The request travels by the
  // clipboard alone, which is why the toast asks for a paste.
  EXPECT_EQ(catcher.urls, (std::vector<QString>{QStringLiteral("https://gemini.google.com/app")}));
  EXPECT_TRUE(
      current_toast(a.window.get())
          ->text()
          .startsWith(QStringLiteral("🤖 Dans Gemini, collez la demande (Ctrl+V) et envoyez (partie 1/")));

  // No card yet: no finishing entry; cancel would end at once.
  pick = QStringLiteral("⏭  Passer cette partie");
  job->pill()->click();
  EXPECT_EQ(menu_entries.size(), 3u);
  // Skipping moves on at once: the next request is on the clipboard without any timer being fired,
  // unlike the advance after a received answer.
  EXPECT_EQ(job->i, 1u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(job->parts[1].first));

  // Reopening copies the request again without taking it for an answer.
  pick = QStringLiteral("↻  Rouvrir Gemini avec la demande");
  job->pill()->click();
  EXPECT_TRUE(job->got.empty());
  // One address for the start, one for the skipped part's successor and one for the reopening.
  EXPECT_EQ(catcher.urls.size(), 3u);

  copy(answer(0, 4));
  // A non-zero wait shows that the next opening is still pending, which the cancelling below
  // depends on.
  ASSERT_TRUE(job->next_part_wait());
  // Cancelled with the next part pending: asked first, then nothing more opens or is copied.
  answer_yes = false;
  pick = QStringLiteral("✕  Annuler");
  job->pill()->click();
  EXPECT_EQ(
      last_box_text(),
      QStringLiteral(
          "4 fiches reçues ne sont pas encore rangées. Annuler quand même (elles seront perdues)\u00a0?"));
  // Answering no leaves the same job current, with its cards; the second click, answered yes, ends
  // it.
  EXPECT_EQ(current_job(), job);
  answer_yes = true;
  // The pill goes later: a timeout its pending opening had already queued would still come.
  QPointer<QPushButton> pill = job->pill();
  job->pill()->click();
  EXPECT_FALSE(current_job());
  // Counted after the cancel, so any later opening would show. The clipboard gets a text of its
  // own for the same reason: a late opening would overwrite it with a request.
  const size_t opened = catcher.urls.size();
  copy(QStringLiteral("autre chose"));
  if (pill)
    for (QTimer* next : pill->findChildren<QTimer*>()) fire(next);
  EXPECT_EQ(catcher.urls.size(), opened);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("autre chose"));
}

TEST_F(AiWeb, APausedKeyJobHandsItsRestToAWebJob) {
  AIScope ai;
  KorvaneApp& a = make();
  settle();
  set_key_store({DATA_DIR(),
                 {[](std::string_view d) { return std::string(d); },
                  [](std::string_view d) { return std::string(d); }}});
  set_ai_data_dir(a.state->data_dir());
  ASSERT_TRUE(start(ai_host(a), std::string(30000, 'c'), {}, 40, "qcm", "Dest", nullptr));  // no key: paused
  auto key_job = current_ai_job();
  // Saved progress is written by hand in place of a worker's. The stretch from 0 to 20000 is done,
  // and the one from 20000 to 30000 has 17 of its 20 cards, so one part owing 3 cards remains. A
  // single card is actually stored, whatever the `got` counts say, hence the one card expected in
  // the module.
  key_job->save_from_worker(
      {{"jobs", Json::array({{{"a", 0}, {"b", 20000}, {"want", 20}, {"got", 20}, {"done", true}},
                             {{"a", 20000}, {"b", 30000}, {"want", 20}, {"got", 17}}})},
       {"cards", Json::array({{{"type", "qr"}, {"question", "A"}, {"reponse", "1"}}})}});
  // Two kinds of dialog pass through here. In a message box the choice is made by clicking the
  // button that offers to finish without a key, and the returned 0 carries no choice; every other
  // dialog is accepted.
  modal = [](QDialog& d) {
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
      for (auto* b : box->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("✨  Finir sans clé (ChatGPT)")) b->click();
      return 0;
    }
    return int(QDialog::Accepted);
  };
  // This single click runs the whole hand-over: the cards already written are stored in the
  // module, the paused job's file is removed, its pill goes and the web job takes over the same
  // destination.
  key_job->pill()->click();
  EXPECT_EQ(a.state->data.get("Dest")->size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(ai_job_file()));
  auto web = current_web_job();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->dest, "Dest");
  EXPECT_EQ(web->parts.size(), 1u);
  EXPECT_EQ(web->parts[0].second, 5);  // 3 cards owed, raised to 5
  EXPECT_FALSE(key_job->pill());
}

}  // namespace
}  // namespace korvane

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <mutex>

#include "../../core/ai/ai_double.h"
#include "../../support/event_loop.h"
#include "../../support/job_seams.h"
#include "../controller/covered.h"
#include "../controller/fixture.h"
#include "core/review/translation.h"
#include "ui/ai/ia_jobs.h"
#include "ui/controller/ai_wiring.h"
#include "ui/controller/translation_wiring.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/translation/live.h"
#include "ui/translation/trad_jobs.h"

namespace korvane {
namespace {

using namespace korvane::traduction;

// The ids of the items of one translation request, read back from its prompt.
std::vector<std::string> ids_of(const Seen& r) {
  const std::string prompt = parse_json(r.body)["messages"][0]["content"];
  std::vector<std::string> ids;
  for (const auto& item : parse_json(prompt.substr(prompt.find("\n\n[") + 2))) ids.push_back(item["id"]);
  return ids;
}

// A translation provider on loopback: "FR " before every question, or 503 while busy.
struct Provider {
  std::atomic<bool> busy{false};
  AIDouble server{[this](const Seen& r, int) -> Scripted {
    if (r.path == "/openai/v1/models") return {200, "{\"data\": [{\"id\": \"llama\"}]}"};
    if (busy) return {503, "{\"error\": \"overloaded\"}"};
    const std::string prompt = parse_json(r.body)["messages"][0]["content"];
    Json back = Json::array();
    for (const auto& item : parse_json(prompt.substr(prompt.find("\n\n[") + 2)))
      back.push_back({{"id", item["id"]}, {"q", "FR " + item["q"].get<std::string>()}});
    return {200, dump_json(Json{{"choices", Json::array({{{"message", {{"content", dump_json(back)}}}}})}})};
  }};
  Provider() { server.route_all(); }
  std::vector<std::vector<std::string>> batches() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : server.requests())
      if (r.path.find("/chat/completions") != std::string::npos) out.push_back(ids_of(r));
    return out;
  }
};

class TranslationJob : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    Service s;
    s.keys = [this] { return keys; };
    previous_service_ = set_service(std::move(s));
    previous_waiter_ = set_waiter([this](const StopFlag& stop, double seconds, const std::atomic<bool>&) {
      std::unique_lock lock(m);
      waits.push_back(seconds);
      ai.time->advance(seconds);
      if (on_wait) on_wait(seconds);
      lock.unlock();
      // Held gaps last until the stop, which must cut them short.
      if (hold_gaps && seconds == GAP) return stop.wait(1e9, never_);
      return stop.is_set();
    });
  }
  void TearDown() override {
    reset_current();
    set_waiter({});
    set_service(previous_service_);
    ControllerTest::TearDown();
  }
  // Runs the event loop, the window's timers fired by hand, until `done` holds.
  bool until(const std::function<bool()>& done) {
    QObject& root = app->window ? static_cast<QObject&>(*app->window) : *QCoreApplication::instance();
    return testing::run_until(root, done);
  }
  bool until(QObject& root, const std::function<bool()>& done) { return testing::run_until(root, done); }
  std::vector<Json> english(int n) {
    std::vector<Json> out;
    for (int i = 0; i < n; ++i)
      out.push_back({{"question", "Which nerve supplies muscle " + std::to_string(i) + "?"}});
    return out;
  }
  std::vector<double> seen_waits() {
    std::lock_guard lock(m);
    return waits;
  }

  AIScope ai;
  Provider provider;
  Json keys = Json{{"groq", "qk"}};
  std::mutex m;
  std::vector<double> waits;
  std::function<void(double)> on_wait;
  std::atomic<bool> hold_gaps{false};

 private:
  Service previous_service_;
  Waiter previous_waiter_;
  std::atomic<bool> never_{false};
};

TEST_F(TranslationJob, GoesOutInBatchesWithGapsAndAnnouncesOnce) {
  KorvaneApp& a = make();
  auto fr = add_module("Anatomie", {{{"question", "Quel est le nerf du deltoïde\u00a0?"}}});
  auto cards = add_module("Anatomie > Cœur", english(41));
  translate_module(a, "Anatomie");
  ASSERT_TRUE(current());
  EXPECT_EQ(
      current_toast(a.window.get())->text(),
      "🌐 41 fiches de « Anatomie » en cours de traduction\u00a0: continuez à travailler (pastille en bas à "
      "droite)");
  ASSERT_TRUE(until([] { return current()->state != "running"; }));
  EXPECT_EQ(current()->state, "done");
  const auto batches = provider.batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 20u);
  EXPECT_EQ(batches[0].front(), "0");
  EXPECT_EQ(batches[0].back(), "19");
  EXPECT_EQ(batches[1].size(), 20u);
  EXPECT_EQ(batches[2], std::vector<std::string>{"0"});
  EXPECT_EQ(seen_waits(), (std::vector<double>{GAP, GAP, GAP}));
  for (const auto& c : *cards) EXPECT_TRUE(cached(*c)) << c->dump();
  EXPECT_EQ((*(*cards)[40])[FIELD]["q"], "FR Which nerve supplies muscle 40?");
  EXPECT_FALSE(a.state->save_pending());  // flushed at the end
  EXPECT_EQ(current_toast(a.window.get())->text(), "✅ Anatomie\u00a0: traduction terminée");
  EXPECT_EQ(pill_says(current()->pill), "✅  Anatomie traduit — OK");
  // A further look at the worker tells nothing more.
  const QLabel* told = current_toast(a.window.get());
  seam(*current())._poll();
  EXPECT_TRUE(current()->announced());
  EXPECT_EQ(current_toast(a.window.get()), told);
  // A second command finds nothing left.
  translate_module(a, "Anatomie");
  EXPECT_EQ(last_box_text(), "Aucune fiche en anglais à traduire dans ce module (ou déjà traduites).");
  current()->pill->click();
  EXPECT_FALSE(current());
}

TEST_F(TranslationJob, PausesEightTimesThenFailsAtTheNinth) {
  KorvaneApp& a = make();
  add_module("Cœur", english(21));
  provider.busy = true;
  int pauses = 0;
  on_wait = [&](double s) {
    if (s == PAUSE && ++pauses == PAUSES_MAX) {
      provider.busy = false;  // the first batch then goes through, once the provider's own rest is over
      ai.time->advance(3600);
    }
    if (s == GAP) provider.busy = true;  // and the second meets busy again
  };
  translate_module(a, "Cœur");
  ASSERT_TRUE(until([] { return current()->state != "running"; }));
  EXPECT_EQ(current()->state, "error");
  std::vector<double> expected(8, PAUSE);
  expected.push_back(GAP);
  expected.insert(expected.end(), 8, PAUSE);
  EXPECT_EQ(seen_waits(), expected);
  EXPECT_EQ(current()->done_n, 20);
  EXPECT_EQ(pill_says(current()->pill), "⚠️  Traduction interrompue — détails");
  EXPECT_EQ(current_toast(a.window.get())->text(),
            "⚠️ Traduction interrompue (détails en bas à droite)");
  current()->pill->click();
  EXPECT_EQ(last_box_title(), "Traduction");
  EXPECT_TRUE(last_box_text().startsWith("Votre clé Gemini gratuite a atteint sa limite"));
  EXPECT_FALSE(current());
}

TEST_F(TranslationJob, StopsBetweenRequestsAndSurvivesADeletedModule) {
  KorvaneApp& a = make();
  FicheListRef list = add_module("Cœur", english(45));
  std::weak_ptr<Fiche> first = (*list)[0];
  hold_gaps = true;
  translate_module(a, "Cœur");
  EXPECT_EQ(pill_says(current()->pill), "🌐  Traduction… 0 / 45");
  // The module goes while its first request is out: its cards are gone, the job goes on safely.
  a.state->data.erase("Cœur");
  list.reset();
  EXPECT_TRUE(first.expired());
  ASSERT_TRUE(until([&] { return current()->done_n > 0; }));
  EXPECT_EQ(current()->done_n, 20);
  EXPECT_FALSE(a.state->save_pending());
  current()->pill->click();  // running: asks, then stops; the gap ends at once
  EXPECT_EQ(last_box_text(),
            "Arrêter la traduction de « Cœur »\u00a0?\n\n20 fiches déjà traduites sont gardées ; relancez "
            "plus tard "
            "pour finir.");
  ASSERT_TRUE(until([] { return current()->state != "running"; }));
  EXPECT_EQ(current()->state, "stopped");
  EXPECT_EQ(pill_says(current()->pill), "🌐  Traduction arrêtée (20 / 45)");
  EXPECT_EQ(current_toast(a.window.get())->text(),
            "🌐 Traduction arrêtée\u00a0: les fiches déjà traduites sont gardées");
  EXPECT_EQ(provider.batches().size(), 1u);
}

// Where the generation's pill (paused for a key, its text long) and the translation's pill show at
// once: at 1200 × 800 and 1366 × 768, the sidebar pinned or not, after a change to the dark and
// to the light theme, on the dashboard with its 8 rows ticked (the table's footer and its buttons
// shown) and on the home page. They lie side by side in the window, apart, over no control, text
// or list and clear of the whole card table, above the page; each shows its whole text or, cut,
// heads its tooltip with it. Once the translation's pill goes, the other is whole again in the
// corner.
TEST_F(TranslationJob, BothPillsCoverNoControlOfEitherPage) {
  install_font_fallbacks();
  const QString ai_text = QStringLiteral("🔑  Fiches IA 0 / 40 · clé à vérifier");
  KorvaneApp& a = make_shown_with_due_cards(QSize(1200, 800), 14);
  add_module("Cœur", english(3), false);
  // No key anywhere: the generation waits for one, its pill up, nothing sent.
  ASSERT_TRUE(start(ai_host(a), std::string(10000, 'c'), {}, 40, "qr", "Cours", nullptr));
  const auto ai_job = current_ai_job();
  ASSERT_TRUE(ai_job && ai_job->pill());
  ASSERT_EQ(ai_job->pill()->text(), ai_text);
  provider.busy = true;
  on_wait = [](double) {};
  translate_module(a, "Cœur");
  ASSERT_TRUE(until([] { return current()->state != "running"; }));
  settle();
  const QString translation_text = current()->pill_text();
  const std::vector<std::pair<QPushButton*, QString>> pills = {{ai_job->pill(), ai_text},
                                                               {current()->pill, translation_text}};
  const auto box = [&](const QWidget& w) { return QRect(w.mapTo(a.window.get(), QPoint()), w.size()); };
  for (const char* theme : {"sombre", "clair"}) {
    a.change_theme(theme);
    settle();
    for (const QSize size : {QSize(1200, 800), QSize(1366, 768)})
      for (const bool pinned : {true, false})
        for (const bool on_dashboard : {true, false}) {
          SCOPED_TRACE(std::string(theme) + " / " + std::to_string(size.width()) +
                       (pinned ? " épinglé / " : " / ") + (on_dashboard ? "tableau de bord" : "accueil"));
          a.window->resize(size);
          a.show_dashboard();
          settle();
          if (a.dashboard->side().pinned() != pinned) a.dashboard->side().pin_btn->click();
          settle();
          if (on_dashboard)
            a.dashboard->block().table->select_all();
          else
            a.show_home();
          for (int i = 0; i < 3; ++i) settle();
          for (const auto& [pill, full] : pills) {
            ASSERT_TRUE(pill && pill->isVisible());
            EXPECT_TRUE(a.window->rect().contains(pill->geometry()));
            EXPECT_EQ(a.window->childAt(pill->geometry().center()), pill);  // above the page rebuilt
            EXPECT_TRUE(pill->text() == full ||
                        (pill->text().endsWith(QChar(0x2026)) && pill->toolTip().startsWith(full + "\n")))
                << pill->text().toStdString();
            const std::vector<std::string> under =
                testing::covered(*a.window, testing::shown_region(*pill),
                                 {pills[0].first, pills[1].first, current_toast(a.window.get())});
            EXPECT_TRUE(under.empty()) << ::testing::PrintToString(under);
            if (on_dashboard) EXPECT_FALSE(pill->geometry().intersects(box(*a.dashboard->block().table)));
          }
          EXPECT_FALSE(pills[0].first->geometry().intersects(pills[1].first->geometry()));
        }
  }
  current()->finish();
  settle();
  QPushButton* left = ai_job->pill();
  EXPECT_EQ(left->text(), ai_text);
  EXPECT_EQ(left->geometry().right() + 1, a.window->width() - 22);
  EXPECT_EQ(left->geometry().bottom() + 1, a.window->height() - 20);
  ai_job->finish();
}

TEST_F(TranslationJob, CommandRefusals) {
  KorvaneApp& a = make();
  translate_module(a, "");
  EXPECT_EQ(last_box_text(), "Sélectionnez d'abord un module.");
  add_module("Cœur", english(2));
  keys = Json::object();
  answer_yes = false;
  translate_module(a, "Cœur");
  EXPECT_TRUE(last_box_text().endsWith("Ouvrir l'Assistant IA pour l'ajouter\u00a0?"));
  EXPECT_FALSE(current());
}

TEST_F(TranslationJob, LiveBatchesOfTwentyThenTheRest) {
  KorvaneApp& a = make();
  FicheListRef list = add_module("Cœur", english(25));
  list->insert(list->begin() + 1, (*list)[0]);  // the shown card also among the coming ones
  QWidget review;
  std::vector<std::pair<bool, size_t>> outcomes;
  auto done = [&](bool ok, const QString&, const FicheIds& got) { outcomes.emplace_back(ok, got.size()); };
  ASSERT_TRUE(translate_many(*a.state, &review, *list, done));
  EXPECT_TRUE(inflight((*list)[19 + 1].get()));
  EXPECT_FALSE(inflight((*list)[21].get()));
  ASSERT_TRUE(translate_many(*a.state, &review, *list, done));
  EXPECT_FALSE(translate_many(*a.state, &review, *list, done));  // everything is on its way
  ASSERT_TRUE(until(review, [&] { return outcomes.size() == 2; }));
  auto batches = provider.batches();
  std::sort(batches.begin(), batches.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });
  ASSERT_EQ(batches.size(), 2u);
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(std::to_string(i));
  std::sort(twenty.begin(), twenty.end());
  std::sort(batches[0].begin(), batches[0].end());
  EXPECT_EQ(batches[0], twenty);
  EXPECT_EQ(batches[1], (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  for (const auto& c : *list) EXPECT_TRUE(cached(*c));
  EXPECT_TRUE(a.state->save_pending());
  EXPECT_FALSE(inflight((*list)[0].get()));
}

TEST_F(TranslationJob, LiveWithoutKeyAndTheQuietCoolDown) {
  KorvaneApp& a = make();
  FicheListRef list = add_module("Cœur", english(2));
  int calls = 0;
  QString message;
  auto done = [&](bool ok, const QString& msg, const FicheIds&) {
    ++calls;
    EXPECT_FALSE(ok);
    message = msg;
  };
  keys = Json::object();
  EXPECT_FALSE(translate_many(*a.state, nullptr, *list, done, true));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(translate_many(*a.state, nullptr, *list, done));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "La traduction utilise votre clé Gemini gratuite, la même que l'Assistant IA.\n\nAucune clé n'est "
      "encore "
      "enregistrée sur ce PC. Ajoutez-la dans 🤖 Assistant IA (☰ Menu & outils), puis revenez ici.");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(message, "");

  // A refused key: the failure, then quiet calls rest while loud ones still go.
  keys = Json{{"groq", "qk"}};
  AIDouble refusing([](const Seen& r, int) -> Scripted {
    if (r.path == "/openai/v1/models") return {200, "{\"data\": [{\"id\": \"llama\"}]}"};
    return {401, "{\"error\": \"invalid api key\"}"};
  });
  refusing.route_all();
  QWidget review;
  ASSERT_TRUE(translate_many(*a.state, &review, *list, done));
  ASSERT_TRUE(until(review, [&] { return calls == 2; }));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(translate_many(*a.state, &review, *list, done, true));
  auto* closing = new QWidget;
  EXPECT_TRUE(translate_many(*a.state, closing, *list, done));
  // The window closing before the reply releases its cards.
  EXPECT_TRUE(inflight((*list)[0].get()));
  delete closing;
  EXPECT_FALSE(inflight((*list)[0].get()));
  // The double answers on this thread: the request the closed window left goes before the double.
  EXPECT_TRUE(until(review, [] { return background_workers().running() == 0; }));
}

}  // namespace
}  // namespace korvane

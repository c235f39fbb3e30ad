// A review session over 50,000 and 200,000 cards, through the real program: the controller, its
// home page behind the review window, the window's own reactions (pet, mini-game, badges,
// companion) and the delayed saves of the cards file.
//
//   bench_grade_session [--benchmark_...]
//
// The learned cards of bench_review (bench_cards.h), one in twelve due today, sit in 40 modules
// under "Anatomie"; the session runs on the due cards of the first one. Each step reveals the answer (not
// timed), then grades it and lets the event loop run what the grade posted, the page behind the window
// included (timed). Every 100 grades the student stops for longer than the delay of the saves, so that the
// delayed save lands during the session. Figures, for the interface thread per grade: p50_ms, p95_ms (goal 25
// ms) and worst_ms (goal 60 ms); saves_landed counts the writes of the cards file seen during the session,
// and save_block_ms is the longest the event loop was held during those stops. /recount:1 counts the home
// page again after every grade, as the page behind the window did before.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_cards.h"
#include "core/review/choice.h"
#include "core/srs/srs.h"
#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/controller/defaults.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/review_wiring.h"
#include "ui/home/home.h"
#include "ui/review/srs_window.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

constexpr int MODULES = 40;
constexpr int GRADES = 300;
constexpr int PAUSE_EVERY = 100;

QTemporaryDir& data_dir() {
  static QTemporaryDir dir;
  return dir;
}

fs::path cards_file() {
  return fs::path(data_dir().path().toStdString()) / "modules_fiches.json";
}

fs::file_time_type cards_written() {
  std::error_code ec;
  return fs::last_write_time(cards_file(), ec);
}

void settle() {
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The real controller, its neighbours those of the program, less what would reach the network
// or open a window of its own at start.
struct Program {
  ControllerServices services = default_services();
  QPointer<SrsWindow> srs;
  std::unique_ptr<KorvaneApp> app;

  explicit Program(int cards) {
    // Each program starts on an empty folder; the cards are handed to its state once it stands.
    std::error_code ec;
    fs::remove(cards_file(), ec);
    services.offer_cloud_restore = [](KorvaneApp&) { return false; };
    services.offer_backup_after_damage = [](KorvaneApp&) { return false; };
    services.tour_maybe_show = [](KorvaneApp&) {};
    services.chibi_tick = [](KorvaneApp&) {};
    services.ia_restore = [](KorvaneApp&) {};
    services.messages_check = [](KorvaneApp&) {};
    services.default_auto_dir = [] { return data_dir().path().toStdString() + "/sauvegardes"; };
    services.make_srs = [this](KorvaneApp& a, SrsRequest r) -> QDialog* {
      QDialog* win = make_srs_window(a, std::move(r));
      srs = qobject_cast<SrsWindow*>(win);
      return win;
    };
    app = std::make_unique<KorvaneApp>(*static_cast<QApplication*>(QCoreApplication::instance()),
                                       KorvaneApp::Mark{}, services);
    app->state->config["animations"] = false;
    const QDate today = QDate::fromString(QString::fromStdString(app->state->today()), Qt::ISODate);
    std::vector<FicheList> lists(MODULES);
    for (int i = 0; i < cards; ++i)
      lists[size_t(i % MODULES)].push_back(korvane_bench::learned_card(i, today));
    for (int m = 0; m < MODULES; ++m)
      app->state->data.set("Anatomie > Chapitre " + std::to_string(m),
                           make_fiche_list(std::move(lists[size_t(m)])));
    app->state->current_module = "Anatomie > Chapitre 0";
    app->state->save_data(app->window.get());
    app->state->finish_writes();
    app->show_home();
    app->home->refresh();
    settle();
  }
  ~Program() {
    if (srs) srs->close();
    settle();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_GradeWithHomeBehind(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const bool recount = state.range(1) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    Program p(cards);
    p.app->start_srs();
    settle();
    if (!p.srs) {
      state.SkipWithError("pas de séance ouverte");
      break;
    }
    std::vector<double> steps;
    int saves = 0;
    double save_block = 0;
    fs::file_time_type last_write = cards_written();
    for (int i = 0; i < GRADES && p.srs && p.srs->current_fiche(); ++i) {
      p.srs->show_answer();
      settle();
      QElapsedTimer t;
      t.start();
      p.srs->rate(srs::Grade::good);
      if (recount) p.app->home->refresh();
      settle();
      steps.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
      if ((i + 1) % PAUSE_EVERY == 0) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < AppState::SAVE_DELAY_MS + 500) {
          QElapsedTimer block;
          block.start();
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
          save_block = std::max(save_block, static_cast<double>(block.nsecsElapsed()) / 1e6);
        }
        p.app->state->finish_writes();
        const fs::file_time_type now = cards_written();
        if (now != last_write) ++saves;
        last_write = now;
      }
    }
    state.ResumeTiming();
    if (steps.empty()) continue;
    state.counters["grades"] = static_cast<double>(steps.size());
    state.counters["p50_ms"] = percentile(steps, 0.50);
    const double p95 = percentile(steps, 0.95), worst = *std::max_element(steps.begin(), steps.end());
    if (recount) {
      // The page as it was: the figures the goals were set against, held to none.
      state.counters["p95_ms"] = p95;
      state.counters["worst_ms"] = worst;
    } else {
      const std::string run = std::to_string(cards) + " cartes";
      bench::goal_at_most(state, "p95_ms", p95, 25, run);
      bench::goal_at_most(state, "worst_ms", worst, 60, run);
    }
    state.counters["saves_landed"] = saves;
    state.counters["save_block_ms"] = save_block;
  }
}
BENCHMARK(BM_GradeWithHomeBehind)
    ->ArgsProduct({{50000, 200000}, {0, 1}})
    ->ArgNames({"cards", "recount"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The program's data folder is read once, at its first use: a folder of the run's own.
  qputenv("SOLLVANTA_DATA", data_dir().path().toUtf8());
  return bench::run_offscreen(argc, argv);
}

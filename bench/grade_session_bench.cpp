// Review sessions over 50,000 and 200,000 cards, through the real program: the controller, the page
// behind the review window, the window's own reactions (pet, mini-game, badges, companion) and the
// delayed saves of the cards file, landing while the student goes on grading.
//
//   bench_grade_session [--benchmark_...]
//
// The data folder lies beside the program, on the disk that holds the build ("dossier de données" in
// the output, with its file system): a tmpfs would hide what a save costs the interface thread.
// The collection is a realistic one (bench_cards.h's mixed_card): 10 % image occlusion on real
// plates (five cards to a plate), 20 % cloze, 8 % multiple choice, 2 % clinical cases, seven texts
// in eight with emoji, one card in ten starred; one in twelve is due today, the others over the next
// year. It holds a module of 2,000 cards, "Anatomie > Chapitre 0", one of 81,000 (at 200,000 cards;
// in proportion below), "Anatomie > Révisions", and 38 more sharing the rest.
//
// BM_GradeBehind runs today's session of the 2,000 cards (two in twelve due), the home page or the
// dashboard on the module behind the window: 200 grades. Each step reveals the answer (not timed), lets the
// student read it for 20 ms (the event loop running), then grades it and lets the event loop run what the
// grade posted, the page behind the window included (timed). Every 40 grades the student stops
// until the delayed save has begun, then goes on at once: the cards file is written while the
// grades go on. Figures, for the interface thread per grade: p50_ms, p95_ms (goal 25 ms) and
// worst_ms (goal 60 ms), on the wall clock; cpu_p95_ms is the p95 of the thread's own time, to
// read the figures on a loaded machine; saves_landed counts the writes of the cards file that ended
// while the student was grading (goal at 200,000 cards: at least three), saves_in_steps those that
// ended within a timed grade.
//
// BM_ReviewAhead studies the large module ahead from its dashboard page: start_ms is the time from
// the ask until the window shows its first card (goal 200 ms), close_ms that from the window's
// closing after 20 grades until the page behind has shown what they changed (goal 100 ms), on the
// wall clock; start_cpu_ms and close_cpu_ms are the interface thread's own time for each.
#include <benchmark/benchmark.h>

#include <sys/vfs.h>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/review/srs_window.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

constexpr int MODULES = 40;
constexpr int SMALL = 2000;
constexpr int GRADES = 200;
constexpr int PAUSE_EVERY = 40;
constexpr int READ_MS = 20;
constexpr int AHEAD_DAYS = 3;
constexpr int AHEAD_GRADES = 20;
const std::string SMALL_MODULE = "Anatomie > Chapitre 0";
const std::string LARGE_MODULE = "Anatomie > Révisions";

// A folder of the run's own beside the program, so on the disk of the build, not in /tmp (which
// may be a tmpfs). Said once, with its file system.
QTemporaryDir& data_dir() {
  static QTemporaryDir dir = [] {
    std::error_code ec;
    const fs::path beside = fs::canonical("/proc/self/exe", ec).parent_path();
    QTemporaryDir made(QString::fromStdString((beside / "donnees_banc_XXXXXX").string()));
    struct statfs info {};
    const bool tmpfs = statfs(made.path().toLocal8Bit().constData(), &info) == 0 && info.f_type == 0x01021994;
    std::printf("Dossier de données : %s (%s)\n", made.path().toLocal8Bit().constData(),
                tmpfs ? "tmpfs, en mémoire : les écritures n'y coûtent rien" : "sur disque");
    return made;
  }();
  return dir;
}

fs::path cards_file() {
  return fs::path(data_dir().path().toStdString()) / "modules_fiches.json";
}

fs::file_time_type cards_written() {
  std::error_code ec;
  return fs::last_write_time(cards_file(), ec);
}

// The plates on disk, one per fifty cards, as the occlusion and clinical cards point at pictures of
// the image store: four drawings, each under many names.
std::vector<std::string> plates(int cards) {
  static std::vector<std::string> made = [] {
    std::vector<std::string> out;
    for (int k = 0; k < 4; ++k) {
      QImage img(1000, 700, QImage::Format_RGB32);
      img.fill(QColor::fromHsv(40 * k, 60, 230));
      QPainter p(&img);
      p.setPen(QPen(Qt::darkRed, 6));
      for (int l = 0; l < 12; ++l) p.drawLine(40 * l, 0, 1000 - 30 * l, 700);
      p.end();
      const std::string path = data_dir().path().toStdString() + "/planche_" + std::to_string(k) + ".png";
      img.save(QString::fromStdString(path));
      out.push_back(path);
    }
    return out;
  }();
  std::error_code ec;
  for (size_t k = made.size(); k < size_t(cards / 50); ++k) {
    const std::string path = data_dir().path().toStdString() + "/planche_" + std::to_string(k) + ".png";
    fs::create_hard_link(made[k % 4], path, ec);
    made.push_back(path);
  }
  return made;
}

void settle() {
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The interface thread's own time, which the other programs of a loaded machine do not stretch.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double since_ms(const QElapsedTimer& t) {
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

enum class Behind { HOME, DASHBOARD };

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
    const int large = static_cast<int>(static_cast<long long>(cards) * 81 / 200);
    std::vector<FicheList> lists(MODULES);
    const std::vector<std::string> pictures = plates(cards);
    for (int i = 0; i < cards; ++i) {
      const size_t m = i < SMALL ? 0 : i < SMALL + large ? 1 : 2 + size_t(i % (MODULES - 2));
      FicheRef card = korvane_bench::mixed_card(i, today, pictures);
      // Two in twelve of the small module are due today: a session of 334 cards, longer than the
      // grades made, so that no summary ends it.
      if (m == 0 && i % 12 == 6) (*card)["due_date"] = today.toString(Qt::ISODate).toStdString();
      lists[m].push_back(std::move(card));
    }
    for (int m = 0; m < MODULES; ++m) {
      const std::string name = m == 0   ? SMALL_MODULE
                               : m == 1 ? LARGE_MODULE
                                        : "Anatomie > Chapitre " + std::to_string(m - 1);
      app->state->data.set(name, make_fiche_list(std::move(lists[size_t(m)])));
    }
    app->state->current_module = SMALL_MODULE;
    app->state->save_data(app->window.get());
    app->state->finish_writes();
    app->window->resize(1366, 768);
    app->show_home();
    app->home->refresh();
    settle();
  }
  void show_dashboard_on(const std::string& module) {
    app->show_dashboard();
    app->dashboard->on_module_select(module);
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

std::string run_name(int cards, const char* what) {
  return std::to_string(cards) + " cartes, " + what;
}

void BM_GradeBehind(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const Behind behind = state.range(1) == 1 ? Behind::DASHBOARD : Behind::HOME;
  for (auto _ : state) {
    state.PauseTiming();
    Program p(cards);
    if (behind == Behind::DASHBOARD) p.show_dashboard_on(SMALL_MODULE);
    p.app->start_srs();
    settle();
    if (!p.srs) {
      state.SkipWithError("pas de séance ouverte");
      break;
    }
    std::vector<double> steps, cpu_steps;
    int saves = 0, saves_in_steps = 0;
    fs::file_time_type last_write = cards_written();
    // Seen between grades: a write of the cards file that ended while the student was grading.
    const auto landed = [&last_write] {
      const fs::file_time_type now = cards_written();
      const bool changed = now != last_write;
      last_write = now;
      return changed;
    };
    for (int i = 0; i < GRADES && p.srs && p.srs->current_fiche(); ++i) {
      p.srs->show_answer();
      settle();
      QElapsedTimer reading;
      reading.start();
      while (reading.elapsed() < READ_MS) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      if (landed()) ++saves;
      QElapsedTimer t;
      t.start();
      const double cpu_start = thread_cpu_ms();
      p.srs->rate(srs::Grade::good);
      settle();
      steps.push_back(since_ms(t));
      cpu_steps.push_back(thread_cpu_ms() - cpu_start);
      if (landed()) {
        ++saves;
        ++saves_in_steps;
      }
      if ((i + 1) % PAUSE_EVERY == 0 && i + 1 < GRADES) {
        // The student stops long enough for the delayed save to begin, then goes on: the writer
        // puts the file on disk while the next grades are made.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 10000 &&
               (pause.elapsed() < AppState::SAVE_DELAY_MS || p.app->state->save_pending()))
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        landed();  // a write that ended in the pause is not one made while grading
      }
    }
    p.app->state->finish_writes();
    state.ResumeTiming();
    if (steps.empty()) continue;
    state.counters["grades"] = static_cast<double>(steps.size());
    state.counters["p50_ms"] = percentile(steps, 0.50);
    const double p95 = percentile(steps, 0.95), worst = *std::max_element(steps.begin(), steps.end());
    const std::string run = run_name(cards, behind == Behind::DASHBOARD ? "tableau de bord" : "accueil");
    bench::goal_at_most(state, "p95_ms", p95, 25, run);
    bench::goal_at_most(state, "worst_ms", worst, 60, run);
    state.counters["cpu_p95_ms"] = percentile(cpu_steps, 0.95);
    // At 200,000 cards each write of the cards file lasts long enough to overlap the grades that
    // follow; a smaller file may reach the disk before the next grade.
    if (cards >= 200000)
      bench::goal_at_least(state, "saves_landed", saves, 3, run);
    else
      state.counters["saves_landed"] = saves;
    state.counters["saves_in_steps"] = saves_in_steps;
  }
}
BENCHMARK(BM_GradeBehind)
    ->ArgsProduct({{50000, 200000}, {0, 1}})
    ->ArgNames({"cards", "dashboard"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ReviewAhead(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Program p(cards);
    p.show_dashboard_on(LARGE_MODULE);
    QElapsedTimer t;
    t.start();
    double cpu = thread_cpu_ms();
    p.app->start_srs_ahead(LARGE_MODULE, AHEAD_DAYS);
    settle();
    const double start = since_ms(t), start_cpu = thread_cpu_ms() - cpu;
    if (!p.srs || !p.srs->current_fiche()) {
      state.SkipWithError("pas de séance d'avance ouverte");
      break;
    }
    const double session = static_cast<double>(p.srs->upcoming(1 << 20).size());
    for (int i = 0; i < AHEAD_GRADES && p.srs && p.srs->current_fiche(); ++i) {
      p.srs->show_answer();
      settle();
      p.srs->rate(srs::Grade::good);
      settle();
    }
    t.restart();
    cpu = thread_cpu_ms();
    p.srs->close();
    settle();
    const double close = since_ms(t), close_cpu = thread_cpu_ms() - cpu;
    state.ResumeTiming();
    const std::string run = std::to_string(cards) + " cartes";
    state.counters["session_cards"] = session;
    state.counters["start_cpu_ms"] = start_cpu;
    state.counters["close_cpu_ms"] = close_cpu;
    bench::goal_at_most(state, "start_ms", start, 200, run);
    bench::goal_at_most(state, "close_ms", close, 100, run);
  }
}
BENCHMARK(BM_ReviewAhead)
    ->Arg(50000)
    ->Arg(200000)
    ->ArgName("cards")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The program's data folder is read once, at its first use: a folder of the run's own.
  qputenv("SOLLVANTA_DATA", data_dir().path().toUtf8());
  return bench::run_offscreen(argc, argv);
}

// The review window's costs with 50,000 cards in one module: revealing the answer (the four
// previews, balanced against the module's load), and grading until the next card is on screen
// (grade, reactions, history, the card page rebuilt and painted). Beside each, the reference that
// counts the module's load again at every reveal and converts the settings at every reveal and
// grade.
//
// A real state in a temporary folder and a review window offscreen, with the program's own
// reactions (pet, mini-game, badges, companion).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "bench_cards.h"
#include "core/clock/clock.h"
#include "core/srs/srs.h"
#include "core/state/state.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/review/review_host.h"
#include "ui/review/srs_window.h"

namespace korvane {
namespace {

constexpr int CARDS = 50000;
const QDate TODAY(2026, 3, 2);
const std::string MODULE = "Anatomie > Membre supérieur";

std::string day(int offset) {
  return TODAY.addDays(offset).toString(Qt::ISODate).toStdString();
}

// The controller as the review window sees it, over a real state in a folder of its own.
class BenchHost : public ReviewHost {
  struct Link : AppLink {
    const BenchHost* host;
    explicit Link(const BenchHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return host->th.get(); }
    QWidget* window() const override { return host->main_win.get(); }
  };
  Link link_{this};

 public:
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> hand_clock =
      std::make_shared<ManualClock>(QDateTime(TODAY, QTime(10, 0)), 1000.0);
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th = std::make_unique<Theme>("clair");
  std::unique_ptr<QWidget> main_win = std::make_unique<QWidget>();

  BenchHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = hand_clock;
    st = std::make_unique<AppState>(o);
    st->config["animations"] = false;
    FicheList cards;
    for (int i = 0; i < CARDS; ++i) cards.push_back(korvane_bench::learned_card(i, TODAY));
    st->data[MODULE] = make_fiche_list(std::move(cards));
    services.session_summary = [](ReviewHost&, QWidget*, const SessionStats&) {};
  }

  AppState& state() const override { return *st; }
  const Theme& theme() const override { return *th; }
  const Clock& clock() const override { return *hand_clock; }
  const AppLink* link() const override { return &link_; }
  QWidget* main_window() const override { return main_win.get(); }
  bool edit_fiche(const FicheRef&, QWidget*, const std::optional<std::string>&) override { return false; }
  void pack_readonly(QWidget*, const QString&) override {}
  void refresh_counts_live() override {}
  void show_home() override {}
  void refresh_pet() override {}
};

// One host and one window for the whole run: the session over the module's due cards.
struct Fixture {
  BenchHost host;
  std::unique_ptr<SrsWindow> win;

  Fixture() {
    const FicheListRef list = host.st->data.get(MODULE);
    FicheList due;
    for (const FicheRef& f : *list)
      if (f->at("due_date") == day(0)) due.push_back(f);
    win = std::make_unique<SrsWindow>(host, MODULE, due);
    win->resize(960, 860);
    win->show();
    settle();
  }
  // Two rounds: what the first one posts (the layouts and the repaint of widgets it showed) belongs
  // to the step measured, and nothing of a step is left to land in the next one, as on screen,
  // where the student reads a card for seconds before turning it.
  static void settle() {
    for (int round = 0; round < 2; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  // The answer back to its question, the card as it was: the next reveal is a first one again.
  void hide_answer() {
    win->update_card();
    settle();
  }
};

// Made at the first benchmark, gone before the application.
std::unique_ptr<Fixture> the_fixture;
Fixture& fixture() {
  if (!the_fixture) the_fixture = std::make_unique<Fixture>();
  return *the_fixture;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The interface thread's own processor time: on a machine shared with builds it varies far less
// than the wall time the step is timed by.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// The processor time of the steps timed, per step, beside Google Benchmark's CPU column (which
// also counts what happens between the steps).
void report_step_cpu(benchmark::State& state, double total_ms) {
  state.counters["step_cpu_ms"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
}

// The settings made effective again, as every reveal (once for the minutes, once per preview) and
// every grade (the grade, its minutes) did before the session kept them.
void convert_settings(Fixture& f, int times) {
  for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(srs::settings(f.host.st->config));
}

void reveal(benchmark::State& state, bool reference) {
  Fixture& f = fixture();
  double cpu_ms = 0;
  for (auto _ : state) {
    f.hide_answer();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    if (reference) {
      // The count over the whole module that every reveal made before the load was kept.
      f.win->session.cards_changed();
      convert_settings(f, 5);
    }
    f.win->show_answer();
    Fixture::settle();
    state.SetIterationTime(seconds_since(start));
    cpu_ms += thread_cpu_ms() - cpu_start;
  }
  report_step_cpu(state, cpu_ms);
  f.hide_answer();
  f.host.st->drop_pending_save();
}

void grade(benchmark::State& state, bool reference) {
  Fixture& f = fixture();
  double cpu_ms = 0;
  for (auto _ : state) {
    f.win->show_answer();
    Fixture::settle();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    // The grade always used the load counted at the reveal: only the settings were made again.
    if (reference) convert_settings(f, 2);
    f.win->rate(srs::Grade::good);
    Fixture::settle();
    state.SetIterationTime(seconds_since(start));
    cpu_ms += thread_cpu_ms() - cpu_start;
    if (!f.win->current_fiche()) state.SkipWithError("la séance est finie");
  }
  report_step_cpu(state, cpu_ms);
  f.host.st->drop_pending_save();
}

void BM_Reveal(benchmark::State& state) {
  reveal(state, false);
}
void BM_RevealRecountingEachTime(benchmark::State& state) {
  reveal(state, true);
}
void BM_GradeToNextCard(benchmark::State& state) {
  grade(state, false);
}
void BM_GradeToNextCardConvertingSettingsEachTime(benchmark::State& state) {
  grade(state, true);
}

BENCHMARK(BM_Reveal)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevealRecountingEachTime)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradeToNextCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_GradeToNextCardConvertingSettingsEachTime)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korvane::the_fixture.reset();
  return 0;
}

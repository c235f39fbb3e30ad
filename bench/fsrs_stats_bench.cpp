// The FSRS statistics over 50,000 cards of 20 reviews each: the three figures of the window,
// the optimiser's training data with its arrays, and the whole window built on that collection.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

#include "core/clock/clock.h"
#include "core/srs/fsrs_optimizer.h"
#include "core/srs/srs_stats.h"
#include "core/state/state.h"
#include "ui/fsrs_stats/stats_window.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

const QDate TODAY(2025, 3, 4);
constexpr int CARDS = 50'000;
constexpr int REVIEWS = 20;

std::string day(int offset) {
  return TODAY.addDays(offset).toString(Qt::ISODate).toStdString();
}

// Derives a card from its index alone, so the collection is the same on each run. Log entries hold
// a date, a grade from 1 to 4 and the days since the previous review, with -1 for the first. Card
// 0 starts at day -400 with grade 1; its second review has a gap of 1 + 3 = 4, so it falls on day
// -396 with grade 2.
FicheRef sample_card(int i) {
  Json log = Json::array({Json::array({day(-400 + i % 30), 1 + i % 4, -1})});
  int offset = -400 + i % 30;
  for (int k = 1; k < REVIEWS; ++k) {
    // As k runs from 1 to 19, k * 7 + i meets each remainder of 19 once, so every card has exactly
    // one same-day review; the other gaps are 1 to 25 days.
    const int gap = (k * 7 + i) % 19 == 0 ? 0 : 1 + (k * 3 + i) % 25;
    offset += gap;
    log.push_back(Json::array({day(std::min(offset, 0)), (k + i) % 6 == 0 ? 1 : 2 + (k * i) % 3, gap}));
  }
  // Due days run from 5 days before TODAY to 54 after: card 1 gets -5 + 37 = 32. The "last" date
  // is set on its own and is not taken from the log.
  return make_fiche(
      {{"question", "Carte " + std::to_string(i)},
       {"interval", 12},
       {"repetition", 6},
       {"due_date", day(-5 + (i * 37) % 60)},
       {"fsrs", {{"s", 11.4 + i % 9}, {"d", 5.8}, {"last", day(-12 - i % 5)}, {"reps", REVIEWS}}},
       {"revlog", log}});
}

struct Collection {
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(TODAY, QTime(10, 0)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th = std::make_unique<Theme>("clair");
  std::unique_ptr<QWidget> main_win = std::make_unique<QWidget>();
  struct Link : AppLink {
    const Collection* c;
    explicit Link(const Collection* c_in) : c(c_in) {}
    const Json* config() const override { return &c->st->config; }
    const Theme* theme() const override { return c->th.get(); }
    QWidget* window() const override { return c->main_win.get(); }
  } link{this};

  Collection() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = clock;
    st = std::make_unique<AppState>(o);
    // Fifty modules of 1,000 cards. CARDS has to stay a multiple of 50, or the integer division
    // drops the remainder.
    for (int m = 0; m < 50; ++m) {
      FicheList cards;
      for (int i = m * (CARDS / 50); i < (m + 1) * (CARDS / 50); ++i) cards.push_back(sample_card(i));
      st->data.set("Module " + std::to_string(m), make_fiche_list(std::move(cards)));
    }
  }
};

// Built at the first call rather than at start-up, because its QWidget needs the QApplication made
// in main. The benchmarks share this one collection, so none of them may change it.
Collection& collection() {
  static Collection c;
  return c;
}

void BM_StatsFigures(benchmark::State& state) {
  const ModuleCollection& data = collection().st->data;
  for (auto _ : state) {
    benchmark::DoNotOptimize(srs_stats::forecast(data, 30, TODAY));
    benchmark::DoNotOptimize(srs_stats::true_retention(data, TODAY));
    benchmark::DoNotOptimize(srs_stats::memory_summary(data, TODAY));
  }
}
BENCHMARK(BM_StatsFigures)->Unit(benchmark::kMillisecond);

void BM_OptimizerDataAndArrays(benchmark::State& state) {
  const ModuleCollection& data = collection().st->data;
  for (auto _ : state) {
    const srs_stats::TrainingData t = srs_stats::optimizer_data(data);
    benchmark::DoNotOptimize(fsrs_optimizer::_arrays(t.seqs));
  }
}
BENCHMARK(BM_OptimizerDataAndArrays)->Unit(benchmark::kMillisecond);

void BM_StatsWindow(benchmark::State& state) {
  Collection& c = collection();
  FsrsStatsApp app{*c.st, *c.th, c.link};
  // Times construction only: nothing here shows the dialog or runs the event loop.
  for (auto _ : state) benchmark::DoNotOptimize(build_stats_dialog(app));
}
BENCHMARK(BM_StatsWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  // Offscreen is only the default, so a platform set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

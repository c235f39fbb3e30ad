// The streak and badge rules run on every grade and every home refresh; readiness runs for every
// exam the home page and the exams window show.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/clock/clock.h"
#include "core/play/badges.h"
#include "core/state/state.h"
#include "core/storage/days.h"

namespace korvane {
namespace {

const QDate TODAY(2026, 1, 15);

struct Student {
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(TODAY, QTime(10, 0)));
  std::unique_ptr<AppState> st;

  Student() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = clock;
    st = std::make_unique<AppState>(o);
    // Three years of history: a day off now and then, a few freezes, a streak running today.
    Json freezes = Json::array();
    for (int i = 1100; i >= 0; --i) {
      const std::string day = days::iso(TODAY.addDays(-i));
      if (i % 97 == 13)
        freezes.push_back(day);
      else if (i % 41 != 7)
        st->history().days()[day] = 20 + i % 60;
    }
    st->config["gel_days"] = freezes;
    badges::update_gels(*st);
    badges::sync(*st);
    // Cards of one exam's modules: FSRS cards, SM-2 cards and a few left out of review.
    for (int m = 0; m < 50; ++m) {
      FicheList cards;
      for (int i = 0; i < 1000; ++i) {
        Json c = {{"question", "q"}, {"repetition", i % 4}, {"due_date", days::iso(TODAY.addDays(i % 30))}};
        if (i % 3 != 0)
          c["fsrs"] = {{"s", 3.0 + i % 40}, {"d", 5.1}, {"last", days::iso(TODAY.addDays(-(i % 20)))}};
        if (i % 50 == 0) c["hors_srs"] = true;
        cards.push_back(make_fiche(std::move(c)));
      }
      st->data.set("Module " + std::to_string(m / 5) + (m % 5 ? " > Sous " + std::to_string(m) : ""),
                   make_fiche_list(std::move(cards)));
    }
  }
};

Student& student() {
  static Student s;
  return s;
}

void BM_Sync(benchmark::State& state) {
  AppState& st = *student().st;
  for (auto _ : state) benchmark::DoNotOptimize(badges::sync(st));
}
BENCHMARK(BM_Sync)->Unit(benchmark::kMicrosecond);

void BM_UpdateGels(benchmark::State& state) {
  AppState& st = *student().st;
  for (auto _ : state) benchmark::DoNotOptimize(badges::update_gels(st));
}
BENCHMARK(BM_UpdateGels)->Unit(benchmark::kMicrosecond);

void BM_Readiness50k(benchmark::State& state) {
  AppState& st = *student().st;
  Json exam = {{"nom", "Partiel"}, {"date", days::iso(TODAY.addDays(12))}, {"modules", Json::array()}};
  for (int m = 0; m < 10; ++m) exam["modules"].push_back("Module " + std::to_string(m));
  const badges::Readiness r = badges::readiness(st, exam);
  if (r.fiches != 49000) state.SkipWithError("the exam does not count the whole collection");
  for (auto _ : state) benchmark::DoNotOptimize(badges::readiness(st, exam));
}
BENCHMARK(BM_Readiness50k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

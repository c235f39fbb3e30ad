// The scheduler's costs: one grade with the four previews of its buttons (a review session), and
// the replay of a whole collection's review logs (statistics and the optimiser).

#include <benchmark/benchmark.h>

#include <QDate>

#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

const QDate TODAY(2024, 3, 1);

// A card as the collection holds it: content, flags and a reviewed FSRS history.
Fiche sample_card(int i) {
  Json log = Json::array();
  QDate day = TODAY.addDays(-200);
  log.push_back(Json::array({day.toString(Qt::ISODate).toStdString(), 3, -1}));
  for (int k = 1; k < 10; ++k) {
    const int gap = (k * 7 + i) % 23;
    day = day.addDays(gap);
    log.push_back(Json::array({day.toString(Qt::ISODate).toStdString(), 1 + (k + i) % 4, gap}));
  }
  std::string question = "Quel nerf innerve le muscle deltoïde ? (carte ";
  question += std::to_string(i);
  question += ")";
  std::string uid = "c";
  uid += std::to_string(i);
  return {{"type", "standard"},
          {"question", question},
          {"reponse", "Le nerf axillaire (C5-C6), branche terminale du faisceau postérieur."},
          {"image_path", ""},
          {"uid", uid},
          {"favori", false},
          {"hors_srs", false},
          {"tags", Json::array({"anatomie", "membre supérieur"})},
          {"interval", 12},
          {"repetition", 6},
          {"ease", 2.5},
          {"due_date", TODAY.toString(Qt::ISODate).toStdString()},
          {"fsrs",
           {{"s", 11.4},
            {"d", 5.8},
            {"last", TODAY.addDays(-12).toString(Qt::ISODate).toStdString()},
            {"reps", 9}}},
          {"revlog", log}};
}

DueLoad module_load() {
  DueLoad load;
  for (int d = 1; d <= 400; ++d) load[TODAY.addDays(d).toString(Qt::ISODate).toStdString()] = (d * 37) % 11;
  return load;
}

const Json CONFIG = {{"srs_algo", "fsrs"}, {"fsrs_retention", 0.9}, {"srs_fuzz", true}, {"theme", "clair"}};

// What the session window does for one card: preview the four buttons, then grade, all against
// the module's load and with the raw configuration (made effective at each call).
void BM_GradeWithFourPreviews(benchmark::State& state) {
  const Fiche card = sample_card(1);
  const DueLoad load = module_load();
  for (auto _ : state) {
    Fiche f = card;
    int64_t days = 0;
    for (const GradeInfo& g : GRADES) days += preview_days(f, g.name, CONFIG, TODAY, &load);
    benchmark::DoNotOptimize(days);
    benchmark::DoNotOptimize(apply(f, "good", CONFIG, TODAY, &load));
  }
}
BENCHMARK(BM_GradeWithFourPreviews)->Unit(benchmark::kMicrosecond);

void BM_PreviewDays(benchmark::State& state) {
  const Fiche card = sample_card(2);
  const DueLoad load = module_load();
  for (auto _ : state) benchmark::DoNotOptimize(preview_days(card, "good", CONFIG, TODAY, &load));
}
BENCHMARK(BM_PreviewDays)->Unit(benchmark::kMicrosecond);

// Forecasts run the engine over whole collections with settings made effective once.
void BM_PreviewDaysEffectiveSettings(benchmark::State& state) {
  const Fiche card = sample_card(2);
  const SchedulerSettings cfg = settings(CONFIG);
  for (auto _ : state) benchmark::DoNotOptimize(preview_days(card, "good", cfg, TODAY));
}
BENCHMARK(BM_PreviewDaysEffectiveSettings)->Unit(benchmark::kMicrosecond);

void BM_Apply(benchmark::State& state) {
  const Fiche card = sample_card(3);
  const DueLoad load = module_load();
  for (auto _ : state) {
    Fiche f = card;
    benchmark::DoNotOptimize(apply(f, "hard", CONFIG, TODAY, &load));
  }
}
BENCHMARK(BM_Apply)->Unit(benchmark::kMicrosecond);

// Copying the card is part of BM_Apply and BM_GradeWithFourPreviews; this shows its share.
void BM_CopyCard(benchmark::State& state) {
  const Fiche card = sample_card(3);
  for (auto _ : state) {
    Fiche f = card;
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_CopyCard)->Unit(benchmark::kMicrosecond);

// A long interval: load balancing walks every day of a range of thousands of days.
void BM_PreviewLongInterval(benchmark::State& state) {
  Fiche card = sample_card(4);
  card["fsrs"] = {{"s", 30000.0}, {"d", 2.0}, {"last", "2020-01-01"}, {"reps", 20}};
  const DueLoad load = module_load();
  for (auto _ : state) benchmark::DoNotOptimize(preview_days(card, "good", CONFIG, TODAY, &load));
}
BENCHMARK(BM_PreviewLongInterval)->Unit(benchmark::kMicrosecond);

void BM_Replay50000Cards(benchmark::State& state) {
  std::vector<Fiche> cards;
  cards.reserve(50000);
  for (int i = 0; i < 50000; ++i) cards.push_back(sample_card(i));
  for (auto _ : state) {
    size_t replayed = 0;
    for (const Fiche& c : cards) replayed += replay(c, DEFAULT_WEIGHTS).has_value();
    benchmark::DoNotOptimize(replayed);
  }
}
BENCHMARK(BM_Replay50000Cards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::srs

// Building the collection needs no Qt application; QDate works without one.
BENCHMARK_MAIN();

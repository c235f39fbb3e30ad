// The key-based AI job's per-part save (record with a long course, under the job's lock) and the
// preview of proposed cards filled with a hundred cards.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <memory>

#include "core/ai/job.h"
#include "core/state/state.h"
#include "qt_main.h"
#include "ui/ai/ai_host.h"
#include "ui/ai/preview.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

// Builds the record of a job stopped partway: 34 parts of 30,000 characters, of which parts 0 to
// 19 are done and 14 remain. `length` is only recorded and does not change the number of parts;
// `cards` sets how many proposed cards the record carries, and so most of its size.
Json plan_of(size_t length, int cards) {
  Json p = {{"v", 1}, {"kind", "qr"}, {"count", 100}, {"length", length}, {"total", 100}};
  Json jobs = Json::array();
  for (int k = 0; k < 34; ++k)
    jobs.push_back({{"a", k * 30000}, {"b", (k + 1) * 30000}, {"want", 3}, {"got", 3}, {"done", k < 20}});
  p["jobs"] = jobs;
  Json list = Json::array();
  for (int i = 0; i < cards; ++i)
    list.push_back(
        {{"type", "qr"},
         {"question", "Quel est le rôle du nœud sinusal dans la question " + std::to_string(i) + " ?"},
         {"reponse",
          "Il impose le rythme cardiaque (automatisme), environ 60 à 100 battements par minute."}});
  p["cards"] = list;
  p["providers"] = {{"gemini", 30}, {"groq", 4}};
  p["last"] = "gemini";
  p["delivered"] = 0;
  p["skipped"] = 0;
  return p;
}

void BM_JobPartSave(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string course(1000000, 'c');
  // Built once outside the loop, so a pass times the save alone. The temporary folder is declared
  // before the job and so outlives it.
  KeyJob job(course, {}, 100, "qr", "Cardio", "cours.pdf", Json::object(),
             dir.filePath("ia_travail_en_cours.json").toStdString());
  const Json plan = plan_of(course.size(), 100);
  for (auto _ : state) job.save_from_worker(plan);
}
BENCHMARK(BM_JobPartSave)->Unit(benchmark::kMillisecond);

// The least a preview needs from its host: a window and a theme, with the other actions doing
// nothing.
class BenchHost : public AiHost {
 public:
  QWidget* main_window() const override { return const_cast<QWidget*>(&window); }
  // There is no state to return a reference to, so a preview that asked for it would end the run
  // with an exception instead of being timed.
  AppState& state() const override { throw Error("no state"); }
  const Theme& theme() const override { return theme_; }
  void pack_readonly(QWidget*, const QString&) override {}
  void refresh_current() override {}
  void sfx(const QString&) override {}
  QWidget window;

 private:
  Theme theme_{"clair"};
};

void BM_PreviewHundredCards(benchmark::State& state) {
  BenchHost host;
  const Json plan = plan_of(1000, 100);
  std::vector<Json> items(plan["cards"].begin(), plan["cards"].end());
  // Indexes 0, 3, up to 99 turn into multiple-choice cards, giving 34 of them beside 66 plain
  // questions, so both kinds are laid out.
  for (int i = 0; i < 100; i += 3)
    items[size_t(i)] = {{"type", "qcm"},
                        {"question", "Lequel ?"},
                        {"choices", {"A", "B", "C", "D", "E"}},
                        {"correct", {0, 2}},
                        {"reponse", "Parce que."}};
  for (auto _ : state) {
    PreviewWindow w = build_preview(host, items, "Cardio > Rythme");
    benchmark::DoNotOptimize(w.table);
    // Deleted in each pass so that dialogs don't pile up; the time reported therefore covers
    // tearing the window down as well as building it.
    delete w.dialog;
  }
}
BENCHMARK(BM_PreviewHundredCards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

// Rebuilding the dashboard's sidebar tree whole, as the page does after every change.
//
//   bench_module_tree_widget [--benchmark_...]
//
// 1,000 modules (250 main modules, each with a chain of sub-modules three levels deep), 50 folders
// (nested in pairs, half of them in the MODULES section), 100 course folders, a badge on most rows,
// about half the rows unfolded; once without and once with a search. set_modules must stay under
// 30 ms; the counters give the mean and the worst call, and the layout and painting that follow.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <string>
#include <vector>

#include "core/state/folder_keys.h"
#include "goals.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/theme.h"

namespace {

using korvane::Json;

std::string numbered(const char* stem, int n) {
  std::string out = stem;
  out += std::to_string(n);
  return out;
}

struct Input {
  std::vector<std::string> names;
  korvane::DueCounts due;
  std::vector<std::string> expanded;
  Json folders = Json::array();
  Json module_folders = Json::object();
};

const Input& input() {
  static const Input in = [] {
    Input in;
    for (int i = 0; i < 250; ++i) {
      std::string name = numbered("Module ", i);
      for (int d = 0; d < 4; ++d) {
        if (d > 0) name += numbered(" > Partie ", d);
        in.names.push_back(name);
        in.due[name] = (i + d) % 5;
        if (i % 2 == 0 && d < 3) in.expanded.push_back(name);
      }
      if (i < 100) {
        const std::string module = numbered("Module ", i);
        in.module_folders[module] = Json::array(
            {{{"name", numbered("Cours ", i)}, {"modules", Json::array({module + " > Partie 1"})}}});
        in.expanded.push_back(korvane::mfolder_key(module, numbered("Cours ", i)));
      }
    }
    for (int f = 0; f < 50; ++f) {
      Json modules = Json::array();
      for (int k = 0; k < 4; ++k) modules.push_back(numbered("Module ", f * 4 + k));
      Json rec = {{"name", numbered("Dossier ", f)}, {"modules", modules}};
      if (f % 2 == 1) rec["parent"] = numbered("Dossier ", f - 1);
      if (f >= 25) rec["section"] = "modules";
      in.folders.push_back(rec);
      if (f % 2 == 0) in.expanded.push_back(korvane::folder_key(numbered("Dossier ", f)));
    }
    return in;
  }();
  return in;
}

void rebuild(benchmark::State& state, const QString& query) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  korvane::Theme theme("clair");
  korvane::ModuleTree tree(theme);
  tree.resize(300, 900);
  tree.show();
  const Input& in = input();
  double total = 0, worst = 0, shown = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    tree.set_modules(in.names, in.due, in.expanded, std::string("Module 3"), query, in.folders, 4,
                     in.module_folders);
    const auto t1 = clock::now();
    QApplication::processEvents();
    const auto t2 = clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    total += ms(t1 - t0);
    worst = std::max(worst, ms(t1 - t0));
    shown += ms(t2 - t1);
  }
  const double n = double(state.iterations());
  bench::goal_at_most(state, "set_modules_ms", total / n, 30,
                      query.isEmpty() ? "sans recherche" : "avec recherche");
  state.counters["worst_ms"] = worst;
  state.counters["layout_paint_ms"] = shown / n;
  int rows = 0;  // those that stand for a module, a folder or a course folder
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    rows += (*it)->data(0, korvane::ROLE_KEY).isValid() ? 1 : 0;
  state.counters["rows"] = double(rows);
}

void BM_SetModules(benchmark::State& state) {
  rebuild(state, {});
}
void BM_SetModulesSearch(benchmark::State& state) {
  rebuild(state, QStringLiteral("partie 2"));
}

}  // namespace

BENCHMARK(BM_SetModules)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SetModulesSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::install_font_fallbacks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

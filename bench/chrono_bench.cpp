// The floating stopwatch ticks four times a second while it is shown: a tick that changes only the
// digits (no refit of the clock's size) must stay under 0.1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/kit/theme.h"
#include "ui/tools/chrono_widget.h"
#include "ui/tools/tools_host.h"

namespace korvane {
namespace {

class Host : public ToolWindowsHost {
 public:
  explicit Host(AppState& st) : st_(st) {}
  QWidget* main_window() const override { return nullptr; }
  const Theme& theme() const override { return th_; }
  AppState& state() const override { return st_; }
  void show_home() override {}
  void open_tour() override {}
  void toggle_fullscreen() override {}
  void register_fullscreen_button(QPushButton*) override {}
  QWidget* open_chrono() override { return nullptr; }
  void sfx(std::string_view) override {}

 private:
  AppState& st_;
  Theme th_{"clair"};
};

void BM_VisibleChronoTick(benchmark::State& bench) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  ChronoWidget chrono(std::make_shared<Host>(st));
  chrono.show();
  chrono.sw_toggle();  // the stopwatch runs: each tick writes new digits
  QApplication::processEvents();
  const int refits = chrono.refits;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : bench) chrono.tick();
  if (chrono.refits != refits) bench.SkipWithError("a tick refitted the clock");
  bench::goal_at_most(bench, "mean_ms", timed.ms(bench), 0.1, "tic du chronomètre");
}
BENCHMARK(BM_VisibleChronoTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

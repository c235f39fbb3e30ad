// The home page over a large collection: 1,000 modules holding 50,000 cards.
//
//   bench_home [--benchmark_...]
//
// Refresh: one whole refresh of the page (must stay under 50 ms). Menu: building the module menu
// with its card counts and due suffixes (under 100 ms). Flame: the share of one core that the
// beating flame costs while the page stands idle (under 2 %), and once the page is hidden (none).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantAnimation>
#include <ctime>
#include <memory>
#include <string>

#include "core/clock/clock.h"
#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/home/home.h"
#include "ui/kit/applink.h"
#include "ui/kit/modal.h"
#include "ui/kit/theme.h"

namespace {

using namespace korvane;

class BenchHost : public HomeHost {
  struct Link : AppLink {
    const BenchHost* host;
    explicit Link(const BenchHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return &host->th; }
    QWidget* window() const override { return nullptr; }
  };
  Link link_{this};

 public:
  QTemporaryDir dir;
  std::unique_ptr<AppState> st;
  Theme th{"clair"};

  BenchHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    st = std::make_unique<AppState>(o);
    const char* days[] = {"2026-01-10", "2026-01-15", "2026-01-16", "2026-01-19", "2026-02-20"};
    for (int m = 0; m < 1000; ++m) {
      const std::string name =
          m % 4 == 0 ? "Module " + std::to_string(m)
                     : "Module " + std::to_string(m - m % 4) + " > Chapitre " + std::to_string(m);
      FicheListRef list = make_fiche_list();
      for (int i = 0; i < 50; ++i)
        list->push_back(make_fiche({{"type", "standard"},
                                    {"question", "Question " + std::to_string(i)},
                                    {"reponse", "Réponse"},
                                    {"due_date", days[(m + i) % 5]}}));
      st->data.set(name, list);
    }
    st->config["last_module"] = "Module 0";
  }
  AppState& state() const override { return *st; }
  const Theme& theme() const override { return th; }
  const AppLink* link() const override { return &link_; }
  QWidget* main_window() const override { return nullptr; }
  void show_dashboard() override {}
  void dashboard_add_module() override {}
  void dashboard_open_qcm() override {}
  void dashboard_open_keyword_review() override {}
  void sync_dashboard_music() override {}
  bool music_available() const override { return true; }
  bool music_on() const override { return true; }
  void music_toggle() override {}
  void open_regularity() override {}
  void open_ai() override {}
  void open_pet(QWidget*) override {}
  void tools_menu(QWidget*) override {}
  void profile_dialog(std::function<void()>) override {}
  void ahead_dialog(const std::string&) override {}
  void big_form_dialog(std::function<void()>) override {}
};

BenchHost& host() {
  static BenchHost h;
  return h;
}

void BM_Refresh(benchmark::State& state) {
  HomePage page(host(), {});
  page.resize(1280, 900);
  double total_ms = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    page.refresh();
    QApplication::processEvents();  // the removed rows' deletion, as the event loop runs it
    total_ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
  bench::goal_at_most(state, "mean_ms", total_ms / static_cast<double>(state.iterations()), 50,
                      "rafraîchissement");
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_ModuleMenu(benchmark::State& state) {
  HomePage page(host(), {});
  // The menu the module button opens, made whole and closed at once.
  const MenuRunner previous = set_menu_runner([](QMenu& menu, const QPoint&) -> QAction* {
    benchmark::DoNotOptimize(&menu);
    return nullptr;
  });
  double total_ms = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    page.resume().mod_btn->click();
    total_ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
  set_menu_runner(previous);
  bench::goal_at_most(state, "mean_ms", total_ms / static_cast<double>(state.iterations()), 100, "menu");
}
BENCHMARK(BM_ModuleMenu)->Unit(benchmark::kMillisecond);

// Share of one core spent while the event loop runs for a second with the page as it is; the loop
// sleeps whenever nothing is due.
double idle_share() {
  QEventLoop loop;
  QElapsedTimer wall;
  const std::clock_t cpu0 = std::clock();
  wall.start();
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  return 100.0 * cpu / (static_cast<double>(wall.elapsed()) / 1000.0);
}

void BM_FlameIdle(benchmark::State& state) {
  host().st->config["animations"] = true;
  HomePage page(host(), {});
  page.resize(1280, 900);
  page.show();
  // The page settles: what its showing posted (the greeting's fit, the rows in view), then a moment
  // of nothing. The rows past the view are made only as the list is scrolled, so the page is idle
  // with most of a long list unmade.
  QApplication::processEvents();
  {
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
  }
  const bool shown = state.range(0) == 1;
  if (!shown) page.hide();
  page.streak().show(1, 0, QString());  // a streak that runs
  double share = 0;
  for (auto _ : state) share = idle_share();
  const bool beating = page.streak().flame_beat();
  state.counters["rows_made"] = static_cast<double>(page.today().rows_made());
  if (shown) {
    bench::goal_at_most(state, "core_pct", share, 2.0, "flamme, page affichée");
  } else {
    // Hidden, the flame stops: what is left is the event loop's own idling.
    bench::goal_at_most(state, "beating", beating ? 1 : 0, 0, "flamme, page cachée");
    state.counters["core_pct"] = share;
  }
  host().st->config["animations"] = false;
}
BENCHMARK(BM_FlameIdle)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

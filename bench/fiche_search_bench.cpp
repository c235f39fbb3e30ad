// Typing a word into the dashboard's card search, over 50,000 and 200,000 cards.
//
//   bench_fiche_search [--benchmark_...]
//
// The real dashboard page, shown offscreen, over a collection of realistic cards: "Anatomie >
// Cœur" holds 40 % of them, twenty other modules under "Anatomie" the rest, so that the folder
// "Anatomie" shows them all. Each run types "ventricule" into the search field, one key event at a
// time, the event loop running one turn between keys, as keys come quicker than a search over a
// whole folder ends. The first run meets every card for the first time. Figures:
//   key_max_ms   the longest the interface thread was held by one key and the turn of the event
//                loop after it (the parts of the search it ran among them), goal 50 ms
//   result_ms    from the last key until the table shows that search's rows, goal 300 ms
//   rows, view_cards  the rows found and the cards of the view
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "bench_cards.h"
#include "dashboard_host.h"
#include "goals.h"
#include "ui/dashboard/fiche_table.h"

namespace {

using namespace korvane;

const QString WORD = QStringLiteral("ventricule");

struct Page {
  DashboardBenchHost host;
  std::unique_ptr<Dashboard> page;
  explicit Page(int cards) {
    korvane_bench::Generator g;
    FicheList heart, rest;
    for (int i = 0; i < cards; ++i) (i % 5 < 2 ? heart : rest).push_back(make_fiche(g.card(i)));
    host.st->data.set("Anatomie > Cœur", make_fiche_list(std::move(heart)));
    constexpr size_t OTHERS = 20;
    for (size_t m = 0; m < OTHERS; ++m) {
      FicheList part;
      for (size_t i = m; i < rest.size(); i += OTHERS) part.push_back(rest[i]);
      host.st->data.set("Anatomie > Chapitre " + std::to_string(m), make_fiche_list(std::move(part)));
    }
    page = host.make_page();
    page->show();
    QApplication::processEvents();
  }
};

// Made at their first benchmark, gone before the application.
std::map<int, std::unique_ptr<Page>> pages;
Page& page_of(int cards) {
  std::unique_ptr<Page>& p = pages[cards];
  if (!p) p = std::make_unique<Page>(cards);
  return *p;
}

void type_key(QWidget* field, QChar c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QApplication::sendEvent(field, &release);
}

void BM_TypeAWord(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const bool folder = state.range(1) == 1;
  Page& p = page_of(cards);
  p.page->on_module_select(folder ? "Anatomie" : "Anatomie > Cœur", true);
  QLineEdit* field = p.page->block().fiche_search;
  field->setFocus();
  double key_max = 0, result_total = 0;
  size_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field->clear();
    QApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer last_key;
    for (QChar c : WORD) {
      QElapsedTimer t;
      t.start();
      last_key.start();
      type_key(field, c);
      QApplication::processEvents();
      key_max = std::max(key_max, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    // A search left for later lands on the event loop: it runs until the table shows it.
    for (int turn = 0; turn < 100000 && p.page->block().searching(); ++turn)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result_total += static_cast<double>(last_key.nsecsElapsed()) / 1e6;
    shown = static_cast<size_t>(p.page->block().table->model->rowCount());
  }
  const std::string run = std::to_string(cards) + (folder ? " cartes, dossier" : " cartes, module");
  bench::goal_at_most(state, "key_max_ms", key_max, 50, run);
  bench::goal_at_most(state, "result_ms", result_total / static_cast<double>(state.iterations()), 300, run);
  state.counters["rows"] = static_cast<double>(shown);
  state.counters["view_cards"] =
      static_cast<double>(visible_pairs(*p.host.st, p.host.st->current_module).size());
  field->clear();
  QApplication::processEvents();
}
BENCHMARK(BM_TypeAWord)
    ->ArgsProduct({{50000, 200000}, {0, 1}})
    ->ArgNames({"cards", "folder"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  pages.clear();
  return 0;
}

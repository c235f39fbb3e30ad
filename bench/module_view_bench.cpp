// The module preview and the crop frame, at the sizes a student reaches.
//
//   bench_module_view [--benchmark_...]
//
// Search: one query over a 20,000-card module (must stay under 30 ms), the first one included,
// which reads every card's searchable text (goal_ms beside it). Document: building the
// HTML of one 400-card page and laying it out in the view (under 250 ms). Crop: one repaint of the
// canvas while dragging over a 6000 × 4000 picture (under 5 ms; the scaled pixmap is reused).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTextBrowser>
#include <memory>
#include <string>
#include <vector>

#include "goals.h"
#include "ui/images/crop_canvas.h"
#include "ui/kit/theme.h"
#include "ui/preview/module_document.h"

namespace {

using korvane::Json;
using korvane::ModuleCard;

const std::vector<ModuleCard>& module_cards() {
  static const std::vector<ModuleCard> cards = [] {
    std::vector<ModuleCard> out;
    const char* kinds[] = {"standard", "cloze", "qcm", "image_occlusion"};
    for (int i = 0; i < 20000; ++i) {
      Json f = {
          {"type", kinds[i % 4]},
          {"question", "Question " + std::to_string(i) + " sur le {{ventricule}} gauche et la valve mitrale"},
          {"reponse", "Réponse détaillée numéro " + std::to_string(i) + " avec quelques mots de plus"},
          {"answer", "Planche " + std::to_string(i)},
          {"due_date", "2025-03-1" + std::to_string(i % 10)}};
      out.emplace_back("Cardiologie", korvane::make_fiche(std::move(f)));
    }
    return out;
  }();
  return cards;
}

void BM_Search(benchmark::State& state) {
  // As the window runs it: the texts are read once, then every query uses them while unchanged.
  const auto& cards = module_cards();
  korvane::HaystackCache cache;
  korvane::filter_cards(cards, QStringLiteral("valve"), &cache);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state)
    benchmark::DoNotOptimize(korvane::filter_cards(cards, QStringLiteral("valve 1234"), &cache));
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 30, "recherche");
}

// Reading every card's searchable text, which the window does once it stands (before the first
// query's delay has run out), so that no query pays for it.
// The cache is let go when the window closes, not when it searches: its freeing is left out.
void BM_FirstSearch(benchmark::State& state) {
  const auto& cards = module_cards();
  double total_ms = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto cache = std::make_unique<korvane::HaystackCache>();
    benchmark::DoNotOptimize(korvane::filter_cards(cards, QStringLiteral("valve 1234"), cache.get()));
    total_ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  bench::goal_at_most(state, "mean_ms", total_ms / static_cast<double>(state.iterations()), 30,
                      "première recherche");
}

void BM_DocumentPage(benchmark::State& state) {
  korvane::Theme theme("clair");
  korvane::DocumentContext ctx;
  ctx.module = "Cardiologie";
  ctx.palette = &theme.c();
  ctx.today = QDate(2025, 3, 12);
  const auto& cards = module_cards();
  const std::vector<ModuleCard> page(cards.begin(), cards.begin() + korvane::PAGE);
  korvane::PreviewBrowser view;
  view.resize(856, 700);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    view.setHtml(korvane::document_html(page, page.size(), ctx));
    benchmark::DoNotOptimize(view.document()->size());  // lays the whole document out
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 250, "document");
}

void BM_CropDragRepaint(benchmark::State& state) {
  QImage big(6000, 4000, QImage::Format_RGB888);
  big.fill(QColor(180, 140, 120));
  korvane::CropCanvas canvas(big, "#6366F1");
  canvas.resize(920, 640);
  QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&target);  // the first paint scales the picture once
  double x = 100;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    x = x > 4000 ? 100 : x + 37;
    canvas.rect_ = {x, 500, x + 1500, 2500};
    canvas.render(&target);
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 5, "recadrage");
  state.counters["pixmap_builds"] = canvas.pixmap_builds;
}

}  // namespace

BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropDragRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::install_font_fallbacks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

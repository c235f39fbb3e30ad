// One repaint of a home page's row of buttons holding colour emoji, as every frame of the animated
// background passing behind them repaints them: drawn by the plain style, then through the style
// that keeps each text as a picture between its changes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <memory>

#include "ui/kit/text_cache.h"
#include "ui/kit/theme.h"

namespace {

void repaint_row(benchmark::State& bs, QStyle* style) {
  QWidget row;
  auto* lay = new QHBoxLayout(&row);
  for (const char* text : {"➕  Nouvelle fiche", "🤖  Assistant IA", "🔎  Par mot-clé", "📅  Mes examens"}) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setStyle(style);
    lay->addWidget(b);
  }
  row.resize(1000, 40);
  QImage target(row.size(), QImage::Format_RGB32);
  target.fill(Qt::white);
  row.render(&target);  // the first paint lays the texts out (and makes the pictures)
  for (auto _ : bs) {
    row.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}

void BM_EmojiButtonsPlainStyle(benchmark::State& bs) {
  std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
  repaint_row(bs, style.get());
}
BENCHMARK(BM_EmojiButtonsPlainStyle)->Unit(benchmark::kMicrosecond);

void BM_EmojiButtonsTextCache(benchmark::State& bs) {
  korvane::TextCacheStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  repaint_row(bs, &style);
}
BENCHMARK(BM_EmojiButtonsTextCache)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::install_font_fallbacks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

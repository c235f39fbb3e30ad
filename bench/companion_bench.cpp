// One paint of the floating companion while she speaks, the figure and the bubble together, as her
// 20 frames a second repaint her.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "core/state/state.h"
#include "qt_main.h"
#include "ui/companion/companion.h"

namespace {

void BM_CompanionPaintWithBubble(benchmark::State& bs) {
  QTemporaryDir dir;
  korvane::AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const korvane::Notice&) {};
  korvane::AppState st(o);
  QWidget host;
  host.resize(1200, 800);
  korvane::chibi::Companion c(st, &host);
  c.say(QStringLiteral("Bonjour Docteur ! 3 fiches aujourd'hui : on y va ensemble ? 🌸"), 1e9);
  QImage target(c.size(), QImage::Format_ARGB32_Premultiplied);
  c.render(&target);  // the frames are scaled once, at the first paint
  for (auto _ : bs) {
    c.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_CompanionPaintWithBubble)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

// The page backgrounds on a 1920 × 1080 page with three cards over it: one animated frame of each
// kind (its step and the repaint of the free region), which at the kind's frame rate must stay
// under 3 % of one core (a neuron frame under 1.6 ms); the share is reported as a counter. The
// neuron and anatomy frames, whose pixels are laid by hand where the painter allows it, are also
// painted by the raster engine alone: through a painter whose opacity the engine rounds to opaque
// (256/256) but which our hand blending declines, so that only the engine's composition is left.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/backdrop_seams.h"
#include "goals.h"
#include "ui/backdrop/backdrop.h"

namespace korvane {
namespace {

// The 13 synthetic plates, written once for the whole program.
const QString& plates_dir() {
  static QTemporaryDir dir;
  static const bool written = [] {
    for (const std::string& stem : backdrop::PLATE_STEMS()) {
      QImage img(900, 1300, QImage::Format_ARGB32);
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.setPen(QPen(Qt::black, 6));
      for (int i = 0; i < 40; ++i)
        p.drawEllipse(QRectF(100 + i * 5, 100 + i * 9, 600 - i * 10, 1000 - i * 18));
      p.end();
      img.save(dir.filePath(QString::fromStdString(stem) + ".png"));
    }
    return true;
  }();
  (void)written;
  static const QString path = dir.path();
  return path;
}

struct Page {
  explicit Page(const std::string& kind) {
    page.resize(1920, 1080);
    BackdropEnv env;
    env.eco = [] { return false; };
    env.animations = [] { return true; };
    env.paused = [](QWidget*) { return false; };
    env.plates_dir = plates_dir().toStdString();
    back = new Backdrop(std::move(env), {false, std::nullopt, QColor("#3366CC"), QColor("#F4F4F4")}, kind,
                        &page);
    back->setGeometry(page.rect());
    for (QRect r : {QRect(80, 120, 700, 820), QRect(840, 120, 1000, 380), QRect(840, 560, 1000, 380)}) {
      auto* card = new QWidget(&page);
      card->setGeometry(r);
      cards.push_back(card);
    }
    back->covers = [this] { return cards; };
    page.show();
    // The benchmark steps by itself and never turns the event loop, so the timer never fires; it
    // stays running, as while the page is shown: a background whose timer stands still trusts
    // nothing it kept and paints the whole page anew.
  }
  QWidget page;
  Backdrop* back = nullptr;
  std::vector<QWidget*> cards;
};

// One tick as the timer runs it, then the paint Qt would do for the region it asked for. The
// painting runs on a pool thread: the process's CPU time is what counts.
// The engine-alone runs are yardsticks, held to no goal.
void frame(benchmark::State& state, const std::string& kind, bool engine_alone = false) {
  const bool goals = !engine_alone;
  const double frame_goal_ms = kind == "neurones" ? 1.6 : 0;
  Page p(kind);
  QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&](const QRegion& region) {
    // Qt paints nothing for a step that asked for nothing, where render would paint everything.
    if (region.isEmpty()) return;
    if (!engine_alone) {
      p.back->render(&target, QPoint(), region, QWidget::DrawWindowBackground);
      return;
    }
    QPainter painter(&target);
    painter.setOpacity(0.9999);
    p.back->render(&painter, QPoint(), region, QWidget::DrawWindowBackground);
  };
  for (int i = 0; i < 3; ++i) paint(QRegion(target.rect()));  // warm caches, as the first frames do
  const long drawn0 = p.back->pixels_drawn;
  const bench::MeanTime cpu(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    seam(*p.back)._step();
    paint(seam(*p.back)._asked);
    benchmark::DoNotOptimize(target.bits());
  }
  const double frame_ms = cpu.ms(state);
  // The pixels a frame drew anew rather than copied from its kept pictures, on average.
  state.counters["drawn_px"] =
      static_cast<double>(p.back->pixels_drawn - drawn0) / static_cast<double>(state.iterations());
  // The share of the page that the last frame asked to repaint.
  long long area = 0;
  for (const QRect& r : seam(*p.back)._asked) area += static_cast<long long>(r.width()) * r.height();
  state.counters["repainted_%"] = 100.0 * static_cast<double>(area) / (1920.0 * 1080.0);
  // Seconds per frame × frames per second × 100: the share of one core, in per cent.
  const double share = frame_ms / 1000.0 * seam(*p.back)._fps() * 100.0;
  if (!goals) {
    state.counters["frame_ms"] = frame_ms;
    state.counters["core_pct"] = share;
    return;
  }
  if (frame_goal_ms > 0) bench::goal_at_most(state, "frame_ms", frame_ms, frame_goal_ms, kind);
  bench::goal_at_most(state, "core_pct", share, 3.0, kind);
}

void BM_NeuronFrame(benchmark::State& state) {
  frame(state, "neurones");
}
void BM_AnatomyFrame(benchmark::State& state) {
  frame(state, "anatomie");
}
void BM_MinimalFrame(benchmark::State& state) {
  frame(state, "minimal");
}
void BM_NeuronFrameByTheEngineAlone(benchmark::State& state) {
  frame(state, "neurones", true);
}
void BM_AnatomyFrameByTheEngineAlone(benchmark::State& state) {
  frame(state, "anatomie", true);
}
BENCHMARK(BM_NeuronFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_NeuronFrameByTheEngineAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AnatomyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AnatomyFrameByTheEngineAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MinimalFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// The sky painting behind a 1920 × 1080 page with five cards.
//
//   bench_sky [--benchmark_...]
//
// Layers: rebuilding the two scenery layers after a resize (must stay under 40 ms). Frame: one
// ordinary frame painted through a real widget, whole and limited to the region of what moves
// (under 1 ms for the region), its CPU time counting the threads Qt blends large areas on. Cloud:
// one cloud sprite laid on the page. Shown sky: the page's own sky widget over a window with five
// cards: one ordinary frame (its step and the paint of what it asks to repaint, under 1 ms), and
// ten seconds of wall time at the timer's real rate, its process CPU in percent of one core (under
// 2 %).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <memory>
#include <string>

#include "art/sky/colours.h"
#include "art/sky/paint_frame.h"
#include "art/sky/paint_hills.h"
#include "core/error.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/kit/theme.h"
#include "ui/sky/cloud_sky.h"

namespace {

using namespace korvane;
using namespace korvane::sky;

constexpr int W = 1920, H = 1080;
const char* const THEMES[] = {"clair", "sombre", "medina_clair", "medina_nuit"};

SkyFrameInput page_frame() {
  SkyFrameInput in;
  in.w = W;
  in.h = H;
  in.t = 12.5;
  for (int i = 0; i < 7; ++i) in.clouds.push_back({0.13 * i + 0.05, 0.12 + 0.07 * i, 0.6 + 0.1 * i});
  for (int i = 0; i < 5; ++i)
    in.flock.push_back({.x = 0.4 - 0.035 * ((i + 1) / 2), .y = 0.2, .s = 5.5, .ph = 0.7 * i, .f = 8});
  in.walker_feet = QPointF(0.2 * W, hill_y(2, 0.2 * W, W, H) + 1);
  in.walker.step = 1.1;
  in.sitter_feet = QPointF(0.83 * W, hill_y(2, 0.83 * W, W, H) + 1);
  in.leaves = {{.x = 0.3, .y = 0.5, .rot = 30, .s = 7, .col = 0},
               {.x = 0.7, .y = 0.4, .rot = 80, .s = 8, .col = 1}};
  std::vector<Cover> cards;
  for (int i = 0; i < 5; ++i) cards.push_back({QRectF(260 + 290 * i, 220, 270, 560), true});
  in.covers = cards;
  return in;
}

// What a frame behind the page repaints: the moving things' rectangles, outside the cards.
QRegion moving_region(const SkyFrameInput& in) {
  QRegion r;
  for (const auto& c : in.clouds) {
    const double a = 110 * c.s + 2, b = 50 * c.s + 2;
    r += QRectF(c.x * W - a, c.y * H - b, 2 * a, 2 * b).toAlignedRect();
  }
  for (const Bird& b : in.flock) r += QRectF(b.x * W - 9, b.y * H - 9, 18, 18).toAlignedRect();
  for (const Leaf& lf : in.leaves) r += QRectF(lf.x * W - 12, lf.y * H - 12, 24, 24).toAlignedRect();
  r += QRectF(in.walker_feet - QPointF(30, 45), QSizeF(60, 52)).toAlignedRect();
  r += QRectF(in.sitter_feet - QPointF(25, 50), QSizeF(50, 56)).toAlignedRect();
  for (const Cover& c : *in.covers) r -= c.rect.toAlignedRect();
  return r;
}

class SkyWidget : public QWidget {
 public:
  SkyWidget(const char* theme) : sky(sky_colours(theme), false, 1.3), in(page_frame()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(W, H);
  }
  SkyPainter sky;
  SkyFrameInput in;

 protected:
  void paintEvent(QPaintEvent*) override {
    in.dpr = devicePixelRatioF();
    sky.paint(*this, in);
  }
};

void BM_SkyLayersAfterResize(benchmark::State& state) {
  const SkyColours c = sky_colours(THEMES[state.range(0)]);
  SkyLayers layers(c, false);
  int i = 0;
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    const auto& pair = layers.layers(W - (i++ % 2), H, 1.0);
    benchmark::DoNotOptimize(pair.bg.cacheKey());
  }
  state.SetLabel(THEMES[state.range(0)]);
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 40, THEMES[state.range(0)]);
}
BENCHMARK(BM_SkyLayersAfterResize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SkyFrame(benchmark::State& state) {
  SkyWidget w(THEMES[state.range(0)]);
  w.show();
  QApplication::processEvents();
  const bool region = state.range(1) != 0;
  const QRegion moving = moving_region(w.in);
  const bench::MeanTime timed(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    for (auto& c : w.in.clouds) c.x += 0.0002;
    if (region) {
      w.repaint(moving);
    } else {
      w.repaint();
    }
  }
  state.SetLabel(std::string(THEMES[state.range(0)]) + (region ? ", moving region" : ", whole sky"));
  if (region)
    bench::goal_at_most(state, "mean_ms", timed.ms(state), 1,
                        std::string(THEMES[state.range(0)]) + ", région");
  else
    state.counters["mean_ms"] = timed.ms(state);
}
BENCHMARK(BM_SkyFrame)->ArgsProduct({{0, 3}, {0, 1}})->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_CloudSprite(benchmark::State& state) {
  CloudSprites clouds(QColor(255, 255, 255, 235));
  QImage page(W, H, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter p(&page);
  const QPixmap& sprite = clouds.image(1.0, 1.0);
  double x = 100;
  for (auto _ : state) {
    p.drawPixmap(QPointF(x, 200.5), sprite);
    x = x > 1500 ? 100 : x + 0.37;
  }
}
BENCHMARK(BM_CloudSprite)->Unit(benchmark::kMicrosecond);

// The sky's program: no data, the default configuration, the window in front and the pointer
// outside it.
class BenchSkyHost : public SkyHost {
 public:
  explicit BenchSkyHost(QWidget* window) : window_(window) {}
  AppState& state() const override { throw Error("no state"); }
  const Theme& theme() const override { return theme_; }
  QWidget* main_window() const override { return window_; }
  bool window_active(const QWidget*) const override { return true; }
  QPoint cursor_pos() const override { return QPoint(-500, -500); }

 private:
  QWidget* window_;
  Theme theme_{"clair"};
};

// A 1920 x 1080 window whose page lies over the sky, with five cards as its covers; the window
// counts as in front and the pointer lies outside it.
struct ShownSky {
  ShownSky() {
    win.resize(W, H);
    sky = new CloudSky(std::make_unique<BenchSkyHost>(&win), &win);
    sky->setGeometry(0, 0, W, H);
    for (int i = 0; i < 5; ++i) {
      auto* card = new QFrame(&win);
      card->setGeometry(260 + 290 * i, 220, 270, 560);
      cards.push_back(card);
    }
    sky->covers = [this] { return cards; };
    win.show();
    // Past the first frames, which repaint the whole sky.
    for (int i = 0; i < 3; ++i) {
      sky->step();
      QApplication::processEvents();
    }
  }
  QWidget win;
  CloudSky* sky = nullptr;
  std::vector<QWidget*> cards;
};

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_ShownSkyFrame(benchmark::State& state) {
  ShownSky shown;
  const int full = shown.sky->full_repaints;
  const bench::MeanTime timed(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    shown.sky->step();
    shown.sky->repaint(shown.sky->last_region);
  }
  state.counters["whole_repaints"] = shown.sky->full_repaints - full;
  state.counters["region_px"] = [&] {
    double px = 0;
    for (const QRect& r : shown.sky->last_region) px += double(r.width()) * r.height();
    return px;
  }();
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 1, "ciel affiché");
}
BENCHMARK(BM_ShownSkyFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_ShownSkyTenSeconds(benchmark::State& state) {
  ShownSky shown;
  for (auto _ : state) {
    const int painted = shown.sky->frames_painted;
    const double cpu = process_cpu_seconds();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    bench::goal_at_most(state, "cpu_pct_of_core", (process_cpu_seconds() - cpu) / 10.0 * 100.0, 2,
                        "ciel affiché, 10 s");
    state.counters["frames_painted"] = shown.sky->frames_painted - painted;
  }
}
BENCHMARK(BM_ShownSkyTenSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

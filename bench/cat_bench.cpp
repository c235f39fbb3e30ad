// The cat drawing: the heaviest cat (wild stage, mane, cape, crown, bell, mouse) at 260 px (under
// 0.6 ms), and one frame of the study cat beside the review card at scale 2 (under 0.8 ms, under 2 %
// of one core at its 25 frames a second), painted straight into an image and as the widget paints
// it, into its kept frame and onto the widget (process CPU time, all threads). Each drawing is
// set beside Qt's raster engine alone painting the same frames: the drawing is recorded into
// pictures beforehand (a picture's painter is no raster, so our fill stands aside) and only their
// playback onto the image is timed, which is all the work Qt's engine would do.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "art/cat/cat.h"
#include "art/cat/study_paint.h"
#include "core/state/state.h"
#include "goals.h"
#include "ui/play/study_cat.h"

namespace korvane {
namespace {

pet::PetLook lion() {
  return pet::look_of("tigre", "fauve", "ravi", {"collier", "clochette", "cape", "couronne", "souris"},
                      "Moka");
}

void BM_HeaviestCatAt260px(benchmark::State& state) {
  QImage img(260, 260, QImage::Format_ARGB32_Premultiplied);
  const pet::PetLook lk = lion();
  double t = 0;
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    pet::draw_pet_in(p, lk, pet::CatPose{.t = t, .purr = 1.0}, QRectF(0, 0, 260, 260));
    p.end();
    t += 0.033;
    benchmark::DoNotOptimize(img.constBits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 0.6, "chat le plus lourd, 260 px");
}
BENCHMARK(BM_HeaviestCatAt260px)->Unit(benchmark::kMicrosecond);

// Frames recorded once, to be played back by Qt's engine alone.
std::vector<QPicture> recorded(int frames, const std::function<void(QPainter&, int)>& draw) {
  std::vector<QPicture> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    QPainter p(&out[static_cast<size_t>(i)]);
    draw(p, i);
  }
  return out;
}

void play_back(benchmark::State& state, QImage& img, const std::vector<QPicture>& frames) {
  size_t i = 0;
  for (auto _ : state) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.drawPicture(0, 0, frames[i++ % frames.size()]);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_HeaviestCatAt260pxByQtAlone(benchmark::State& state) {
  QImage img(260, 260, QImage::Format_ARGB32_Premultiplied);
  const pet::PetLook lk = lion();
  play_back(state, img, recorded(32, [&](QPainter& p, int i) {
              p.setRenderHint(QPainter::Antialiasing);
              pet::draw_pet_in(p, lk, pet::CatPose{.t = 0.033 * i, .purr = 1.0}, QRectF(0, 0, 260, 260));
            }));
}
BENCHMARK(BM_HeaviestCatAt260pxByQtAlone)->Unit(benchmark::kMicrosecond);

void BM_StudyCatFrameAtScale2(benchmark::State& state) {
  QImage img(300, 280, QImage::Format_ARGB32_Premultiplied);
  pet::PetLook lk = lion();
  lk.mood = "content";
  lk.acc = {};
  const std::optional<pet::PetLook> look = lk;
  study::Motion m;
  const study::Uniform rnd = [](double lo, double hi) { return (lo + hi) / 2; };
  m.react(srs::Grade::easy, rnd);
  m.flip = 0.3;
  const QFont font;
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    study::paint_study_cat(p, look, m, 2.0, font);
    p.end();
    m.step(rnd);
    if (m.hearts.empty()) m.react(srs::Grade::easy, rnd);
    benchmark::DoNotOptimize(img.constBits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 0.8, "chat d'étude, image");
}
BENCHMARK(BM_StudyCatFrameAtScale2)->Unit(benchmark::kMicrosecond);

void BM_StudyCatFrameAtScale2ByQtAlone(benchmark::State& state) {
  QImage img(300, 280, QImage::Format_ARGB32_Premultiplied);
  pet::PetLook lk = lion();
  lk.mood = "content";
  lk.acc = {};
  const std::optional<pet::PetLook> look = lk;
  study::Motion m;
  const study::Uniform rnd = [](double lo, double hi) { return (lo + hi) / 2; };
  m.react(srs::Grade::easy, rnd);
  m.flip = 0.3;
  const QFont font;
  play_back(state, img, recorded(32, [&](QPainter& p, int) {
              study::paint_study_cat(p, look, m, 2.0, font);
              m.step(rnd);
              if (m.hearts.empty()) m.react(srs::Grade::easy, rnd);
            }));
}
BENCHMARK(BM_StudyCatFrameAtScale2ByQtAlone)->Unit(benchmark::kMicrosecond);

void BM_StudyCatWidgetFrameAtScale2(benchmark::State& state) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  pet::PetLook lk = lion();
  lk.mood = "content";
  lk.acc = {};
  const study::Uniform rnd = [](double lo, double hi) { return (lo + hi) / 2; };
  StudyCat cat(st, lk, nullptr, rnd);
  cat.set_scale(2.0);
  cat.motion.react(srs::Grade::easy, rnd);
  cat.motion.flip = 0.3;
  QImage target(cat.size(), QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    cat.render(&target);
    cat.motion.step(rnd);
    if (cat.motion.hearts.empty()) cat.motion.react(srs::Grade::easy, rnd);
    benchmark::DoNotOptimize(target.constBits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 0.8, "chat d'étude, widget");
}
BENCHMARK(BM_StudyCatWidgetFrameAtScale2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// The cat drawing: the heaviest cat (wild stage, mane, cape, crown, bell, mouse) at 260 px (under
// 0.6 ms), and one frame of the study cat beside the review card at scale 2 (under 0.8 ms, under 2 %
// of one core at its 25 frames a second), painted straight into an image and as the widget paints
// it, into its kept frame and onto the widget (process CPU time, all threads).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "art/cat/cat.h"
#include "art/cat/study_paint.h"
#include "core/state/state.h"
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
  for (auto _ : state) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    pet::draw_pet_in(p, lk, pet::CatPose{.t = t, .purr = 1.0}, QRectF(0, 0, 260, 260));
    p.end();
    t += 0.033;
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_HeaviestCatAt260px)->Unit(benchmark::kMicrosecond);

void BM_StudyCatFrameAtScale2(benchmark::State& state) {
  QImage img(300, 280, QImage::Format_ARGB32_Premultiplied);
  pet::PetLook lk = lion();
  lk.mood = "content";
  lk.acc = {};
  const std::optional<pet::PetLook> look = lk;
  study::Motion m;
  const study::Uniform rnd = [](double lo, double hi) { return (lo + hi) / 2; };
  m.react("easy", rnd);
  m.flip = 0.3;
  const QFont font;
  for (auto _ : state) {
    img.fill(Qt::transparent);
    QPainter p(&img);
    study::paint_study_cat(p, look, m, 2.0, font);
    p.end();
    m.step(rnd);
    if (m.hearts.empty()) m.react("easy", rnd);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_StudyCatFrameAtScale2)->Unit(benchmark::kMicrosecond);

void BM_StudyCatWidgetFrameAtScale2(benchmark::State& state) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  pet::PetLook lk = lion();
  lk.mood = "content";
  lk.acc = {};
  StudyCat cat(st, lk);
  cat.set_scale(2.0);
  const study::Uniform rnd = [](double lo, double hi) { return (lo + hi) / 2; };
  cat._rnd = rnd;
  cat.motion.react("easy", rnd);
  cat.motion.flip = 0.3;
  QImage target(cat.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    cat.render(&target);
    cat.motion.step(rnd);
    if (cat.motion.hearts.empty()) cat.motion.react("easy", rnd);
    benchmark::DoNotOptimize(target.constBits());
  }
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

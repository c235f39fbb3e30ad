// The pet window's cat: one frame of its view at 260 px wearing every accessory, while it eats,
// sparkles and sends hearts (under 1 ms: under 3 % of one core at 30 frames a second), in CPU
// time of the whole process.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "core/play/pet.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/pet/pet_view.h"

namespace korvane {
namespace {

void BM_PetViewFrameAt260pxWithEveryAccessory(benchmark::State& state) {
  std::set<std::string> acc;
  for (const pet::Accessory& a : pet::ACCESSORIES) acc.insert(a.key);
  PetView view(pet::look_of("tigre", "fauve", "ravi", acc, "Moka"), 260);
  view.timer()->stop();
  QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    const pet_view::Motion& m = view.motion();
    if (m.eat <= 0) view.feed_anim();
    if (m.sparkle <= 0) view.transform_anim();
    if (m.hearts.empty()) view.pet_it();
    view.step();
    img.fill(Qt::transparent);
    view.render(&img, {}, {}, QWidget::DrawChildren);
    benchmark::DoNotOptimize(img.constBits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 1, "chat de compagnie, 260 px");
}
BENCHMARK(BM_PetViewFrameAt260pxWithEveryAccessory)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

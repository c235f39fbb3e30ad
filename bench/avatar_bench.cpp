// The profile character's most frequent paint: one frame of the full view in the middle of a
// cross-fade (two scaled pictures, the card and the cat). The companion speaking is measured by
// bench_companion.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "core/play/pet.h"
#include "qt_main.h"
#include "ui/play/avatar_view.h"

namespace {

// Arguments: ticks run before measuring (70: into the fade, both poses drawn), whether the cat shows.
void BM_AvatarViewFrame(benchmark::State& bs) {
  const korvane::Json av{{"sexe", "f"}, {"style", "hijab"}, {"bloc", "violet"}};
  korvane::AvatarView view(
      av, bs.range(1) ? std::optional(korvane::pet::look_of("roux", "adulte")) : std::nullopt);
  view.timer->stop();
  for (int i = 0; i < bs.range(0); ++i)
    QMetaObject::invokeMethod(view.timer, "timeout", Qt::DirectConnection);
  QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
  view.render(&target);  // the pictures are decoded and recoloured once, at the first paint
  for (auto _ : bs) {
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_AvatarViewFrame)
    ->Args({70, 1})
    ->Args({70, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

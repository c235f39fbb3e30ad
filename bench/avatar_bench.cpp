// The profile character's two most frequent paints: one frame of the full view in the middle of a
// cross-fade (two scaled pictures, the card and the cat), and one paint of the floating companion
// while her speech bubble shows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/companion/companion.h"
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

void BM_CompanionSpeaking(benchmark::State& bs) {
  QTemporaryDir dir;
  korvane::AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const korvane::Notice&) {};
  korvane::AppState st(o);
  QWidget host;
  host.resize(1280, 820);
  korvane::chibi::Companion c(st, &host);
  c.say(QStringLiteral("Encore 12 fiches et la journée est bouclée : tu tiens le bon bout !"), 1e9);
  QImage target(c.size(), QImage::Format_ARGB32_Premultiplied);
  c.render(&target);
  for (auto _ : bs) {
    c.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_CompanionSpeaking)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

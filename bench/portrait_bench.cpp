// The procedural portraits, as a later window would draw them: one flat portrait at 160 px (under
// 1 ms); one ink and one fine-line portrait at 160 px (under 4 ms) and at 640 px (under 15 ms).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "art/portrait/flat.h"
#include "art/portrait/ink.h"
#include "art/portrait/line.h"
#include "goals.h"

namespace korvane {
namespace {

void BM_FlatPortrait160(benchmark::State& state) {
  const flat::AvatarLook lk =
      flat::look({{"sexe", "f"}, {"coupe", "boucle"}, {"lunettes", true}}, {"badge", "stetho_or", "chef"});
  QImage target(160, 160, QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    flat::draw_avatar(p, lk, QColor("#DCEBF7"));
    p.end();
    benchmark::DoNotOptimize(target.bits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 1, "portrait plat, 160 px");
}
BENCHMARK(BM_FlatPortrait160)->Unit(benchmark::kMillisecond);

// A portrait of the given style drawn at state.range(0) pixels, the frame scaled to the target.
template <void (*Draw)(QPainter&, const flat::AvatarLook&, const QColor&, bool)>
void BM_Portrait(benchmark::State& state) {
  const flat::AvatarLook lk = flat::look(
      {{"sexe", "f"}, {"coupe", "long"}, {"cheveux", 2}, {"peau", 3}, {"lunettes", true}, {"tenue", "bleu"}},
      {"badge", "stetho_or", "chef"});
  const int size = static_cast<int>(state.range(0));
  QImage target(size, size, QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.scale(size / 160.0, size / 160.0);
    Draw(p, lk, QColor(), false);
    p.end();
    benchmark::DoNotOptimize(target.bits());
  }
  bench::goal_at_most(
      state, "mean_ms", timed.ms(state), size == 160 ? 4.0 : 15.0,
      std::string(Draw == &ink::draw_avatar ? "encre, " : "trait fin, ") + std::to_string(size) + " px");
}
BENCHMARK(BM_Portrait<ink::draw_avatar>)
    ->Name("BM_InkPortrait")
    ->Arg(160)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Portrait<line::draw_avatar>)
    ->Name("BM_LinePortrait")
    ->Arg(160)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

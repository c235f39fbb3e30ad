// One frame of the animated sky: the scene step with everything on stage, and the repaint region
// with the five cards of the home page lying over it.

#include <benchmark/benchmark.h>

#include "art/sky/scene.h"

namespace {

using namespace korvane::sky;

constexpr double DT = 0.066;

// Both cats, a ball in play, a friend's visit and 20 hearts, in a 1400 x 900 sky.
SkyScene busy_sky() {
  SkyScene s("clair");
  s.set_size(1400, 900);
  korvane::pet::PetLook look;
  look.name = "Mistigri";
  s.set_pet(look);
  s.start_visit(look, "Coucou");
  s.hearts.clear();
  for (int i = 0; i < 20; ++i) s.hearts.push_back({700.0 + i, 500.0, 3.0, 1e9});
  s.ball = Ball{0.5, 300, 40, -60, 0, 14, 3};
  s.mouse = QPointF(300, 700);
  s.advance(DT);  // past the first frame's full repaint
  return s;
}

// Keeps the stage full: the ball, the visit and the hearts would end otherwise.
void keep_busy(SkyScene& s, const Ball& ball) {
  if (!s.ball || s.ball->life < 1) s.ball = ball;
  if (s.visitor && s.visitor->t > 30) s.visitor->t = 2;
}

void BM_scene_step(benchmark::State& st) {
  SkyScene s = busy_sky();
  const Ball ball = *s.ball;
  for (auto _ : st) {
    keep_busy(s, ball);
    benchmark::DoNotOptimize(s.advance(DT));
  }
  st.counters["hearts"] = static_cast<double>(s.hearts.size());
}
BENCHMARK(BM_scene_step)->Unit(benchmark::kMicrosecond);

void BM_frame_region_five_covers(benchmark::State& st) {
  SkyScene s = busy_sky();
  const std::vector<QRect> cards = {QRect(40, 40, 420, 120), QRect(40, 180, 620, 260),
                                    QRect(680, 180, 620, 260), QRect(40, 460, 620, 200),
                                    QRect(680, 460, 620, 200)};
  const std::vector<QRect> before = s.moving_rects(s.width(), s.height());
  s.advance(DT);  // this frame's places differ from the last one's
  for (auto _ : st) {
    s.last_rects = before;
    QRegion r = s.frame_region(s.moving_rects(s.width(), s.height()), cards);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_frame_region_five_covers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

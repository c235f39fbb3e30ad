// The mask editor and the annotation window: a mask canvas paint with 300 masks (under 8 ms), a
// drawing canvas frame with 1,000 strokes (under 16 ms), rendering 1,000 strokes on a 4000 × 3000
// picture (under 500 ms), grouping 3,000 words into captions and paragraphs (under 10 ms), and one
// real text recognition of a 1400 × 1000 labelled plate (reported).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <random>

#include "core/annotation/files.h"
#include "core/occlusion/detect.h"
#include "goals.h"
#include "ui/annotation/draw_canvas.h"
#include "ui/occlusion/mask_canvas.h"

namespace korvane {
namespace {

// Makes n strokes, cycling through the six kinds, with start points spread over a w × h picture.
// The fixed seed repeats the same drawing on each run, so timings stay comparable. Only the start
// point is bounded: a 40-point stroke runs on 117 to the right and 58.5 down, and may pass the
// edge.
Json strokes(int n, double w, double h) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, w), y(0, h);
  const char* kinds[] = {"pen", "hl", "arrow", "rect", "ellipse", "text"};
  Json out = Json::array();
  for (int i = 0; i < n; ++i) {
    const std::string k = kinds[i % 6];
    Json pts = Json::array();
    const double x0 = x(rng), y0 = y(rng);
    // Freehand kinds get 40 points, text one anchor, the other shapes two. For n = 1000 that makes
    // 334 long strokes, 500 two-point shapes and 166 texts, 14,526 points in all.
    const int count = k == "pen" || k == "hl" ? 40 : k == "text" ? 1 : 2;
    for (int j = 0; j < count; ++j) pts.push_back({x0 + j * 3.0, y0 + j * 1.5, 1.0});
    Json st = {{"t", k}, {"c", "#E11D48"}, {"w", k == "hl" ? 14.0 : 4.0}, {"pts", pts}};
    if (k == "text") st["s"] = "Aorte";
    out.push_back(st);
  }
  return out;
}

void BM_MaskCanvasPaint300(benchmark::State& state) {
  QImage img(1400, 1000, QImage::Format_RGB32);
  img.fill(Qt::lightGray);
  occlusion::Masks rects;
  // A grid of 20 columns and 15 rows, with 60 × 40 masks that never overlap. The last, i = 299,
  // falls in column 19, row 14 and spans 1330 to 1390 by 924 to 964, still inside the picture.
  for (int i = 0; i < 300; ++i)
    rects.push_back(
        {double(i % 20) * 70, double(i / 20) * 66, double(i % 20) * 70 + 60, double(i / 20) * 66 + 40});
  QScrollArea scroll;
  scroll.resize(1100, 800);
  auto* canvas = new MaskCanvas(img, rects, &scroll);
  scroll.setWidgetResizable(true);
  scroll.setWidget(canvas);
  scroll.show();
  canvas->edits.selected = 5;
  // Sized after the show, once the scroll area has laid the canvas out; render then paints the
  // whole canvas, including what the scroll area would clip.
  QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
  canvas->render(&target);  // the cached picture is made once
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    canvas->render(&target);
    benchmark::DoNotOptimize(target.bits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 8, "masques");
}
BENCHMARK(BM_MaskCanvasPaint300)->Unit(benchmark::kMillisecond);

void BM_DrawCanvasFrame1000(benchmark::State& state) {
  QImage img(1400, 1000, QImage::Format_RGB32);
  img.fill(Qt::white);
  DrawCanvas canvas(img, strokes(1000, 1400, 1000));
  canvas.resize(1200, 860);
  // QWidget::size is named in full so that the image takes the widget's own dimensions, whatever
  // DrawCanvas itself may call size.
  QImage target(canvas.QWidget::size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&target);
  // A frame while the student draws: the stroke under the pen grows by a point.
  const auto start = [&] {
    canvas.cur = Json{{"t", "pen"}, {"c", "#2563EB"}, {"w", 4.0}, {"pts", Json::array()}};
  };
  start();
  // Never reset, yet it keeps step with the stroke: both repeat every 200 frames, so point number
  // n % 200 has x from 300 to 698 and each new stroke starts again at 300.
  int n = 0;
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    // Caps the growing stroke at 200 points; otherwise the cost of a frame would depend on how
    // many iterations the library chooses to run.
    if ((*canvas.cur)["pts"].size() == 200) start();
    (*canvas.cur)["pts"].push_back({300 + (n % 200) * 2.0, 400 + (n % 7) * 3.0, 1.0});
    ++n;
    canvas.render(&target);
    benchmark::DoNotOptimize(target.bits());
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 16, "dessin");
}
BENCHMARK(BM_DrawCanvasFrame1000)->Unit(benchmark::kMillisecond);

void BM_Render4000x3000(benchmark::State& state) {
  QImage base(4000, 3000, QImage::Format_RGB888);
  base.fill(Qt::white);
  const Json st = strokes(1000, 4000, 3000);
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  // The rendered image is a temporary that lives until DoNotOptimize returns, so its release is
  // timed along with the drawing.
  for (auto _ : state) benchmark::DoNotOptimize(annotation::render(base, st).bits());
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 500, "rendu 4000 × 3000");
}
BENCHMARK(BM_Render4000x3000)->Unit(benchmark::kMillisecond);

void BM_Group3000Words(benchmark::State& state) {
  Json rec = {{"lang", "fra"}, {"lines", Json::array()}};
  for (int l = 0; l < 300; ++l) {
    Json words = Json::array();
    for (int w = 0; w < 10; ++w)
      words.push_back({{"t", "mot"},
                       {"x", (l % 3) * 500 + w * 45 + (w == 5 ? 60 : 0)},
                       {"y", (l / 3) * 24},
                       {"w", 40},
                       {"h", 18}});
    rec["lines"].push_back({{"words", words}});
  }
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) benchmark::DoNotOptimize(occlusion::detection_result(rec, 1.0, 1600, 2500));
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 10, "regroupement");
}
BENCHMARK(BM_Group3000Words)->Unit(benchmark::kMillisecond);

void BM_RealRecognition(benchmark::State& state) {
  QTemporaryDir dir;
  QImage plate(1400, 1000, QImage::Format_RGB32);
  plate.fill(Qt::white);
  QPainter p(&plate);
  QFont f("DejaVu Sans");
  f.setPixelSize(34);
  p.setFont(f);
  const char* labels[] = {"Aorte", "Veine cave", "Ventricule gauche", "Oreillette droite",
                          "Artère pulmonaire"};
  for (int i = 0; i < 5; ++i) p.drawText(120 + (i % 2) * 600, 150 + i * 160, labels[i]);
  // Drawing has to be finished before the image is written to the file that the recognition reads.
  p.end();
  const QString path = QDir(dir.path()).filePath("plate.png");
  plate.save(path);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(occlusion::detect_rects(path));
    } catch (const std::exception& e) {
      // A failed recognition is reported as this benchmark's error instead of ending the program.
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(e.what());
      break;
    }
  }
}
BENCHMARK(BM_RealRecognition)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// Measuring a card text in the review page's label: the hints and heights the layouts around a card
// ask for, each several times over, at the widths of a 1366 × 768 window (the label's width with
// and without a scroll bar beside the page, and the page's narrowest), then the label painted. A
// text of some six hundred characters with colour emoji, bold words and a bar table, as most cards
// hold. The card label against a plain rich-text label of the same text; the card label must be at
// least 1.5 times as fast.
//
//   bench_label_layout [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <memory>
#include <string>

#include "core/review/content.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/kit/widgets.h"
#include "ui/review/labels.h"

namespace {

using namespace korvane;

QString card_text() {
  std::string text;
  const char* sentences[] = {"Le ventricule gauche 🫀 reçoit le sang oxygéné de l'oreillette gauche. ",
                             "La valve mitrale 🩺 s'ouvre en diastole et se ferme en systole. ",
                             "Un souffle systolique 😮 au foyer mitral évoque une insuffisance. "};
  for (int i = 0; i < 8; ++i) text += sentences[i % 3];
  text += "\n| Cavité | Paroi |\n|---|---|\n| 🫀 ventricule gauche | épaisse |";
  const Json styled = {{"text", text},
                       {"styles", Json::array({{{"tag", "bold"}, {"start", "1.3"}, {"end", "1.22"}},
                                               {{"tag", "red"}, {"start", "1.70"}, {"end", "1.85"}}})}};
  return content::to_html(styled);
}

// What the layouts ask of a card label as a card comes on screen, and its paint at its width.
void measure_and_paint(QLabel& l, QImage& target) {
  const int widths[] = {1290, 1273, 316};
  for (int pass = 0; pass < 3; ++pass) {
    l.sizeHint();
    l.minimumSizeHint();
    for (const int w : widths) l.heightForWidth(w);
  }
  l.resize(1290, l.heightForWidth(1290));
  l.render(&target);
}

double run(benchmark::State& state, bool card_label) {
  const QString text = card_text();
  QImage target(1400, 900, QImage::Format_ARGB32_Premultiplied);
  double total_ms = 0;
  for (auto _ : state) {
    std::unique_ptr<QLabel> l(card_label
                                  ? rich_label(Json(""), 16)
                                  : label(QString(), {.size = 16, .wrap = true, .format = Qt::RichText}));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QElapsedTimer timed;
    timed.start();
    l->setText(text);
    measure_and_paint(*l, target);
    total_ms += static_cast<double>(timed.nsecsElapsed()) / 1e6;
  }
  return total_ms / static_cast<double>(state.iterations());
}

double plain_ms = 0;

void BM_PlainLabel(benchmark::State& state) {
  plain_ms = run(state, false);
  state.counters["ms"] = plain_ms;
}

void BM_CardLabel(benchmark::State& state) {
  const double ms = run(state, true);
  state.counters["ms"] = ms;
  bench::goal_at_least(state, "speedup", plain_ms / ms, 1.5, "étiquette de carte");
}

}  // namespace

BENCHMARK(BM_PlainLabel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardLabel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

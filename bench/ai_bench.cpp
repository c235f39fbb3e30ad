// The AI layer's figures: reading a 1 MB reply cut inside its last object (through the salvage),
// planning a 2,000,000-character course, and the text of a 300-page PDF.
//
//   bench_ai [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <string>

#include "core/ai/cards.h"
#include "core/ai/pdf.h"
#include "core/ai/plan.h"

namespace {

// Whole objects are appended until the text reaches 1,000,000 bytes, then one more is left open in
// the middle of its question string. The reply therefore never parses as complete JSON.
std::string cut_reply() {
  std::string reply = "[";
  for (int i = 0; reply.size() < 1000000; ++i)
    reply += "{\"type\":\"trous\",\"question\":\"Le facteur " + std::to_string(i) +
             " de la coagulation est le {{calcium}} selon le cours.\",\"reponse\":\"Un court complément "
             "utile.\"},";
  return reply + "{\"type\":\"qr\",\"question\":\"Coupée";
}

void BM_parse_items_salvage(benchmark::State& state) {
  const std::string reply = cut_reply();
  for (auto _ : state) benchmark::DoNotOptimize(korvane::_parse_items(reply));
}
BENCHMARK(BM_parse_items_salvage)->Unit(benchmark::kMillisecond);

void BM_new_cards_state(benchmark::State& state) {
  std::string course;
  while (course.size() < 2000000) course += "Le cœur a quatre cavités. ";
  // The size is in bytes: 71,428 sentences of 28 bytes make 1,999,984, and the 16 bytes left end
  // on "Le cœur a quatr", so the cut splits no UTF-8 letter.
  course.resize(2000000);
  for (auto _ : state) benchmark::DoNotOptimize(korvane::new_cards_state(course, 100, "qr"));
}
BENCHMARK(BM_new_cards_state)->Unit(benchmark::kMillisecond);

void BM_extract_pdf_text(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cours.pdf");
  {
    // The writer and painter live in an inner block so that both are destroyed, painter first, and
    // the PDF is finished on disk before the timed reading opens it.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 0; page < 300; ++page) {
      // The writer starts with a page already open, so page 0 asks for none and the total stays at
      // 300.
      if (page) writer.newPage();
      for (int line = 0; line < 40; ++line)
        painter.drawText(
            QPointF(300, 300 + line * 300),
            QString("Page %1, ligne %2 : le ventricule gauche éjecte le sang.").arg(page).arg(line));
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(korvane::extract_pdf_text(path.toStdString()));
}
BENCHMARK(BM_extract_pdf_text)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is built, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

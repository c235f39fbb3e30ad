// One unbroken line of text pasted into a card's text field, shown on screen: the paste and the
// layout of every line it breaks into, for lines of 100 KB, 300 KB and 960 KB (a card holds a million
// characters). The time must grow as the length does; 300 KB pastes within 2 s.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <map>

#include "goals.h"
#include "qt_main.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"

namespace {

// Processor milliseconds of the last run of each length, for the growth between them.
std::map<long, double>& times() {
  static std::map<long, double> t;
  return t;
}

void BM_PasteUnbrokenLine(benchmark::State& state) {
  const long kb = long(state.range(0));
  korvane::Theme theme("clair");
  const QString line(int(kb * 1024), QChar(u'x'));
  QApplication::clipboard()->setText(line);
  // The wall clock for the wait the student sees; this thread's processor time for the growth, which
  // the other programs of a loaded machine leave as it is.
  bench::MeanTime timed(bench::MeanTime::WALL), worked(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    timed.pause();
    worked.pause();
    korvane::RichEdit field(theme);
    field.resize(620, 240);
    field.show();
    field.load(korvane::Json("Début "));
    QTextCursor end = field.textCursor();
    end.movePosition(QTextCursor::End);
    field.setTextCursor(end);
    QApplication::processEvents();
    timed.resume();
    worked.resume();
    field.paste();
    benchmark::DoNotOptimize(field.document()->size());
    QApplication::processEvents();
    timed.pause();
    worked.pause();
    if (field.document()->characterCount() < line.size()) state.SkipWithError("the paste did not go in");
    timed.resume();
    worked.resume();
  }
  const double ms = timed.ms(state), cpu_ms = worked.ms(state);
  times()[kb] = cpu_ms;
  state.counters["kb"] = double(kb);
  if (kb == 300) bench::goal_at_most(state, "paste_ms", ms, 2000, "300 Ko");
  // From the shortest line to this one: the exponent of the growth, 1 when linear.
  if (kb == 960 && times().count(100)) {
    const double exponent = std::log(cpu_ms / times()[100]) / std::log(960.0 / 100.0);
    bench::goal_at_most(state, "growth_exponent", exponent, 1.25, "100 Ko → 960 Ko");
  }
}
BENCHMARK(BM_PasteUnbrokenLine)->Arg(100)->Arg(300)->Arg(960)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

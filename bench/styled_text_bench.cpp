// Loading a styled text into a rich-text field and reading it back: a 20,000-character text (emoji
// included) with 2,000 styled ranges of every kind, each call under 15 ms.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/storage/fiche.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"

namespace {

using korvane::Json;

// Builds the 20,000 code points and the 2,000 ranges. Each word adds 12 code points, so the
// newline test holds once per multiple of 390, first at 396.
Json big_text() {
  std::u32string text;
  const std::u32string word = U"cœur😀 valve ";
  while (text.size() < 20000) {
    text += word;
    if (text.size() % 390 < word.size()) text += U'\n';
  }
  // The loop can end a few code points past 20,000; the line starts below must be taken from the
  // final text.
  text.resize(20000);
  const char* tags[] = {"bold", "red", "blue", "green", "highlight", "color:#8B5CF6"};
  const std::vector<size_t> starts = korvane::richtext::line_starts(text);
  Json styles = Json::array();
  for (int k = 0; k < 2000; ++k) {
    // A range is 4 to 8 long and starts 10 after the one before, so none overlap: k = 7 covers 70
    // to 76 in red. The last ends at 19,998, inside the text.
    const long long a = k * 10, b = a + 4 + k % 5;
    styles.push_back(Json{{"tag", tags[k % 6]},
                          {"start", korvane::richtext::offset_to_tk(a, text, starts)},
                          {"end", korvane::richtext::offset_to_tk(b, text, starts)}});
  }
  return Json{{"text", korvane::text::to_utf8(text)}, {"styles", styles}};
}

// From the second pass on, load runs on a field that already holds the same text.
void BM_Load(benchmark::State& state) {
  korvane::Theme theme;
  korvane::RichEdit edit(theme);
  const Json data = big_text();
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) edit.load(data);
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 15, "chargement");
}

// The field is loaded once, outside the loop; DoNotOptimize keeps the unused result from being
// dropped.
void BM_Extract(benchmark::State& state) {
  korvane::Theme theme;
  korvane::RichEdit edit(theme);
  edit.load(big_text());
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) benchmark::DoNotOptimize(edit.extract());
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 15, "lecture");
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

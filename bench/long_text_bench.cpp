// The card displays with the longest text a card may hold, 1,000,000 code points of French words,
// colour emoji and styled runs in lines of some seventy words, and with six times that, as a card
// file of an older version may hold: the review page (the card set, laid out and painted at
// 1366 × 768, then the answer turned up), the preview's document of that card and a row of the
// card table painted, each under a second; and the card's text put in the editor, which holds the
// whole text to save it again, the field shown with it, under a second too (the rest of its layout
// follows a part at a time while the window goes on).
//
//   bench_long_text [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTextBrowser>
#include <memory>
#include <string>
#include <vector>

#include "core/cards/card_form.h"
#include "core/dashboard/fiche_rows.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/preview/module_document.h"
#include "ui/review/card_host.h"
#include "ui/review/cardview.h"

namespace {

using namespace korvane;

// `chars` code points of styled French: a bold or coloured word every ninth, an emoji every
// twelfth word, a line feed every seventy words.
Json long_text(size_t chars) {
  const char32_t* words[] = {
      U"le",   U"ventricule", U"gauche",  U"présente",      U"une", U"dilatation",   U"modérée",
      U"avec", U"fuite",      U"mitrale", U"fonctionnelle", U"à",   U"l'échographie"};
  const char32_t* emoji[] = {U"🫀", U"🩺", U"💊", U"🧠", U"😀"};
  const char* tags[] = {"bold", "red", "blue", "green", "highlight"};
  std::u32string text;
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t k = 0; text.size() < chars; ++k) {
    const std::u32string w = k % 12 == 11 ? emoji[k % 5] : words[k % 13];
    if (k % 9 == 4) spans.emplace_back(text.size(), text.size() + w.size());
    text += w;
    text += k % 70 == 69 ? U'\n' : U' ';
  }
  text.resize(chars);
  const std::vector<size_t> starts = richtext::line_starts(text);
  Json styles = Json::array();
  for (size_t i = 0; i < spans.size() && spans[i].second <= text.size(); ++i)
    styles.push_back(
        Json{{"tag", tags[i % 5]},
             {"start", richtext::offset_to_tk(static_cast<long long>(spans[i].first), text, starts)},
             {"end", richtext::offset_to_tk(static_cast<long long>(spans[i].second), text, starts)}});
  return Json{{"text", text::to_utf8(text)}, {"styles", std::move(styles)}};
}

size_t chars_of(const benchmark::State& state) {
  return static_cast<size_t>(state.range(0));
}

FicheRef long_card(size_t chars) {
  const Json text = long_text(chars);
  return make_fiche(Json{{"type", "standard"}, {"question", text}, {"reponse", text}});
}

std::string run_name(const benchmark::State& state) {
  return std::to_string(state.range(0)) + " caractères";
}

void BM_ReviewPage(benchmark::State& state) {
  const FicheRef card = long_card(chars_of(state));
  BasicCardHost host;
  double total_ms = 0;
  for (auto _ : state) {
    CardView view(host, "#0EA5E9");
    view.resize(1366, 768);
    view.show();
    QElapsedTimer timed;
    timed.start();
    view.set_card(card);
    QApplication::processEvents();
    view.grab();
    view.toggle();
    QApplication::processEvents();
    view.grab();
    total_ms += static_cast<double>(timed.nsecsElapsed()) / 1e6;
  }
  bench::goal_at_most(state, "ms", total_ms / static_cast<double>(state.iterations()), 1000,
                      "révision, " + run_name(state));
}

void BM_PreviewDocument(benchmark::State& state) {
  Theme theme("clair");
  DocumentContext ctx;
  ctx.module = "Cardiologie";
  ctx.palette = &theme.c();
  ctx.today = QDate(2025, 3, 12);
  const std::vector<ModuleCard> page{{"Cardiologie", long_card(chars_of(state))}};
  PreviewBrowser view;
  view.resize(856, 700);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    view.setHtml(document_html(page, page.size(), ctx));
    benchmark::DoNotOptimize(view.document()->size());  // lays the whole document out
  }
  bench::goal_at_most(state, "ms", timed.ms(state), 1000, "aperçu, " + run_name(state));
}

void BM_TableRow(benchmark::State& state) {
  Theme theme("clair");
  FicheTable table(theme);
  table.resize(1366, 600);
  table.show();
  QApplication::processEvents();
  const FicheRef card = long_card(chars_of(state));
  QImage target(table.size(), QImage::Format_ARGB32_Premultiplied);
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    table.set_rows(FicheRows{make_fiche_row(card, {.module = "Cardiologie"}, true, QDate(2025, 3, 12))});
    table.render(&target);
  }
  bench::goal_at_most(state, "ms", timed.ms(state), 1000, "tableau, " + run_name(state));
}

void BM_Editor(benchmark::State& state) {
  Theme theme("clair");
  const Json text = long_text(chars_of(state));
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    RichEdit edit(theme);
    edit.resize(900, 400);
    edit.show();
    edit.load(text);
    QApplication::processEvents();
    edit.grab();
  }
  bench::goal_at_most(state, "ms", timed.ms(state), 1000, "éditeur, " + run_name(state));
}

constexpr long long LONGEST = cards::MAX_TEXT_CHARS;

}  // namespace

BENCHMARK(BM_ReviewPage)->Arg(LONGEST)->Arg(6 * LONGEST)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewDocument)->Arg(LONGEST)->Arg(6 * LONGEST)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRow)->Arg(LONGEST)->Arg(6 * LONGEST)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Editor)->Arg(LONGEST)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

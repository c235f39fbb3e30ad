// The English test over a whole subtree, as the module command runs it on the GUI thread, and the
// digest of one card.

#include <benchmark/benchmark.h>

#include <string>

#include "core/review/translation.h"

namespace korvane {
namespace {

// Mixes the cases: every third question is French and every fifth card carries a translation. Of
// 50,000 cards, 26,667 are in English with no translation.
FicheList cards(int n) {
  FicheList out;
  for (int i = 0; i < n; ++i) {
    Fiche f = {{"type", "standard"},
               {"question", "Which nerve supplies the deltoid muscle in case " + std::to_string(i) + "?"},
               {"reponse", "The axillary nerve, from the posterior cord of the brachial plexus."}};
    if (i % 3 == 0) f["question"] = "Quel nerf innerve le muscle deltoïde ? (" + std::to_string(i) + ")";
    // Comes after the question may have turned French, so that the digest is that of the final
    // text: card 15 takes both branches.
    if (i % 5 == 0) f["trad_fr"] = {{"q", "Quel nerf ?"}, {"h", traduction::digest(f)}};
    out.push_back(make_fiche(std::move(f)));
  }
  return out;
}

// The cards are built before the loop, and the sum goes to DoNotOptimize so that the calls cannot
// be optimised away.
void BM_NeedsOver50000Cards(benchmark::State& state) {
  const FicheList all = cards(50000);
  for (auto _ : state) {
    int n = 0;
    for (const auto& f : all) n += traduction::needs(f.get());
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_NeedsOver50000Cards)->Unit(benchmark::kMillisecond);

// A multiple-choice card, so the digest is given nested choices too, one of them without a
// "correct" key.
void BM_DigestOfOneCard(benchmark::State& state) {
  const Fiche f = {{"type", "qcm"},
                   {"question", "Which artery supplies the lateral wall of the left ventricle?"},
                   {"reponse", "The circumflex artery."},
                   {"choices", {{{"text", "Circumflex"}, {"correct", true}}, {{"text", "Right coronary"}}}}};
  for (auto _ : state) benchmark::DoNotOptimize(traduction::digest(f));
}
BENCHMARK(BM_DigestOfOneCard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();

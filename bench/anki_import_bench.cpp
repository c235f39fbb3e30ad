// The Anki text import on large inputs: converting an export of 20,000 notes (classic, cloze and
// styled, no pictures; goal under 1.5 s), an export of 50,000 notes with reversed types, raised
// figures, rules, ordinals and one stray Latin-1 byte in its UTF-8 (goal under 5 s), an export of
// 100,000 unclosed "<script" in one field (goal: a few seconds, under 5 s), a 40 MB file of blank
// lines (goal: under 1 GB; peak_mb is the growth of the resident peak), indexing a media tree of
// 100,000 files on a warm cache (goal under 1.5 s), leaving out duplicates of 20,000 new cards
// against a module of 50,000 (goal under 150 ms), and completing a module of 50,000 cards with the
// pictures a second run found (goal under 300 ms).
//
//   bench_anki_import [--benchmark_...]
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/anki/duplicates.h"
#include "core/anki/images.h"
#include "core/anki/importer.h"
#include "core/storage/record.h"
#include "goals.h"

namespace {

using namespace korvane;

// Converts the export at `path` on each pass; `expected` is the number of cards it must give.
// Each pass is held to `goal_ms`, named `run`.
void import_each_pass(benchmark::State& state, const QTemporaryDir& tmp, const QString& path, size_t expected,
                      double goal_ms, const std::string& run) {
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    auto [cards, report] = anki::import_anki_txt(path, tmp.filePath("images"));
    benchmark::DoNotOptimize(cards.data());
    if (cards.size() != expected) state.SkipWithError("wrong card count");
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), goal_ms, run);
}

// First, so that the growth of the resident memory's peak is this reading's own.
void BM_BlankLines(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("deck.txt");
  std::ofstream(path.toStdString(), std::ios::binary) << std::string(40 * 1000 * 1000, '\n');
  auto peak_kb = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
  };
  const double before = peak_kb();
  for (auto _ : state) {
    auto [cards, report] = anki::import_anki_txt(path, tmp.filePath("images"));
    if (!cards.empty()) state.SkipWithError("cards from blank lines");
  }
  bench::goal_at_most(state, "peak_mb", (peak_kb() - before) / 1024, 1024, "lignes vides");
}
BENCHMARK(BM_BlankLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertExport(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("deck.txt");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "#separator:tab\n#html:true\n#deck column:1\n#tags column:4\n";
    for (int i = 0; i < 20000; ++i) {
      out << "Anat::Membre " << i % 40 << '\t';
      if (i % 3 == 0)
        out << "Le {{c1::nerf ulnaire::nerf}} passe <b>derrière</b> l'épicondyle médial n°" << i
            << "\tRemarque <i>clinique</i> " << i;
      else
        out << "<div>Question <b>n°" << i << "</b> : quel muscle ?</div>\t<ul><li>biceps</li><li>brachial "
            << i << "</li></ul>&nbsp;<br>fin";
      out << "\tanat membre\n";
    }
  }
  import_each_pass(state, tmp, path, 20000, 1500, "20000 notes");
}
BENCHMARK(BM_ConvertExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertLargeExport(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("deck.txt");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "#separator:tab\n#html:true\n#notetype column:1\n#deck column:2\n#tags column:6\n";
    for (int i = 0; i < 50000; ++i) {
      if (i % 4 == 0)
        out << "Basic (and reversed card)\tPharmaco::Doses\tDose " << i << "\t10<sup>-3</sup> mol/L n°" << i
            << "\t\tpharmaco\n";
      else if (i % 4 == 1)
        out << "Cloze\tPharmaco\tLe {{c1::H<sub>2</sub>O}} n°" << i << "\t<b>eau</b>\t\tpharmaco\n";
      else
        out << "Basic\tAnat\t<div>Question <b>n°" << i
            << "</b></div><hr>1<sup>re</sup> cause\t<ul><li>a</li><li>b " << i << "</li></ul>\t\tanat\n";
      // One "°" typed in Latin-1 in the middle: the whole file is read as UTF-8 with its odd byte.
      if (i == 25000)
        out << "Basic\tAnat\tFièvre ?\t38 \xB0"
               "C\t\tanat\n";
    }
  }
  import_each_pass(state, tmp, path, 62501, 5000, "50000 notes");
}
BENCHMARK(BM_ConvertLargeExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnclosedScripts(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("deck.txt");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "q;";
    for (int i = 0; i < 100000; ++i) out << "<script";
    out << "\n";
  }
  import_each_pass(state, tmp, path, 1, 5000, "scripts non fermés");
}
BENCHMARK(BM_UnclosedScripts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexMediaTree(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString root = tmp.filePath("media");
  for (int d = 0; d < 100; ++d) {
    const QString dir = root + QString("/sub%1/inner").arg(d);
    QDir().mkpath(dir);
    for (int f = 0; f < 1000; ++f)
      QFile(dir + QString("/Photo %1_%2.JPG").arg(d).arg(f)).open(QIODevice::WriteOnly);
  }
  anki::ImageResolver(root).find("warm-up.png");  // the tree is in the cache
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    anki::ImageResolver resolver(root);
    auto found = resolver.find("photo99_999.jpg");
    if (!found) state.SkipWithError("not found");
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 1500, "arborescence des médias");
}
BENCHMARK(BM_IndexMediaTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cards numbered from `from`, every tenth with its question picture when `pictures`.
FicheList numbered_cards(int from, int n, bool pictures = true) {
  FicheList out;
  for (int i = from; i < from + n; ++i) {
    Json f = Json::object();
    f["question"] = {{"text", "Question numéro " + std::to_string(i)}, {"styles", Json::array()}};
    f["reponse"] = "Réponse " + std::to_string(i);
    if (pictures && i % 10 == 0) f["image_path"] = "/data/images_stockees/p" + std::to_string(i) + ".png";
    out.push_back(new_fiche(i % 7 == 0 ? "cloze" : "standard", f));
  }
  return out;
}

void BM_SplitDuplicates(benchmark::State& state) {
  auto make = [](int from, int n) { return numbered_cards(from, n); };
  FicheList existing = make(0, 50000), fresh = make(40000, 20000);
  const bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    auto [unique, dups] = anki::split_duplicates(fresh, existing);
    benchmark::DoNotOptimize(unique.data());
    if (dups != 10000) state.SkipWithError("wrong duplicate count");
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 150, "doublons");
}
BENCHMARK(BM_SplitDuplicates)->Unit(benchmark::kMillisecond);

// The run again of a 50,000-note export once its pictures were found: every card of the module
// stands for one new card, a tenth of which bring the picture the first run lacked.
void BM_CompletePictures(benchmark::State& state) {
  const FicheList fresh = numbered_cards(0, 50000);
  bench::MeanTime timed(bench::MeanTime::THREAD_CPU);
  for (auto _ : state) {
    timed.pause();
    const FicheList existing = numbered_cards(0, 50000, false);
    timed.resume();
    anki::Completion done = anki::complete_pictures(fresh, existing);
    auto [unique, dups] = anki::split_duplicates(done.rest, existing);
    benchmark::DoNotOptimize(unique.data());
    if (done.completed != 5000 || done.duplicates != 45000 || !unique.empty())
      state.SkipWithError("wrong completion");
  }
  bench::goal_at_most(state, "mean_ms", timed.ms(state), 300, "complétion des images");
}
BENCHMARK(BM_CompletePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

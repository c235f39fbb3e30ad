// A large module shared as an open pack, through the windows the student uses.
//
//   bench_open_pack [--benchmark_...]
//
// BM_ExportThroughItsWindow/N: the "Exporter des cartes" window opened over a module of N cards
// (50,000 and 200,000) and its export run as the student runs it. peak_mb is the growth of the
// resident memory's peak over the memory at rest (the cards loaded); goal: at most twice the written
// pack (pack_mb) and 100 MB. The pack must read back to the same cards.
// BM_ImportBackLongestBlock/N: that pack imported back through the import command, into a
// collection without the module. longest_block_ms is the longest the interface thread went without
// turning its event loop, from the command until the cards are saved; goal: under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "core/packs/library.h"
#include "core/packs/open_pack.h"
#include "core/state/state.h"
#include "goals.h"
#include "qt_main.h"
#include "resident.h"
#include "ui/cards_io/export_window.h"
#include "ui/cards_io/pack_import.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

struct Link : AppLink {
  QWidget* main = nullptr;
  const Json* config() const override { return nullptr; }
  const Theme* theme() const override { return nullptr; }
  QWidget* window() const override { return main; }
};

// The peak of the resident memory since it was last reset, in bytes.
size_t resident_peak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}

std::string words(int seed) {
  std::mt19937 gen{static_cast<unsigned>(seed)};
  std::string out;
  for (int w = 0; w < 12; ++w) {
    if (w) out += ' ';
    for (int c = 3 + int(gen() % 6); c > 0; --c) out += char('a' + gen() % 26);
  }
  return out;
}

FicheList module_of(int count) {
  FicheList cards;
  cards.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    Json card = {{"type", "standard"},
                 {"question", "Quelle est l'innervation du muscle n° " + std::to_string(i) + " du membre ?"},
                 {"reponse", "Le nerf " + std::to_string(i * 7919 % 100003) + ", racines C5-C6"},
                 // Words of their own, as students write them: the pack holds about 75 bytes a card.
                 {"note", words(i)},
                 {"uid", "u" + std::to_string(i)},
                 {"interval", i % 40},
                 {"repetition", i % 5},
                 {"ease", 2.3},
                 {"due_date", "2026-01-20"},
                 {"revlog", Json::array({{"2025-12-01", 3, 4}, {"2025-12-05", 4, 9}})}};
    if (i % 3 == 0) card["favori"] = true;
    cards.push_back(make_fiche(std::move(card)));
  }
  return cards;
}

// A collection of one large module, its pack written once by the first benchmark for the second.
struct Shared {
  QTemporaryDir root;
  std::string data, images, pack;
  std::unique_ptr<AppState> state;
  QWidget main;
  Link link;
  int cards = 0;

  explicit Shared(int count) : cards(count) {
    data = root.filePath("donnees").toStdString();
    images = data + "/images";
    pack = root.filePath("grand.korvane").toStdString();
    fs::create_directories(images);
    AppStateOptions o;
    o.data_dir = data;
    state = std::make_unique<AppState>(std::move(o));
    link.main = &main;
  }
};

// The export's and the pack import's program: the shared state, window and link, the light theme.
template <class Host>
class BenchHost : public Host {
 public:
  explicit BenchHost(Shared& sh) : sh_(sh) {}
  AppState& state() const override { return *sh_.state; }
  const Theme& theme() const override { return theme_; }
  QWidget* main_window() const override { return &sh_.main; }
  const AppLink* link() const override { return &sh_.link; }
  QString images_dir() const override { return QString::fromStdString(sh_.images); }

 protected:
  Shared& sh_;

 private:
  Theme theme_{"clair"};
};

class BenchExportHost : public BenchHost<cards_io::ExportHost> {
 public:
  using BenchHost::BenchHost;
  std::optional<std::string> module() const override { return "Grand"; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&) const override {
    return QString::fromStdString(sh_.pack);
  }
};

class BenchPackImportHost : public BenchHost<cards_io::PackImportHost> {
 public:
  BenchPackImportHost(Shared& sh, packs::PackLibrary& library) : BenchHost(sh), library_(library) {}
  packs::PackLibrary* library() const override { return &library_; }
  void refresh() const override {}

 private:
  packs::PackLibrary& library_;
};

// Kept from one benchmark to the next, and let go before the application ends: its window and
// state cannot outlive it.
std::unique_ptr<Shared> current;

Shared& shared(int count) {
  if (!current || current->cards != count) {
    current.reset();
    current = std::make_unique<Shared>(count);
  }
  return *current;
}

// Every box answered at once, as the student who reads and closes it.
void answer_boxes() {
  set_notifier([](const BoxRequest&) { return BoxAnswer{.yes = true}; });
}

void BM_ExportThroughItsWindow(benchmark::State& s) {
  const int count = int(s.range(0));
  Shared& sh = shared(count);
  sh.state->data.set("Grand", make_fiche_list(module_of(count)));
  answer_boxes();
  const BenchExportHost host(sh);
  size_t peak = 0;
  for (auto _ : s) {
    fs::remove(sh.pack);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const size_t before = bench::resident_bytes();
    {
      cards_io::ExportPackWindow window(host, "Grand");
      if (!window.start()) s.SkipWithError("the export did not end well");
    }
    const size_t top = resident_peak();
    peak = std::max(peak, top > before ? top - before : 0);
  }
  const double pack_mb = double(fs::file_size(sh.pack)) / 1e6;
  // The same cards back, as another student reads them.
  auto back = packs::read_open_pack(sh.pack, sh.data + "/autre");
  const FicheList& mine = *sh.state->data.get("Grand");
  bool same = back.modules.size() == 1 && back.modules[0].second.size() == mine.size();
  for (size_t i = 0; same && i < mine.size(); ++i) {
    const Fiche& a = *mine[i];
    const Fiche& b = *back.modules[0].second[i];
    same = a["question"] == b["question"] && a["reponse"] == b["reponse"] && a["type"] == b["type"];
  }
  if (!same) s.SkipWithError("the pack does not read back to the same cards");
  s.counters["pack_mb"] = pack_mb;
  bench::goal_at_most(s, "peak_mb", double(peak) / 1e6, 2 * pack_mb + 100, std::to_string(count));
}

void BM_ImportBackLongestBlock(benchmark::State& s) {
  const int count = int(s.range(0));
  Shared& sh = shared(count);
  if (!fs::exists(sh.pack)) {
    s.SkipWithError("run BM_ExportThroughItsWindow first");
    return;
  }
  answer_boxes();
  packs::PackLibraryOptions lo;
  lo.data_dir = sh.data;
  packs::PackLibrary library(std::move(lo));
  const BenchPackImportHost host(sh, library);
  double longest = 0;
  for (auto _ : s) {
    s.PauseTiming();
    sh.state->data.erase("Grand");
    s.ResumeTiming();
    // A tick at every turn of the loop: the longest gap between two is the longest block.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
      const qint64 now = clock.nsecsElapsed();
      gap = std::max(gap, now - last);
      last = now;
    });
    tick.start();
    cards_io::import_pack(host, QString::fromStdString(sh.pack));
    // Until the cards are saved, the save's own turn on the interface thread included.
    while (sh.state->save_pending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    gap = std::max(gap, clock.nsecsElapsed() - last);
    longest = std::max(longest, double(gap) / 1e6);
    const FicheListRef list = sh.state->data.get("Grand");
    if (!list || int(list->size()) != count) s.SkipWithError("the cards did not come back");
  }
  bench::goal_at_most(s, "longest_block_ms", longest, 100, std::to_string(count));
}

}  // namespace

// Each import follows the export of its size, which writes the pack it reads.
BENCHMARK(BM_ExportThroughItsWindow)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportBackLongestBlock)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportThroughItsWindow)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ImportBackLongestBlock)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv, [] { current.reset(); });
}

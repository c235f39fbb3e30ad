// Content packs at the sizes a large pack reaches.
//
//   bench_packs [--benchmark_...]
//
// Merging a signed pack of 20,000 cards and 5,000 pictures, with 20,000 progress records, into the
// state (under 250 ms); writing that progress (under 80 ms); a 2 MB picture read from the pack and
// checked (under 10 ms), then from the cache (50 µs); the full check of a 1 GiB pack set beside
// one SHA-256 pass over the same file (within 1.3 times). An open pack of 5,000 cards and 2,000
// pictures (300 MB) written beside copying those pictures with cp, and read back beside storing
// them through ImageStore (within 1.5 times each; the second, times_imagestore, measured in turn
// with the store in one benchmark). A memory bomb of 85 million empty cards refused
// in a process that stays under 2 GB at its peak (the figure is the counter peak_MiB). The
// manifest of 5,000 pictures and the pack.json of 20,000 cards read by our bounded reader, each
// beside nlohmann's own parser reading the same bytes into the same record, unbounded.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/core/packs/pack_fixture.h"
#include "../tests/support/png_bytes.h"
#include "core/ai/settings.h"
#include "core/packs/library.h"
#include "core/packs/open_pack.h"
#include "core/packs/pack_file.h"
#include "core/state/state.h"
#include "core/storage/imagestore.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/signature.h"
#include "goals.h"
#include "qt_main.h"

namespace fs = std::filesystem;
using namespace korvane;
using namespace korvane::testing;

namespace {

constexpr int CARDS = 20000;
constexpr int PICTURES = 5000;
// The open pack read back, within this many times the same pictures stored through ImageStore.
// The reading unpacks and decodes the pictures on helper threads while it hashes and links each
// into the store, where ImageStore hashes and copies: about 0.8 on a machine at rest, up to 1.5
// when other work holds the processors the helpers wait for.
constexpr double IMPORT_TIMES_IMAGESTORE = 1.5;

std::string noise(size_t size, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::string bytes(size, '\0');
  for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
    const auto v = rng();
    std::memcpy(bytes.data() + k, &v, 8);
  }
  return bytes;
}

struct BigPack {
  QTemporaryDir root;
  TestKey key;
  std::string data;
  std::unique_ptr<AppState> state;
  std::unique_ptr<packs::PackLibrary> library;

  BigPack() {
    data = root.path().toStdString();
    fs::create_directories(data + "/packs");
    PackRecipe recipe;
    recipe.id = "grand";
    Json progress = Json::object();
    for (int m = 0; m < 20; ++m) {
      Json cards = Json::array();
      for (int i = 0; i < CARDS / 20; ++i) {
        const int n = m * (CARDS / 20) + i;
        std::string uid = "u" + std::to_string(n);
        Json card =
            pack_card("Question " + std::to_string(n) + " sur le rythme cardiaque et ses troubles",
                      {{"uid", uid}, {"reponse", "Une réponse de taille ordinaire, " + std::to_string(n)}});
        if (n % 4 == 0) card["image_paths"] = Json::array({"p" + std::to_string(n / 4) + ".png"});
        cards.push_back(card);
        progress[uid] = {{"interval", n % 30}, {"repetition", 2}, {"ease", 2.5}, {"due_date", "2026-01-20"}};
      }
      recipe.modules["Module " + std::to_string(m)] = cards;
    }
    for (int i = 0; i < PICTURES; ++i)
      recipe.images.push_back({"p" + std::to_string(i) + ".png", noise(256, i)});
    recipe.images.push_back({"grande.png", noise(2 << 20, 99)});
    write_pack(data + "/packs/grand.korvane", recipe, key);
    atomic_write_json(data + "/" + packs::PROGRESS_FILE, progress);
    AppStateOptions o;
    o.data_dir = data;
    state = std::make_unique<AppState>(std::move(o));
    packs::PackLibraryOptions lo;
    lo.data_dir = data;
    lo.key_b64 = key.public_b64();
    library = std::make_unique<packs::PackLibrary>(std::move(lo));
    library->attach(*state);
  }
};

BigPack& big() {
  static BigPack pack;
  return pack;
}

void BM_LoadInto(benchmark::State& s) {
  BigPack& p = big();
  for (auto _ : s) p.library->load_into(*p.state);
  s.counters["cards"] = double(p.state->data.get("Module 0")->size() * 20);
}

void BM_SaveProgress(benchmark::State& s) {
  BigPack& p = big();
  p.library->load_into(*p.state);
  for (auto _ : s) p.library->save_progress(*p.state);
}

void BM_ImageBytesFromThePack(benchmark::State& s) {
  BigPack& p = big();
  packs::PackReader reader(p.data + "/packs/grand.korvane");
  Json manifest = packs::verified_manifest(reader, p.key.public_b64());
  // What image_bytes does on a miss: the listed entry read and checked.
  for (auto _ : s)
    benchmark::DoNotOptimize(packs::read_listed(reader, manifest, "images/grande.png", MAX_PACK_IMAGE_BYTES));
}

void BM_ImageBytesCached(benchmark::State& s) {
  BigPack& p = big();
  p.library->load_into(*p.state);
  p.library->image_bytes("pack://grand/images/grande.png");
  for (auto _ : s) benchmark::DoNotOptimize(p.library->image_bytes("pack://grand/images/grande.png"));
}

struct GigaPack {
  QTemporaryDir root;
  TestKey key;
  std::string path;
  GigaPack() {
    path = root.path().toStdString() + "/giga.korvane";
    PackRecipe recipe;
    recipe.id = "giga";
    recipe.modules = {{"Giga", Json::array({pack_card("Q")})}};
    for (int i = 0; i < 11; ++i)
      recipe.images.push_back({"g" + std::to_string(i) + ".png", noise(95 << 20, i)});
    write_pack(path, recipe, key);
  }
};

GigaPack& giga() {
  static GigaPack pack;
  return pack;
}

void BM_InstallCheckOf1GiB(benchmark::State& s) {
  GigaPack& g = giga();
  for (auto _ : s) {
    packs::PackReader reader(g.path);
    benchmark::DoNotOptimize(packs::check_pack(reader, g.key.public_b64()));
  }
  s.counters["bytes"] = double(fs::file_size(g.path));
}

void BM_OneSha256PassOverThatFile(benchmark::State& s) {
  GigaPack& g = giga();
  std::vector<char> block(1 << 20);
  for (auto _ : s) {
    std::ifstream in(g.path, std::ios::binary);
    Sha256 sha;
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0)
      sha.add(block.data(), size_t(in.gcount()));
    benchmark::DoNotOptimize(sha.hex());
  }
}

// The open pack of a shared module: 5,000 cards and 2,000 pictures of 150 KB (300 MB).
struct SharedModule {
  QTemporaryDir root;
  std::string images, pack;
  packs::ModuleCards modules;
  SharedModule() {
    const fs::path base = root.path().toStdString();
    images = (base / "images_stockees").string();
    pack = (base / "partage.korvane").string();
    fs::create_directories(images);
    std::vector<std::string> files;
    for (int i = 0; i < 2000; ++i) {
      files.push_back(images + "/planche_" + std::to_string(i) + ".png");
      // Sizes differ, as photographed plates do, so that the store's search by size stays short.
      // Pictures that decode, as every picture an import takes in must.
      std::ofstream(files.back(), std::ios::binary)
          << korvane::testing::tagged_png(noise(64, 1000 + i), 140 * 1024 + size_t(i) * 10);
    }
    FicheList cards;
    for (int i = 0; i < 5000; ++i) {
      Json card = pack_card("Question " + std::to_string(i));
      if (i < 2000) card["image_path"] = files[i];
      cards.push_back(make_fiche(std::move(card)));
    }
    modules = {{"Partage", std::move(cards)}};
    packs::write_open_pack(pack, modules, {{"title", "Partage"}}, images);
  }
};

SharedModule& shared() {
  static SharedModule module;
  return module;
}

void BM_ExportOpenPack(benchmark::State& s) {
  SharedModule& m = shared();
  const std::string dest = m.root.path().toStdString() + "/export.korvane";
  for (auto _ : s) {
    // As for cp below, the last run's file goes outside the timing: replacing it would time the
    // file system dropping 300 MB and flushing the new file, which a first export never pays.
    s.PauseTiming();
    fs::remove(dest);
    s.ResumeTiming();
    packs::write_open_pack(dest, m.modules, {{"title", "Partage"}}, m.images);
  }
}

void BM_CopyThosePicturesWithCp(benchmark::State& s) {
  SharedModule& m = shared();
  const std::string dest = m.root.path().toStdString() + "/copie";
  for (auto _ : s) {
    s.PauseTiming();
    fs::remove_all(dest);
    s.ResumeTiming();
    if (std::system(("cp -r '" + m.images + "' '" + dest + "'").c_str()) != 0) s.SkipWithError("cp");
  }
}

void store_through_imagestore(const SharedModule& m, const std::string& dest) {
  ImageStore store(dest);
  for (const auto& e : fs::directory_iterator(m.images)) store.store(e.path().string());
}

// Each reading follows the same pictures stored through ImageStore (outside the timing), so that
// both meet the same load of the machine; times_imagestore is the ratio of their sums.
void BM_ImportOpenPack(benchmark::State& s) {
  SharedModule& m = shared();
  const std::string dest = m.root.path().toStdString() + "/importees";
  const std::string beside = m.root.path().toStdString() + "/stockees_a_cote";
  qint64 imported = 0, stored = 0;
  QElapsedTimer clock;
  for (auto _ : s) {
    s.PauseTiming();
    fs::remove_all(dest);
    fs::remove_all(beside);
    clock.start();
    store_through_imagestore(m, beside);
    stored += clock.nsecsElapsed();
    s.ResumeTiming();
    clock.start();
    benchmark::DoNotOptimize(packs::read_open_pack(m.pack, dest));
    imported += clock.nsecsElapsed();
  }
  s.counters["imagestore_ms"] = double(stored) / 1e6 / double(s.iterations());
  bench::goal_at_most(s, "times_imagestore", double(imported) / double(stored), IMPORT_TIMES_IMAGESTORE);
}

void BM_StoreThosePicturesThroughImageStore(benchmark::State& s) {
  SharedModule& m = shared();
  const std::string dest = m.root.path().toStdString() + "/stockees";
  for (auto _ : s) {
    s.PauseTiming();
    fs::remove_all(dest);
    s.ResumeTiming();
    store_through_imagestore(m, dest);
  }
}

// The memory bomb: 85 million empty cards, a 255 MB pack.json in a ZIP of about 250 KB, written
// by another ZIP writer than ours as it streams.
std::string bomb_pack(const std::string& dir) {
  const std::string path = dir + "/bombe.korvane";
  const std::string script =
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "f=z.open('pack.json','w',force_zip64=True)\n"
      "f.write(b'{\"format\":\"3.0\",\"modules\":{\"M\":[')\n"
      "chunk=b'{},'*1000000\n"
      "for _ in range(85): f.write(chunk)\n"
      "f.write(b'{}]}}')\n"
      "f.close()\n"
      "z.close()\n";
  std::ofstream(dir + "/bombe.py") << script;
  if (std::system(("python3 '" + dir + "/bombe.py' '" + path + "'").c_str()) != 0) return {};
  return path;
}

// Refusing it: the time, and the peak memory of a process that does nothing else (the child's).
void BM_BombPackRefused(benchmark::State& s) {
  QTemporaryDir root;
  const std::string pack = bomb_pack(root.path().toStdString());
  if (pack.empty()) {
    s.SkipWithError("python3");
    return;
  }
  long peak_kib = 0;
  for (auto _ : s) {
    const pid_t child = fork();
    if (child == 0) {
      try {
        packs::read_open_pack(pack, root.path().toStdString() + "/images");
      } catch (const packs::PackError&) {
        _exit(0);
      }
      _exit(1);  // read whole: not refused
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) s.SkipWithError("the bomb was not refused");
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  s.counters["peak_MiB"] = double(peak_kib) / 1024;
}

// A manifest listing 5,000 pictures, and a pack.json of 20,000 cards in 40 modules.
const std::string& manifest_bytes() {
  static const std::string bytes = [] {
    Json files = Json::object();
    for (int i = 0; i < 5000; ++i)
      files["images/planche_" + std::to_string(i) + ".png"] = {{"sha256", std::string(64, 'a')},
                                                               {"taille", 61440 + i}};
    return dump_json(Json{{"id", "anatomie"}, {"modules", {"M"}}, {"fichiers", files}});
  }();
  return bytes;
}
const std::string& pack_json_bytes() {
  static const std::string bytes = [] {
    Json modules = Json::object();
    for (int m = 0; m < 40; ++m) {
      Json cards = Json::array();
      for (int i = 0; i < 500; ++i)
        cards.push_back({{"uid", "u" + std::to_string(m * 500 + i)},
                         {"question", "Quelle est l'innervation du muscle n° " + std::to_string(i) + " ?"},
                         {"reponse", "Le nerf " + std::to_string(i)},
                         {"tags", {"anatomie", "membre"}},
                         {"ease", 2.5}});
      modules["Module " + std::to_string(m)] = cards;
    }
    return dump_json(Json{{"format", "3.0"}, {"modules", modules}});
  }();
  return bytes;
}

void read_json(benchmark::State& s, const std::string& bytes, bool ours) {
  for (auto _ : s) {
    Json j = ours ? packs::read_pack_json(bytes) : Json::parse(bytes);
    benchmark::DoNotOptimize(j);
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(bytes.size()));
}
void BM_ReadManifestOf5000Pictures(benchmark::State& s) {
  read_json(s, manifest_bytes(), true);
}
void BM_ReadManifestOf5000PicturesByNlohmann(benchmark::State& s) {
  read_json(s, manifest_bytes(), false);
}
void BM_ReadPackJsonOf20000Cards(benchmark::State& s) {
  read_json(s, pack_json_bytes(), true);
}
void BM_ReadPackJsonOf20000CardsByNlohmann(benchmark::State& s) {
  read_json(s, pack_json_bytes(), false);
}

}  // namespace

BENCHMARK(BM_ReadManifestOf5000Pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManifestOf5000PicturesByNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackJsonOf20000Cards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackJsonOf20000CardsByNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombPackRefused)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportOpenPack)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CopyThosePicturesWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportOpenPack)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_StoreThosePicturesThroughImageStore)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_LoadInto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImageBytesFromThePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageBytesCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstallCheckOf1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OneSha256PassOverThatFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}

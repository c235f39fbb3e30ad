// Backups at the sizes a student reaches, and the message card's animated background.
//
//   bench_backup [--benchmark_...]
//
// Daily run: 50,000 cards (a cards file of about 40 MB) beside 5,000 pictures already mirrored
// and unchanged (under 2 s). Full backup of 5,000 pictures, set beside copying the same pictures
// with cp (the backup must reach at least 80 % of cp's speed) and beside libzip writing the same
// archive (the data files deflated, the pictures stored), the library our own writer stands in for. The card
// background: the CPU time of one second of its animation, 25 steps and frames (under 2 % of a core, 20 ms a
// second).
#include <benchmark/benchmark.h>

#include <zip.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_cards.h"
#include "core/backup/backup.h"
#include "core/storage/json_format.h"
#include "goals.h"
#include "ui/messages/party.h"

namespace fs = std::filesystem;

namespace {

constexpr int PICTURES = 5000;
constexpr int CARDS = 50000;

// A data folder with the cards file and `PICTURES` pictures of realistic size (about 60 KB of
// incompressible bytes each, as a photographed plate is).
struct DataFolder {
  QTemporaryDir root;
  korvane::BackupFolders folders;
  long long picture_bytes = 0;

  explicit DataFolder(int cards_count) {
    const fs::path data = fs::path(root.path().toStdString()) / "data";
    const fs::path images = data / "images_stockees";
    fs::create_directories(images);
    folders = {data.string(), images.string()};
    korvane_bench::Generator gen;
    const std::string cards = korvane::dump_json(gen.collection(cards_count, 40));
    std::ofstream(data / "modules_fiches.json", std::ios::binary) << cards;
    for (const char* name : {"config_app.json", "historique_revisions.json", "tasks.json"})
      std::ofstream(data / name, std::ios::binary) << "{}";
    std::mt19937_64 rng(7);
    std::string bytes(60 * 1024, '\0');
    for (int i = 0; i < PICTURES; ++i) {
      for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
        const auto v = rng();
        std::memcpy(bytes.data() + k, &v, 8);
      }
      std::ofstream(images / ("planche_" + std::to_string(i) + ".png"), std::ios::binary) << bytes;
      picture_bytes += static_cast<long long>(bytes.size());
    }
  }
};

DataFolder& data_folder() {
  static DataFolder folder(CARDS);
  return folder;
}

// The same pictures beside a small collection: the full backup's time is then the pictures'.
DataFolder& pictures_folder() {
  static DataFolder folder(200);
  return folder;
}

void BM_DailyRunWithAMirrorUpToDate(benchmark::State& state) {
  DataFolder& data = data_folder();
  QTemporaryDir out;
  const std::string dest = out.path().toStdString();
  korvane::auto_create(dest, 3, data.folders);  // the mirror is made once, then only checked
  double total_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& archive : korvane::auto_list(dest)) fs::remove(archive);  // one archive a day
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(korvane::auto_create(dest, 3, data.folders));
    total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  bench::goal_at_most(state, "mean_ms", 1e3 * total_s / static_cast<double>(state.iterations()), 2000,
                      "sauvegarde du jour");
}

// cp's mean time over the pictures, once its benchmark ran (it runs before the full backup's).
double& cp_seconds() {
  static double seconds = 0;
  return seconds;
}

void BM_FullBackupOfThePictures(benchmark::State& state) {
  DataFolder& data = pictures_folder();
  QTemporaryDir out;
  const std::string dest = out.path().toStdString() + "/sauvegarde.zip";
  double total_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(korvane::backup_create(dest, {}, data.folders));
    total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    fs::remove(dest);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * data.picture_bytes);
  // Speeds over the same bytes: cp's time over ours.
  if (cp_seconds() > 0)
    bench::goal_at_least(state, "cp_speed_ratio",
                         cp_seconds() / (total_s / static_cast<double>(state.iterations())), 0.8,
                         "sauvegarde complète");
}

// The yardstick: the same pictures copied by cp into a fresh folder.
void BM_CopyThePicturesWithCp(benchmark::State& state) {
  DataFolder& data = pictures_folder();
  QTemporaryDir out;
  const std::string target = out.path().toStdString() + "/copie";
  const std::string command = "cp -r '" + data.folders.images_dir + "' '" + target + "'";
  double total_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp a échoué");
    total_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * data.picture_bytes);
  cp_seconds() = total_s / static_cast<double>(state.iterations());
}

// The same archive written by libzip: each data file deflated, each picture stored, as a backup
// lays them out.
void BM_FullBackupThroughLibzip(benchmark::State& state) {
  DataFolder& data = pictures_folder();
  QTemporaryDir out;
  const std::string dest = out.path().toStdString() + "/sauvegarde.zip";
  for (auto _ : state) {
    int err = 0;
    zip_t* z = zip_open(dest.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
      state.SkipWithError("zip_open");
      return;
    }
    const auto add = [&](const fs::path& file, const std::string& name, zip_int32_t method) {
      zip_source_t* src = zip_source_file(z, file.c_str(), 0, -1);
      const zip_int64_t at = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
      if (at < 0 || zip_set_file_compression(z, zip_uint64_t(at), method, 0) != 0)
        state.SkipWithError(zip_strerror(z));
    };
    for (const auto& e : fs::directory_iterator(data.folders.data_dir))
      if (e.is_regular_file()) add(e.path(), e.path().filename().string(), ZIP_CM_DEFLATE);
    for (const auto& e : fs::directory_iterator(data.folders.images_dir))
      add(e.path(), "images_stockees/" + e.path().filename().string(), ZIP_CM_STORE);
    if (zip_close(z) != 0) {
      state.SkipWithError(zip_strerror(z));
      zip_discard(z);
    }
    state.PauseTiming();
    fs::remove(dest);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * data.picture_bytes);
}

// One second of the birthday card's background: 25 steps of 40 ms, each followed by its frame,
// measured in CPU time of the process.
void BM_CardBackgroundOneSecond(benchmark::State& state) {
  korvane::Party party(QStringLiteral("anniversaire"));
  party.resize(560, 420);
  QImage frame(party.size() * 2, QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(2);
  party.render(&frame);
  const bench::MeanTime cpu(bench::MeanTime::PROCESS_CPU);
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) {
      party.step();  // what the window repaints: the step's region over the last frame
      party.render(&frame, party.last_dirty.boundingRect().topLeft(), party.last_dirty, {});
    }
  }
  // The CPU time of one second of animation over that second: the share of one core.
  bench::goal_at_most(state, "core_pct", cpu.ms(state) / 10.0, 2.0, "fond de carte");
}

}  // namespace

BENCHMARK(BM_DailyRunWithAMirrorUpToDate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyThePicturesWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullBackupOfThePictures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullBackupThroughLibzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CardBackgroundOneSecond)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");  // the card's background is measured on a 2× screen
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

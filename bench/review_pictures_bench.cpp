// The review's memory with large card pictures: six pictures of 10,000 × 10,000 pixels (PNG files of
// a few hundred kilobytes, which the card form takes in) shown one after the other in the card
// view's picture widget, fitted to a window of 1,100 × 700 as the card page fits them, the next
// card's pictures read ahead as the review window does. Goal: a resident peak under 1.5 GB (decoded
// whole, each picture took 400 MB, and the cache kept 48 of them).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/review/images.h"
#include "core/storage/fiche.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/review/scaled_image.h"

namespace korvane {
namespace {

constexpr int SIDE = 10000;
constexpr int PICTURES = 6;
constexpr double GOAL_MB = 1536;

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void chunk(std::ofstream& file, const char* type, const std::string& data) {
  std::string out;
  put32(out, std::uint32_t(data.size()));
  const std::string body = type + data;
  out += body;
  put32(out, std::uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                                 uInt(body.size()))));
  file.write(out.data(), std::streamsize(out.size()));
}

// An RGB PNG of SIDE × SIDE in bands of colour, compressed row by row: the whole picture is never in
// memory here, so that the peak measured is the review's own.
void write_large_png(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file.write("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, SIDE);
  put32(header, SIDE);
  header += std::string{8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(file, "IHDR", header);
  z_stream z{};
  deflateInit(&z, 6);
  std::vector<unsigned char> row(1 + 3 * size_t(SIDE)), out(1 << 16);
  std::string idat;
  for (int y = 0; y < SIDE; ++y) {
    row[0] = 0;
    for (int x = 0; x < SIDE; ++x) {
      unsigned char* p = &row[1 + 3 * size_t(x)];
      p[0] = static_cast<unsigned char>((x / 500) * 12);
      p[1] = static_cast<unsigned char>((y / 500) * 12);
      p[2] = 160;
    }
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == SIDE ? Z_FINISH : Z_NO_FLUSH;
    int ret = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      ret = deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
    if (idat.size() > (1u << 20)) {
      chunk(file, "IDAT", idat);
      idat.clear();
    }
  }
  deflateEnd(&z);
  if (!idat.empty()) chunk(file, "IDAT", idat);
  chunk(file, "IEND", {});
}

// The resident peak of the process in MB, and its reset (so that the setup does not count).
double peak_mb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return 0;
}
bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return bool(clear.flush());
}

void BM_SixLargePicturesOneAfterTheOther(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string first = QDir(dir.path()).filePath(QStringLiteral("p0.png")).toStdString();
  write_large_png(first);
  std::vector<QString> paths;
  for (int i = 0; i < PICTURES; ++i) {
    paths.push_back(QDir(dir.path()).filePath(QStringLiteral("p%1.png").arg(i)));
    if (i > 0) QFile::copy(QString::fromStdString(first), paths.back());
  }
  const double file_kb = double(QFile(paths[0]).size()) / 1024;
  double peak = 0;
  for (auto _ : state) {
    clear_image_cache();
    const bool reset = reset_peak();
    const double base = peak_mb();
    std::unique_ptr<ScaledImage> shown;
    for (int i = 0; i < PICTURES; ++i) {
      // The card page replaces the card's picture; the review window reads the next one ahead.
      shown = std::make_unique<ScaledImage>(paths[size_t(i)]);
      shown->fit(1100, 700);
      if (i + 1 < PICTURES)
        preload_later(make_fiche(Json{{"image_path", paths[size_t(i) + 1].toStdString()}}), 0);
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(shown->pixmap().cacheKey());
    peak = reset ? peak_mb() : peak_mb() - base;
    shown.reset();
  }
  state.counters["file_kb"] = file_kb;
  bench::goal_at_most(state, "peak_mb", peak, GOAL_MB);
}
BENCHMARK(BM_SixLargePicturesOneAfterTheOther)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv, [] { korvane::clear_image_cache(); });
}

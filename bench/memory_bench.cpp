// The memory a loaded cards file takes, and what quitting costs, for each allocator at hand.
//
//   bench_memory [--benchmark_...]
//
// Builds 50,000 cards as bench_json does and writes them to a temporary file. Each benchmark runs
// this program again as a child that reads the file with load_collection (the program's reading:
// up to 8 threads) and reports, against the file's size:
//   rss_mb, ratio   growth of the resident memory over the first read, and that growth over the
//                   file's size (the collection must stay within 4 times the file)
//   heap_mb         bytes handed out by malloc for it (glibc's own figure; 0 elsewhere)
//   payload_mb      the bytes its records themselves take, counted by walking them: what no
//                   allocator can do without (the rest of rss_mb is the allocator's and the
//                   program's own)
//   revlog_mb       the part of payload_mb in the cards' review logs ("revlog"): a list of three
//                   values for each review, the largest part of a card in memory
//   read_ms         the read (best of 5)
//   free_ms         freeing the collection, as a quit that walks it would (mean of 5)
//   keep_ms         handing it to a holder that is never destroyed, as the program's quit does
// The child runs on glibc's malloc, and on mimalloc and jemalloc put before it with LD_PRELOAD:
// this program alone is linked with no allocator of its own, so that the three are compared in
// one run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_cards.h"
#include "core/storage/jsonio.h"
#include "goals.h"
#include "resident.h"

namespace {

constexpr int CARDS = 50000;
constexpr int MODULES = 125;
constexpr int READS = 5;

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

size_t malloc_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The bytes a text's record takes beyond its inline form (a short one lives in the object).
size_t text_bytes(const std::string& s) {
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

// The heap bytes a value's own records take: its text, list or map, and all it holds.
size_t record_bytes(const korvane::Json& v) {
  using korvane::Json;
  if (const auto* s = v.get_ptr<const Json::string_t*>()) return sizeof(*s) + text_bytes(*s);
  if (const auto* b = v.get_ptr<const Json::binary_t*>()) return sizeof(*b) + b->capacity();
  size_t bytes = 0;
  if (const auto* a = v.get_ptr<const Json::array_t*>()) {
    bytes = sizeof(*a) + a->capacity() * sizeof(Json);
    for (const Json& item : *a) bytes += record_bytes(item);
  } else if (const auto* o = v.get_ptr<const Json::object_t*>()) {
    bytes = sizeof(*o) + o->capacity() * sizeof(Json::object_t::value_type);
    for (const auto& [key, item] : *o)
      bytes += (key.interned() ? 0 : sizeof(std::string) + text_bytes(key)) + record_bytes(item);
  }
  return bytes;
}

// A shared record's control block and value, as make_shared lays them out.
template <typename T>
constexpr size_t SHARED_BYTES = sizeof(T) + 2 * sizeof(int) + sizeof(void*);

struct Payload {
  size_t bytes = 0, revlog = 0;
};

Payload collection_bytes(const korvane::ModuleCollection& data) {
  Payload out;
  out.bytes = data.entries().capacity() * sizeof(korvane::ModuleCollection::Entry);
  for (const auto& [name, list] : data) {
    out.bytes += text_bytes(name);
    if (!list) continue;
    out.bytes += SHARED_BYTES<korvane::FicheList> + list->capacity() * sizeof(korvane::FicheRef);
    for (const auto& card : *list) {
      if (!card) continue;
      out.bytes += SHARED_BYTES<korvane::Fiche> + record_bytes(*card);
      if (card->is_object())
        if (const auto log = card->find("revlog"); log != card->end()) out.revlog += record_bytes(*log);
    }
  }
  return out;
}

korvane::ModuleCollection read_or_die(const std::string& path) {
  auto [data, error] = korvane::load_collection(path);
  if (error || data.size() != size_t(MODULES)) {
    std::cerr << "read failed: " << error.value_or("wrong module count") << "\n";
    std::abort();
  }
  return std::move(data);
}

// The child: prints "rss heap read free keep payload revlog" (bytes, bytes, ms, ms, ms, bytes, bytes)
// on one line.
int child(const std::string& path) {
  const size_t rss0 = bench::resident_bytes();
  const size_t heap0 = malloc_in_use();
  double best_read = 1e9, total_free = 0, keep = 0;
  size_t rss = 0, heap = 0;
  Payload payload;
  for (int i = 0; i < READS; ++i) {
    auto t0 = clock_type::now();
    auto data = read_or_die(path);
    best_read = std::min(best_read, ms_since(t0));
    if (i == 0) {
      korvane::settle_file_buffers();  // the file's bytes are not the collection's
      rss = bench::resident_bytes() - rss0;
      heap = malloc_in_use() - heap0;
      payload = collection_bytes(data);
    }
    t0 = clock_type::now();
    if (i + 1 < READS) {
      { auto gone = std::move(data); }
      total_free += ms_since(t0);
    } else {
      static auto* kept = new korvane::ModuleCollection;
      *kept = std::move(data);
      keep = ms_since(t0);
    }
  }
  std::printf("%zu %zu %f %f %f %zu %zu\n", rss, heap, best_read, total_free / (READS - 1), keep,
              payload.bytes, payload.revlog);
  std::fflush(stdout);
  return 0;
}

struct Fixture {
  std::string path;
  std::string self;
  size_t bytes = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_LoadedCollection(benchmark::State& state, const char* preload) {
  const Fixture& f = fixture();
  if (*preload && !std::filesystem::exists(preload)) {
    state.SkipWithError((std::string(preload) + " is not installed").c_str());
    return;
  }
  size_t rss = 0, heap = 0, payload = 0, revlog = 0;
  double read = 0, freeing = 0, keep = 0;
  for (auto _ : state) {
    const std::string command = std::string(*preload ? "LD_PRELOAD='" + std::string(preload) + "' " : "") +
                                "'" + f.self + "' --child '" + f.path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe || std::fscanf(pipe, "%zu %zu %lf %lf %lf %zu %zu", &rss, &heap, &read, &freeing, &keep,
                             &payload, &revlog) != 7) {
      if (pipe) pclose(pipe);
      state.SkipWithError("the child gave no figures");
      return;
    }
    pclose(pipe);
    state.SetIterationTime(read / 1e3);
  }
  state.counters["file_mb"] = double(f.bytes) / 1e6;
  state.counters["rss_mb"] = double(rss) / 1e6;
  // The goal is the program's, which runs on mimalloc; the others stand beside it.
  if (std::strstr(preload, "mimalloc"))
    bench::goal_at_most(state, "ratio", double(rss) / double(f.bytes), 4, "mimalloc");
  else
    state.counters["ratio"] = double(rss) / double(f.bytes);
  state.counters["heap_mb"] = double(heap) / 1e6;
  state.counters["payload_mb"] = double(payload) / 1e6;
  state.counters["revlog_mb"] = double(revlog) / 1e6;
  state.counters["read_ms"] = read;
  state.counters["free_ms"] = freeing;
  state.counters["keep_ms"] = keep;
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadedCollection, glibc, "")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadedCollection, mimalloc, "/usr/lib/x86_64-linux-gnu/libmimalloc.so.2")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadedCollection, jemalloc, "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(argv[2]);
  benchmark::Initialize(&argc, argv);
  Fixture& f = fixture();
  f.self = std::filesystem::read_symlink("/proc/self/exe").string();
  f.path = (std::filesystem::temp_directory_path() /
            ("sollvanta_bench_memory_" + std::to_string(getpid()) + ".json"))
               .string();
  korvane::atomic_write_json(f.path, korvane_bench::Generator().collection(CARDS, MODULES));
  f.bytes = std::filesystem::file_size(f.path);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(f.path);
  return 0;
}

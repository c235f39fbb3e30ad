// What a save of the cards costs the interface thread, beside the whole save it used to wait for.
//
//   bench_save [--benchmark_...]
//
// For 50,000, 100,000 and 200,000 cards (realistic records: styled texts, scheduling data, a review
// log), a state on a temporary folder saves its collection three ways in the same run:
//   BM_DelayedSave    the delayed save as the program runs it: the snapshot of the cards file and
//                     its hand-over to the background writer (the time the interface thread is held);
//                     the write itself is waited for outside the timing, before the next round;
//   BM_SyncSave       save_data(): snapshot, write, fsync and rename, all waited for (the reference:
//                     every save held the interface thread that long before);
//   BM_SaveAfterGrade the delayed save after one grade, as the review session asks for it: one card
//                     changed in place and named, so that only its block of the file is serialised
//                     again and the kept bytes of the others are reused. After the runs, the file
//                     on disk is checked against a whole serialisation (the bench aborts if they
//                     differ): the later saves of a session.
//   BM_FirstSaveAfterLoad the same delayed save after one grade, but the first one of a state just
//                     read from that folder (the reading is not timed): the cards file's bytes kept
//                     from the reading stand for every card the grade left alone. Before they were
//                     kept, this save serialised the whole collection, as BM_DelayedSave does. The
//                     file written is checked against a whole serialisation too. Goal: under 20 ms
//                     at 200,000 cards.
//   BM_OneCardModulesSave the memory of a whole save of 10,000 and 30,000 modules of one card each
//                     (a file of one or a few megabytes), in a child process of its own: peak_mb is
//                     the growth of the resident memory's peak during save_data(), kept_mb what stays
//                     after it (the bytes kept for the next save). Goal: a peak under 400 MB at
//                     10,000 modules, and the save of 30,000 succeeds.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "core/state/state.h"
#include "core/state/state_timer.h"
#include "core/storage/json_format.h"
#include "core/storage/review_log.h"
#include "goals.h"
#include "resident.h"

namespace {

using korvane::Json;

constexpr int MODULES = 125;

// Cards shaped like a student's: a few templates of each kind, varied by number, dates and log.
korvane::FicheRef make_card(int n, std::mt19937& rng) {
  auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(rng); };
  auto day = [&] {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2025-%02d-%02d", 1 + pick(12), 1 + pick(28));
    return std::string(buf);
  };
  const std::string id = std::to_string(n);
  Json c = Json::object();
  switch (n % 4) {
    case 0:
      c["type"] = "standard";
      c["question"] = "Quel nerf innerve le diaphragme ? (fiche " + id + ")";
      c["reponse"] = {
          {"text", "Le nerf phrénique (C3–C5) 🫀 — « C3, 4, 5 keep the diaphragm alive »"},
          {"styles", Json::array({{{"tag", "bold"}, {"start", "1.3"}, {"end", "1.17"}}})}};
      break;
    case 1:
      c["type"] = "cloze";
      c["question"] =
          "L'aorte naît du {{c1::ventricule gauche}} et la sténose {{c2::mitrale}} donne un "
          "œdème pulmonaire chez l'enfant n° " +
          id;
      c["reponse"] = "";
      break;
    case 2:
      c["type"] = "qcm";
      c["question"] = "Posologie du paracétamol chez l'enfant ? #" + id;
      c["reponse"] = "15 mg/kg toutes les 6 h";
      c["choices"] = Json::array({{{"text", "15 mg/kg"}, {"correct", true}},
                                  {{"text", "50 mg/kg"}, {"correct", false}},
                                  {{"text", "1 g"}, {"correct", false}}});
      break;
    default:
      c["type"] = "image_occlusion";
      c["image_path"] = "/home/lea/Sollvanta/images_stockees/planche_" + std::to_string(n / 6) + ".png";
      c["target_rect"] = Json::array({pick(800), pick(600), 800 + pick(200), 600 + pick(200)});
      c["answer"] = "Masque n°" + std::to_string(n % 6 + 1);
  }
  char uid[17];
  std::snprintf(uid, sizeof uid, "%08x%08x", unsigned(rng()), unsigned(rng()));
  c["uid"] = uid;
  const int reps = 5 + pick(16);
  c["interval"] = pick(120);
  c["repetition"] = pick(12);
  c["ease"] = 1.3 + pick(170) / 100.0;
  c["due_date"] = day();
  c["fsrs"] = {
      {"s", 0.1 + pick(4000) / 10.0}, {"d", 1.0 + pick(900) / 100.0}, {"last", day()}, {"reps", reps}};
  Json revlog = Json::array();
  for (int i = 0; i < reps; ++i) revlog.push_back(Json::array({day(), 1 + pick(4), i == 0 ? -1 : pick(60)}));
  c["revlog"] = std::move(revlog);
  return korvane::make_fiche(std::move(c));
}

// One state per size, on its own folder, holding its generated collection; the largest built
// last, and each freed before the next one is built.
struct Bench {
  QTemporaryDir dir;
  std::shared_ptr<korvane::ManualOneShotTimer> timer = std::make_shared<korvane::ManualOneShotTimer>();
  std::unique_ptr<korvane::AppState> state;
  int cards = 0;
};

std::unique_ptr<Bench>& current_bench() {
  static std::unique_ptr<Bench> current;
  return current;
}

Bench& bench_for(int cards) {
  std::unique_ptr<Bench>& current = current_bench();
  if (current && current->cards == cards) return *current;
  current.reset();
  auto b = std::make_unique<Bench>();
  b->cards = cards;
  korvane::AppStateOptions o;
  o.data_dir = b->dir.path().toStdString();
  o.notifier = [](const korvane::Notice& n) { std::cerr << n.title << " : " << n.text << "\n"; };
  o.save_timer = b->timer;
  b->state = std::make_unique<korvane::AppState>(o);
  std::mt19937 rng(20260105);
  for (int i = 0; i < cards; ++i)
    b->state->data["Anatomie > Cœur > Chapitre " + std::to_string(i % MODULES)]->push_back(make_card(i, rng));
  if (!b->state->save_data()) std::abort();
  std::cerr << cards << " cards: " << std::filesystem::file_size(b->state->data_file()) / 1e6 << " MB\n";
  current = std::move(b);
  return *current;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DelayedSave(benchmark::State& st) {
  Bench& b = bench_for(int(st.range(0)));
  for (auto _ : st) {
    b.state->save_data_soon();
    const auto t0 = std::chrono::steady_clock::now();
    b.timer->fire();  // snapshot and hand-over: what the interface thread waits for
    st.SetIterationTime(seconds_since(t0));
    b.state->finish_writes();
  }
  if (b.state->cards_save_failure()) st.SkipWithError("the save failed");
}

void BM_SyncSave(benchmark::State& st) {
  Bench& b = bench_for(int(st.range(0)));
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!b.state->save_data()) st.SkipWithError("the save failed");
    st.SetIterationTime(seconds_since(t0));
  }
}

void BM_SaveAfterGrade(benchmark::State& st) {
  Bench& b = bench_for(int(st.range(0)));
  korvane::FicheList cards;
  for (const auto& [name, list] : b.state->data) cards.insert(cards.end(), list->begin(), list->end());
  size_t next = 0;
  for (auto _ : st) {
    // A grade: the card's schedule and log change in place, then the delayed save is asked for.
    korvane::Fiche& card = *cards[next];
    card["interval"] = card.value("interval", 0) + 1;
    card["due_date"] = "2026-02-01";
    korvane::append_review(card["revlog"], Json::array({"2026-01-05", 3, 12}));
    b.state->save_data_soon(cards[next]);
    next = (next + 7919) % cards.size();
    const auto t0 = std::chrono::steady_clock::now();
    b.timer->fire();
    st.SetIterationTime(seconds_since(t0));
    b.state->finish_writes();
  }
  if (b.state->cards_save_failure()) st.SkipWithError("the save failed");
  std::ifstream in(b.state->data_file(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (written != korvane::dump_json(b.state->data)) {
    std::cerr << "the file after the grades differs from a whole serialisation\n";
    std::abort();
  }
}

void BM_FirstSaveAfterLoad(benchmark::State& st) {
  Bench& b = bench_for(int(st.range(0)));
  const auto timer = std::make_shared<korvane::ManualOneShotTimer>();
  bool same = true;
  double total_s = 0;
  for (auto _ : st) {
    st.PauseTiming();
    korvane::AppStateOptions o;
    o.data_dir = b.dir.path().toStdString();
    o.save_timer = timer;
    auto loaded = std::make_unique<korvane::AppState>(o);
    const korvane::FicheRef& graded = loaded->data.entries()[st.iterations() % MODULES].second->front();
    (*graded)["interval"] = graded->value("interval", 0) + 1;
    korvane::append_review((*graded)["revlog"], Json::array({"2026-01-05", 3, 12}));
    loaded->save_data_soon(graded);
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    timer->fire();
    const double took = seconds_since(t0);
    st.SetIterationTime(took);
    total_s += took;
    st.PauseTiming();
    loaded->finish_writes();
    if (loaded->cards_save_failure()) st.SkipWithError("the save failed");
    std::ifstream in(loaded->data_file(), std::ios::binary);
    same = same && std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) ==
                       korvane::dump_json(loaded->data);
    st.ResumeTiming();
  }
  if (!same) {
    std::cerr << "the file after the first save differs from a whole serialisation\n";
    std::abort();
  }
  const double mean_ms = 1e3 * total_s / double(st.iterations());
  if (st.range(0) == 200000)
    bench::goal_at_most(st, "mean_ms", mean_ms, 20, "première sauvegarde, 200000 cartes");
  else
    st.counters["mean_ms"] = mean_ms;
}

// The peak of the resident memory since it was last reset, in bytes.
size_t resident_peak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}

// The child of BM_OneCardModulesSave: prints "peak kept file ok" (bytes, bytes, bytes, 0 or 1).
int one_card_modules_child(int modules) {
  QTemporaryDir dir;
  korvane::AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const korvane::Notice& n) { std::cerr << n.title << " : " << n.text << "\n"; };
  o.save_timer = std::make_shared<korvane::ManualOneShotTimer>();
  korvane::AppState state(o);
  std::mt19937 rng(20260105);
  for (int i = 0; i < modules; ++i) state.data["Module " + std::to_string(i)]->push_back(make_card(i, rng));
  const size_t before = bench::resident_bytes();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const bool ok = state.save_data();
  const size_t peak = resident_peak(), after = bench::resident_bytes();
  std::printf("%zu %zu %zu %d\n", peak > before ? peak - before : 0, after > before ? after - before : 0,
              size_t(std::filesystem::file_size(state.data_file())), ok ? 1 : 0);
  std::fflush(stdout);
  return 0;
}

std::string& self_path() {
  static std::string path;
  return path;
}

void BM_OneCardModulesSave(benchmark::State& st) {
  size_t peak = 0, kept = 0, file = 0;
  int ok = 0;
  for (auto _ : st) {
    const std::string command = "'" + self_path() + "' --one-card-modules " + std::to_string(st.range(0));
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe || std::fscanf(pipe, "%zu %zu %zu %d", &peak, &kept, &file, &ok) != 4) {
      if (pipe) pclose(pipe);
      st.SkipWithError("the child gave no figures");
      return;
    }
    pclose(pipe);
  }
  if (!ok) st.SkipWithError("the save failed");
  st.counters["file_mb"] = double(file) / 1e6;
  st.counters["kept_mb"] = double(kept) / 1e6;
  if (st.range(0) == 10000)
    bench::goal_at_most(st, "peak_mb", double(peak) / 1e6, 400, "10000 modules d'une carte");
  else
    st.counters["peak_mb"] = double(peak) / 1e6;
}

}  // namespace

BENCHMARK(BM_OneCardModulesSave)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each size's figures side by side, so that the collection is built once per size.
BENCHMARK(BM_DelayedSave)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SyncSave)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SaveAfterGrade)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_FirstSaveAfterLoad)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DelayedSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SyncSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SaveAfterGrade)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_FirstSaveAfterLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DelayedSave)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SyncSave)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SaveAfterGrade)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_FirstSaveAfterLoad)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--one-card-modules") == 0)
    return one_card_modules_child(std::atoi(argv[2]));
  self_path() = std::filesystem::read_symlink("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  current_bench().reset();
  return 0;
}

#include "core/state/cards_file_cache.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "core/error.h"
#include "core/storage/deflate.h"
#include "core/storage/json_format.h"
#include "core/threads/thread_pool.h"

namespace korvane {
namespace {

// Below about a megabyte of cards to write, one thread is quicker than starting others.
constexpr size_t PARALLEL_CARDS = 1300;
constexpr unsigned MAX_THREADS = 8;
constexpr unsigned PACK_THREADS = 2;

}  // namespace

CardsFileCache::CardsFileCache() : shared_(std::make_shared<Shared>()) {
  shared_->cache = this;
}

CardsFileCache::~CardsFileCache() {
  std::lock_guard lock(shared_->mutex);
  shared_->cache = nullptr;
}

void CardsFileCache::changed(const FicheRef& card) {
  if (card) changed_[card.get()] = ++changes_;
}

void CardsFileCache::changed_all() {
  std::lock_guard lock(shared_->mutex);
  drop_all();
}

void CardsFileCache::drop_all() {
  kept_.clear();
  changed_.clear();
}

void CardsFileCache::keep_read(const ModuleCollection& data, std::shared_ptr<const void> owner,
                               std::string_view text, const ListBytes& places,
                               std::shared_ptr<const OpenedFile> file) {
  std::lock_guard lock(shared_->mutex);
  drop_all();
  for (const auto& [name, list] : data) {
    if (!list || list->empty()) continue;
    const auto found = places.find(list.get());
    if (found == places.end() || found->second.size() != list->size()) continue;
    const std::vector<EntryBytes>& at = found->second;
    Kept& kept = kept_[list.get()];
    if (kept.list == list) continue;  // a list under two names
    kept = Kept{list, {}, round_};
    const size_t n = list->size();
    kept.blocks.resize((n + BLOCK - 1) / BLOCK);
    for (size_t b = 0; b < kept.blocks.size(); ++b) {
      const size_t from = b * BLOCK, to = std::min(n, from + BLOCK);
      bool as_written = true;
      for (size_t i = from; i < to && as_written; ++i)
        as_written = at[i].as_written && (i == from || at[i].begin == at[i - 1].end + 1);
      if (!as_written) continue;  // written again at the first save
      Block& block = kept.blocks[b];
      block.entries.assign(list->begin() + std::ptrdiff_t(from), list->begin() + std::ptrdiff_t(to));
      block.owner = owner;
      block.bytes = text.substr(at[from].begin, at[to - 1].end - at[from].begin);
      block.seen = changes_;
    }
  }
  if (text.size() >= PACK_FROM) pack_later(owner, text.data(), file);
}

// Called with the lock held.
void CardsFileCache::pack_later(const std::shared_ptr<const void>& owner, const char* text,
                                const std::shared_ptr<const OpenedFile>& file) {
  std::vector<Packed> jobs;
  std::vector<std::string_view> bytes;
  for (const auto& [list, kept] : kept_)
    for (size_t b = 0; b < kept.blocks.size(); ++b)
      if (kept.blocks[b].owner == owner && !kept.blocks[b].bytes.empty()) {
        jobs.push_back({list, b, kept.blocks[b].bytes.data(), nullptr});
        bytes.push_back(kept.blocks[b].bytes);
      }
  if (jobs.empty()) return;
  // Shares of consecutive blocks, one a thread: the text goes when the last share is in place. Two
  // threads at most, and one on a small machine, so that the window being built meanwhile keeps the
  // processor (more threads free the text sooner but delay the window).
  const size_t shares =
      std::min<size_t>(std::clamp(std::thread::hardware_concurrency() / 4, 1u, PACK_THREADS), jobs.size());
  for (size_t k = 0; k < shares; ++k) {
    const auto first = std::ptrdiff_t(jobs.size() * k / shares),
               last = std::ptrdiff_t(jobs.size() * (k + 1) / shares);
    std::vector<Packed> share(jobs.begin() + first, jobs.begin() + last);
    std::vector<std::string_view> share_bytes(bytes.begin() + first, bytes.begin() + last);
    // The text stays alive through `owner` until the share is in place, so that no later text
    // read at the same address can be taken for it; a block written again or let go meanwhile no
    // longer points where it did, and its packed bytes are dropped.
    try {
      ThreadPool::shared().post([owner, text, file, share = std::move(share),
                                 share_bytes = std::move(share_bytes), shared = shared_]() mutable {
        try {
          for (size_t i = 0; i < share.size(); ++i)
            if (file)
              share[i].range = std::make_shared<const FileRange>(
                  file_range(file, std::uint64_t(share_bytes[i].data() - text), share_bytes[i]));
            else
              share[i].packed = std::make_shared<const PackedBytes>(pack_bytes(share_bytes[i]));
        } catch (const Error&) {
          return;  // the bytes stay as they are
        }
        std::lock_guard lock(shared->mutex);
        if (shared->cache) shared->cache->take_packed(share);
      });
    } catch (const std::system_error&) {
      return;  // no thread to be had: the bytes stay as they are
    }
  }
}

// Called with the lock held.
void CardsFileCache::take_packed(const std::vector<Packed>& packed) {
  for (const Packed& p : packed) {
    auto kept = kept_.find(p.list);
    if (kept == kept_.end() || p.block >= kept->second.blocks.size()) continue;
    Block& block = kept->second.blocks[p.block];
    const size_t size = p.range ? p.range->size : p.packed->size;
    if (block.packed || block.range || block.bytes.data() != p.from || block.bytes.size() != size) continue;
    block.packed = p.packed;
    block.range = p.range;
    block.owner = p.range ? std::shared_ptr<const void>(p.range) : std::shared_ptr<const void>(p.packed);
    block.bytes = {};
  }
}

size_t CardsFileCache::packed_blocks() const {
  std::lock_guard lock(shared_->mutex);
  size_t n = 0;
  for (const auto& [list, kept] : kept_)
    n += size_t(std::count_if(kept.blocks.begin(), kept.blocks.end(),
                              [](const Block& b) { return b.packed || b.range; }));
  return n;
}

bool CardsFileCache::still_stands(const Block& block, const FicheList& list, size_t from, size_t to) const {
  if (!block.owner || block.entries.size() != to - from) return false;
  if (block.range && block.range->file->changed()) return false;
  if (!std::equal(block.entries.begin(), block.entries.end(), list.begin() + std::ptrdiff_t(from)))
    return false;
  if (changed_.empty()) return true;
  return std::none_of(block.entries.begin(), block.entries.end(), [&](const FicheRef& entry) {
    const auto named = changed_.find(entry.get());
    return named != changed_.end() && named->second > block.seen;
  });
}

// The threads take the blocks in the file's order and stop taking new ones at a fault, so every
// block ahead of the first fault in that order has been written when they are done.
void CardsFileCache::run(std::vector<Task>& tasks, unsigned threads) {
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const size_t k = next.fetch_add(1);
      if (k >= tasks.size()) return;
      Task& task = tasks[k];
      try {
        dump_cards_into(task.text, *task.kept->list, task.from, task.to);
        // The block is kept until its cards change, perhaps for the whole run: its growth slack
        // goes now, while only this thread's blocks are in memory.
        if (task.text.capacity() - task.text.size() > task.text.size() / 8) task.text.shrink_to_fit();
      } catch (...) {
        task.error = std::current_exception();
        stop.store(true, std::memory_order_relaxed);
      }
    }
  };
  // Helpers not free in time leave the blocks to those that started and to this thread.
  ThreadPool::Helpers workers = ThreadPool::shared().lend(threads - 1, work);
  work();
  workers.wait();
}

void CardsFileCache::write(std::vector<Task>& tasks, size_t cards,
                           const std::function<void(const FicheRef&)>& before_writing, unsigned threads) {
  if (before_writing)
    for (const Task& task : tasks)
      for (size_t i = task.from; i < task.to; ++i) before_writing((*task.kept->list)[i]);
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_THREADS);
  if (cards < PARALLEL_CARDS) threads = 1;
  if (!tasks.empty()) run(tasks, std::min<size_t>(threads, tasks.size()));
}

void CardsFileCache::keep_written(Task& task) {
  Block& block = task.kept->blocks[task.block];
  const FicheList& list = *task.kept->list;
  block = Block{};
  block.entries.assign(list.begin() + std::ptrdiff_t(task.from), list.begin() + std::ptrdiff_t(task.to));
  auto written = std::make_shared<const std::string>(std::move(task.text));
  block.bytes = *written;
  block.owner = std::move(written);
  block.seen = changes_;
}

bool CardsFileCache::write_ahead(const ModuleCollection& data, size_t budget,
                                 const std::function<bool(std::string_view)>& leave_out,
                                 const std::function<void(const FicheRef&)>& before_writing,
                                 unsigned threads) {
  std::lock_guard lock(shared_->mutex);
  std::vector<Task> tasks;
  std::unordered_set<const FicheList*> looked_at;  // a list under two names is looked at once
  size_t to_write = 0;
  bool more = false;
  for (const auto& [name, list] : data) {
    if (more) break;
    if (!list || list->empty() || (leave_out && leave_out(name)) || !looked_at.insert(list.get()).second)
      continue;
    Kept& kept = kept_[list.get()];
    if (kept.list != list) kept = Kept{list, {}, 0};
    const size_t n = list->size();
    kept.blocks.resize((n + BLOCK - 1) / BLOCK);
    for (size_t b = 0; b < kept.blocks.size(); ++b) {
      const size_t from = b * BLOCK, to = std::min(n, from + BLOCK);
      if (still_stands(kept.blocks[b], *list, from, to)) continue;
      if (to_write >= budget) {
        more = true;
        break;
      }
      tasks.push_back({&kept, b, from, to, {}, nullptr});
      to_write += to - from;
    }
  }
  write(tasks, to_write, before_writing, threads);
  // The blocks ahead of a fault are kept; the faulty one is left to bytes(), which reports it.
  for (Task& task : tasks) {
    if (task.error) return true;
    keep_written(task);
  }
  return !more;
}

FileBytes CardsFileCache::bytes(const ModuleCollection& data,
                                const std::function<bool(std::string_view)>& leave_out,
                                const std::function<void(const FicheRef&)>& before_writing,
                                unsigned threads) {
  // Held throughout: the packing threads wait to put their blocks in place until this is done.
  std::lock_guard lock(shared_->mutex);
  ++round_;
  // The file's own texts (braces, names, commas), and after which of them each block comes.
  std::string glue = "{";
  struct Place {
    size_t glue_end;
    const Kept* kept;
    size_t block;
  };
  std::vector<Place> places;
  std::vector<Task> tasks;
  std::exception_ptr name_error;
  size_t to_write = 0;
  bool first = true;
  for (const auto& [name, list] : data) {
    if (leave_out && leave_out(name)) continue;
    if (!first) glue += ',';
    first = false;
    try {
      dump_text_into(glue, name);
    } catch (...) {
      // Everything ahead of this name is still written, so that a fault there is the one reported.
      name_error = std::current_exception();
      break;
    }
    glue += ":[";
    if (list && !list->empty()) {
      Kept& kept = kept_[list.get()];
      if (kept.list != list) kept = Kept{list, {}, 0};
      const size_t n = list->size();
      const size_t count = (n + BLOCK - 1) / BLOCK;
      if (kept.round != round_) {  // a list under two names is looked at once
        kept.round = round_;
        kept.blocks.resize(count);
        for (size_t b = 0; b < count; ++b) {
          const size_t from = b * BLOCK, to = std::min(n, from + BLOCK);
          Block& block = kept.blocks[b];
          if (still_stands(block, *list, from, to)) continue;
          block = Block{};
          tasks.push_back({&kept, b, from, to, {}, nullptr});
          to_write += to - from;
        }
      }
      for (size_t b = 0; b < count; ++b) {
        if (b) glue += ',';
        places.push_back({glue.size(), &kept, b});
      }
    }
    glue += ']';
  }
  glue += '}';

  write(tasks, to_write, before_writing, threads);
  for (Task& task : tasks) {
    if (task.error) std::rethrow_exception(task.error);
    keep_written(task);
  }
  if (name_error) std::rethrow_exception(name_error);

  // Lists no longer written are let go.
  std::erase_if(kept_, [&](const auto& entry) { return entry.second.round != round_; });
  changed_.clear();

  FileBytes out;
  size_t taken = 0;
  const std::string_view all(glue);
  for (const Place& place : places) {
    out.append(all.substr(taken, place.glue_end - taken));
    const Block& block = place.kept->blocks[place.block];
    if (block.range)
      out.append(block.range);
    else if (block.packed)
      out.append(block.packed);
    else
      out.append(block.owner, block.bytes);
    taken = place.glue_end;
  }
  out.append(all.substr(taken));
  return out;
}

}  // namespace korvane

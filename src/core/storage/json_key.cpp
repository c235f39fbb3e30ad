#include "core/storage/json_key.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace korvane {

namespace {

// The table of shared key texts. The reader makes keys on up to eight threads at once: each thread
// first looks in a small cache of its own, which holds nearly every key of a file after its first
// cards, and only then in the table, split into parts with a lock each.
constexpr size_t PARTS = 16;
constexpr size_t CACHE_SLOTS = 1024;

struct Part {
  std::mutex mutex;
  std::unordered_map<std::string_view, const std::string*> texts;  // views of the texts themselves
};

struct Table {
  Part parts[PARTS];
  std::atomic<size_t> count{0};

  // Takes one of the table's places; false once they are all taken (and then forever after).
  bool take_place() {
    size_t n = count.load(std::memory_order_relaxed);
    do {
      if (n >= JsonKey::INTERNED_KEY_COUNT) return false;
    } while (!count.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    return true;
  }
};

// Never destroyed: keys live in records that may outlast any static object, and the texts stay
// reachable from here.
Table& table() {
  static Table* const t = new Table;
  return *t;
}

thread_local const std::string* cache[CACHE_SLOTS];

}  // namespace

std::uintptr_t JsonKey::make(std::string_view text) {
  if (text.empty()) return empty_bits();
  if (text.size() > INTERNED_KEY_LENGTH) return own(text);
  const size_t hash = std::hash<std::string_view>{}(text);
  const std::string*& slot = cache[hash % CACHE_SLOTS];
  if (slot && *slot == text) return reinterpret_cast<std::uintptr_t>(slot);

  // A text is put in the table once, while there is room: two keys of the same text are then either
  // both shared, the same copy, or both own their texts.
  Part& part = table().parts[(hash >> 32) % PARTS];
  std::lock_guard lock(part.mutex);
  auto it = part.texts.find(text);
  if (it == part.texts.end()) {
    if (!table().take_place()) return own(text);
    const auto* shared = new std::string(text);
    it = part.texts.emplace(*shared, shared).first;
  }
  slot = it->second;
  return reinterpret_cast<std::uintptr_t>(slot);
}

}  // namespace korvane

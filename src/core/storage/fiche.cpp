#include "core/storage/fiche.h"

SOLLVANTA_JSON_INSTANCES(template)

namespace korvane {

// A copy's keys are new strings: its index is built afresh when first needed.
ModuleCollection::ModuleCollection(const ModuleCollection& other) : entries_(other.entries_) {
  index_ready_.store(false, std::memory_order_relaxed);
}

ModuleCollection::ModuleCollection(ModuleCollection&& other) noexcept {
  swap(other);
}

ModuleCollection& ModuleCollection::operator=(const ModuleCollection& other) {
  if (this != &other) {
    ModuleCollection copy(other);
    swap(copy);
  }
  return *this;
}

ModuleCollection& ModuleCollection::operator=(ModuleCollection&& other) noexcept {
  if (this != &other) {
    ModuleCollection taken(std::move(other));
    swap(taken);
  }
  return *this;
}

// The buffers change hands whole, so each index still points into its own keys.
void ModuleCollection::swap(ModuleCollection& other) noexcept {
  entries_.swap(other.entries_);
  index_.swap(other.index_);
  const bool ready = index_ready_.load(std::memory_order_relaxed);
  index_ready_.store(other.index_ready_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.index_ready_.store(ready, std::memory_order_relaxed);
}

void ModuleCollection::ensure_index() const {
  if (index_ready_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(index_mutex_);
  if (index_ready_.load(std::memory_order_relaxed)) return;
  index_.clear();
  index_.reserve(entries_.size());
  // try_emplace keeps the first position of a repeated name, as a search from the front finds.
  for (size_t i = 0; i < entries_.size(); ++i) index_.try_emplace(std::string_view(entries_[i].first), i);
  index_ready_.store(true, std::memory_order_release);
}

size_t ModuleCollection::position(std::string_view name) const {
  ensure_index();
  auto it = index_.find(name);
  return it == index_.end() ? entries_.size() : it->second;
}

FicheListRef& ModuleCollection::operator[](std::string_view name) {
  const size_t at = position(name);
  if (at != entries_.size()) return entries_[at].second;
  // Growing the buffer moves every key, and with it what the index points at: the index is then
  // rebuilt at the next lookup, which happens for a doubling of the size only.
  const bool keys_move = entries_.size() == entries_.capacity();
  entries_.emplace_back(std::string(name), make_fiche_list());
  if (keys_move)
    index_ready_.store(false, std::memory_order_relaxed);
  else
    index_.emplace(std::string_view(entries_.back().first), at);
  return entries_.back().second;
}

bool ModuleCollection::erase(std::string_view name) {
  const size_t at = position(name);
  if (at == entries_.size()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  index_ready_.store(false, std::memory_order_relaxed);
  return true;
}

void ModuleCollection::clear() {
  entries_.clear();
  index_.clear();
  index_ready_.store(true, std::memory_order_relaxed);
}

}  // namespace korvane

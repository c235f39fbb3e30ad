#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Every record of the program (cards, configuration, history, packs) is an order-preserving JSON
// object: key order survives a load and a save.
using Json = nlohmann::ordered_json;

// A card is a shared record: whoever holds a FicheRef holds the collection's own card, and two
// references are the same card exactly when the pointers are equal.
using Fiche = Json;
using FicheRef = std::shared_ptr<Fiche>;
using FicheList = std::vector<FicheRef>;
using FicheListRef = std::shared_ptr<FicheList>;

inline FicheRef make_fiche(Fiche value = Json::object()) {
  return std::make_shared<Fiche>(std::move(value));
}
inline FicheListRef make_fiche_list(FicheList cards = {}) {
  return std::make_shared<FicheList>(std::move(cards));
}

// A module's list may hold entries that are no JSON object (a number, a list, null): they are kept
// so that the cards file is written back as it was read, but they are no cards, and every reader
// passes over them.
inline bool is_card(const FicheRef& entry) {
  return entry && entry->is_object();
}

// The cards of a list, in their order, without its other entries.
inline FicheList cards_of(const FicheList& list) {
  FicheList out;
  out.reserve(list.size());
  for (const FicheRef& entry : list)
    if (is_card(entry)) out.push_back(entry);
  return out;
}

// The list itself when every entry is a card (whoever holds it sees the module's changes at once),
// else a list of its cards alone.
inline FicheListRef cards_of(const FicheListRef& list) {
  if (!list) return make_fiche_list();
  for (const FicheRef& entry : *list)
    if (!is_card(entry)) return make_fiche_list(cards_of(*list));
  return list;
}

// The student's cards: module names, in their order (the order is data: it is the only record of
// the order of sibling modules), each mapped to the module's shared card list.
class ModuleCollection {
 public:
  using Entry = std::pair<std::string, FicheListRef>;
  using iterator = std::vector<Entry>::iterator;
  using const_iterator = std::vector<Entry>::const_iterator;

  ModuleCollection() = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const_iterator find(std::string_view name) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == name) return it;
    return entries_.end();
  }
  iterator find(std::string_view name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == name) return it;
    return entries_.end();
  }
  bool contains(std::string_view name) const { return find(name) != end(); }

  // The module's list, or null when the name is not a key.
  FicheListRef get(std::string_view name) const {
    auto it = find(name);
    return it == end() ? nullptr : it->second;
  }

  // The module's list, appending an empty module at the end when the name is not a key yet.
  FicheListRef& operator[](std::string_view name) {
    auto it = find(name);
    if (it != end()) return it->second;
    entries_.emplace_back(std::string(name), make_fiche_list());
    return entries_.back().second;
  }

  // Replaces the list of an existing key in place, or appends a new key at the end.
  void set(std::string_view name, FicheListRef list) { (*this)[name] = std::move(list); }

  bool erase(std::string_view name) {
    auto it = find(name);
    if (it == end()) return false;
    entries_.erase(it);
    return true;
  }

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }

  void clear() { entries_.clear(); }

  // Direct access for operations that rebuild the order (normalising, renaming, moving).
  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace korvane

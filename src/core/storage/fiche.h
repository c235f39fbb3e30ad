#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/storage/json_key.h"

// The library escapes the keys of a JSON pointer with text operations that JsonKey does not
// offer (only its diff() needs it): the text is escaped as a string and made a key again.
template <>
inline korvane::JsonKey nlohmann::detail::escape<korvane::JsonKey>(korvane::JsonKey key) {
  std::string text = key.str();
  replace_substring(text, std::string{"~"}, std::string{"~0"});
  replace_substring(text, std::string{"/"}, std::string{"~1"});
  return korvane::JsonKey(text);
}

namespace korvane {

// Every record of the program (cards, configuration, history, packs) is an order-preserving JSON
// object: key order survives a load and a save. Keys are JsonKey (one pointer to a shared text);
// everything else is as in the library's ordered type.
using Json = nlohmann::basic_json<JsonMap>;

}  // namespace korvane

// The record type's code is made once, in fiche.cpp, rather than again in every file that uses a
// record: most of a file's compile went into instantiating and generating the same members. The
// member templates (get<T>, the converting constructors) are still made where they are used. A
// const iterator converts to no plain one, so the plain iterator's members are named one by one.
// `how` is "extern template" here and "template" in fiche.cpp.
#define SOLLVANTA_JSON_INSTANCES(how)                                                                        \
  how class nlohmann::basic_json<korvane::JsonMap>;                                                          \
  how class nlohmann::ordered_map<korvane::JsonKey, korvane::Json>;                                          \
  how class std::vector<korvane::Json>;                                                                      \
  how class nlohmann::detail::json_ref<korvane::Json>;                                                       \
  how class nlohmann::detail::serializer<korvane::Json>;                                                     \
  how class nlohmann::detail::json_sax_dom_parser<korvane::Json>;                                            \
  how class nlohmann::detail::json_sax_dom_callback_parser<korvane::Json>;                                   \
  how class nlohmann::detail::lexer<korvane::Json, nlohmann::detail::iterator_input_adapter<const char*>>;   \
  how class nlohmann::detail::parser<korvane::Json, nlohmann::detail::iterator_input_adapter<const char*>>;  \
  how class nlohmann::detail::lexer<korvane::Json,                                                           \
                                    nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;  \
  how class nlohmann::detail::parser<korvane::Json,                                                          \
                                     nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  how nlohmann::detail::type_error nlohmann::detail::type_error::create(int, const std::string&,             \
                                                                        const korvane::Json*);               \
  how nlohmann::detail::out_of_range nlohmann::detail::out_of_range::create(int, const std::string&,         \
                                                                            const korvane::Json*);           \
  how nlohmann::detail::invalid_iterator nlohmann::detail::invalid_iterator::create(int, const std::string&, \
                                                                                    const korvane::Json*);   \
  how class nlohmann::detail::iter_impl<const korvane::Json>;                                                \
  how class nlohmann::detail::iteration_proxy_value<nlohmann::detail::iter_impl<korvane::Json>>;             \
  how class nlohmann::detail::iteration_proxy_value<nlohmann::detail::iter_impl<const korvane::Json>>;       \
  how nlohmann::detail::iter_impl<korvane::Json>::iter_impl(korvane::Json*) noexcept;                        \
  how void nlohmann::detail::iter_impl<korvane::Json>::set_begin() noexcept;                                 \
  how void nlohmann::detail::iter_impl<korvane::Json>::set_end() noexcept;                                   \
  how korvane::Json& nlohmann::detail::iter_impl<korvane::Json>::operator*() const;                          \
  how korvane::Json* nlohmann::detail::iter_impl<korvane::Json>::operator->() const;                         \
  how nlohmann::detail::iter_impl<korvane::Json>& nlohmann::detail::iter_impl<korvane::Json>::operator++();  \
  how nlohmann::detail::iter_impl<korvane::Json>& nlohmann::detail::iter_impl<korvane::Json>::operator--();  \
  how bool nlohmann::detail::iter_impl<korvane::Json>::operator==(                                           \
      const nlohmann::detail::iter_impl<korvane::Json>&) const;                                              \
  how bool nlohmann::detail::iter_impl<korvane::Json>::operator!=(                                           \
      const nlohmann::detail::iter_impl<korvane::Json>&) const;                                              \
  how const korvane::JsonKey& nlohmann::detail::iter_impl<korvane::Json>::key() const;                       \
  how korvane::Json& nlohmann::detail::iter_impl<korvane::Json>::value() const;

SOLLVANTA_JSON_INSTANCES(extern template)

namespace korvane {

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
//
// Collections run to a hundred thousand modules, so a lookup by name goes through an index from
// name to position. The names are read-only through the collection's own access (its iterators
// are constant: a module's list changes through operator[] or set(), its cards through the shared
// list), and the index follows every change made by the members. An order is rebuilt through
// entries(); the index is then rebuilt at the next lookup. Lookups from several threads at once
// are safe, as they were when they only read.
class ModuleCollection {
 public:
  using Entry = std::pair<std::string, FicheListRef>;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = const_iterator;

  ModuleCollection() = default;
  ModuleCollection(const ModuleCollection& other);
  ModuleCollection(ModuleCollection&& other) noexcept;
  ModuleCollection& operator=(const ModuleCollection& other);
  ModuleCollection& operator=(ModuleCollection&& other) noexcept;
  ~ModuleCollection() = default;
  void swap(ModuleCollection& other) noexcept;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // The first entry under `name`, or end().
  const_iterator find(std::string_view name) const {
    return entries_.begin() + static_cast<std::ptrdiff_t>(position(name));
  }
  bool contains(std::string_view name) const { return position(name) != entries_.size(); }

  // The module's list, or null when the name is not a key.
  FicheListRef get(std::string_view name) const {
    auto it = find(name);
    return it == end() ? nullptr : it->second;
  }

  // The module's list, appending an empty module at the end when the name is not a key yet.
  FicheListRef& operator[](std::string_view name);

  // Replaces the list of an existing key in place, or appends a new key at the end.
  void set(std::string_view name, FicheListRef list) { (*this)[name] = std::move(list); }

  bool erase(std::string_view name);

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }

  void clear();

  // Direct access for operations that rebuild the order (normalising, renaming, moving). The index
  // is rebuilt at the next lookup; a reference kept from here is filled before that lookup, or
  // taken again after it.
  std::vector<Entry>& entries() {
    index_ready_.store(false, std::memory_order_relaxed);
    return entries_;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // Position of the first entry under `name`, or size().
  size_t position(std::string_view name) const;
  void ensure_index() const;

  std::vector<Entry> entries_;
  // Name -> position of its first entry. The views point into the keys of entries_: they stay
  // valid while the vector keeps its buffer (a move of the whole collection keeps it too), and the
  // index is dropped whenever the buffer changes.
  mutable std::unordered_map<std::string_view, size_t> index_;
  mutable std::atomic<bool> index_ready_{true};
  mutable std::mutex index_mutex_;
};

}  // namespace korvane

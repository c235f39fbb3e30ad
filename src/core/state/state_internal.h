#pragma once

// Helpers shared by the parts of AppState (state*.cpp); nothing outside them includes this.

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/module_tree.h"
#include "core/storage/fiche.h"
#include "core/storage/values.h"

namespace korvane::state_internal {

inline std::vector<std::string> texts_of(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// The module a reader of the state works on: the one named, or the current one.
inline std::string effective_module(std::string_view module, const std::optional<std::string>& current) {
  if (!module.empty()) return std::string(module);
  return current.value_or("");
}

// `name` with its leading `old` replaced by `new_name`, when it lies inside `old`.
inline std::string renamed_inside(const std::string& name, std::string_view old, std::string_view new_name) {
  if (!is_inside(name, old)) return name;
  return std::string(new_name) + name.substr(old.size());
}

// What the reader's threads find in the cards while each module's list is read, for the repairs
// made at load: the cards without a uid and those that may be older cloze cards. Cards of every
// list read are kept, a list later dropped included; the repairs look at the collection's own
// cards among them, and at nothing else when there are none.
struct LoadFindings {
  bool cloze = true;  // whether older cloze cards are looked for
  std::mutex mutex;
  FicheList lacking_uid;
  FicheList maybe_old_cloze;
  FicheList completed;  // given their missing fields as they were read

  // Looks at one list just read, whose `completed` cards were given fields; any number of threads
  // at once.
  void look_at(const FicheList& list, const FicheList& completed_cards);
};

}  // namespace korvane::state_internal

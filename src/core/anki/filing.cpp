/*
 * Distributes imported cards over modules named after their decks. file_imported_cards groups the
 * cards by the module deck_module gives, then handles each group on its own: optional picture
 * completion first, then removal of duplicates, then creation of the modules needed and the
 * append. A group is compared only with itself and the module that receives it. Cards are changed
 * in place through their references.
 */
#include "core/anki/filing.h"

#include <algorithm>
#include <map>

#include "core/anki/duplicates.h"
#include "core/error.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"

namespace korvane::anki {

std::string deck_module(const std::string& target, const std::string& deck) {
  if (trimmed(deck).empty()) return target;
  std::string levels;
  size_t pos = 0;
  while (true) {
    size_t next = deck.find("::", pos);
    std::string part = trimmed(deck.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    // An empty first level still leaves its separator, because `pos` has moved on: "::B" gives the
    // separator then "B", and check_module_name judges that name.
    levels += (levels.empty() && pos == 0 ? "" : std::string(SEP)) + part;
    if (next == std::string::npos) break;
    pos = next + 2;
  }
  std::string name = target.empty() ? levels : target + std::string(SEP) + levels;
  try {
    check_module_name(name);
  } catch (const Error&) {
    return target;
  }
  return name;
}

namespace {

// The modules above `module` that the collection lacks, made empty from the top down, so that the
// tree shows the levels of an export under the module chosen for it rather than each deck at the
// top level under its last name.
void add_missing_parents(ModuleCollection& data, const std::string& module) {
  // Gathered from the nearest parent up and created in reverse: for a module A > B > C > D with
  // only A there, C then B are gathered, and B then C are made.
  std::vector<std::string> missing;
  for (std::string up = parent_of(module); !up.empty(); up = parent_of(up))
    if (!data.contains(up)) missing.push_back(up);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) data.set(*it, make_fiche_list());
}

}  // namespace

bool FilingResult::below_target(const std::string& target) const {
  return std::any_of(added.begin(), added.end(), [&](const auto& a) { return a.first != target; });
}

FilingResult file_imported_cards(ModuleCollection& data, const std::string& target, const FicheList& cards,
                                 Filing mode) {
  // The map sorts its modules by name, so the order of first use is kept apart.
  std::vector<std::string> order;
  std::map<std::string, FicheList> by_module;
  for (const FicheRef& card : cards) {
    std::string deck;
    if (auto it = card->find(card::DECK.key); it != card->end()) {
      if (it->is_string()) deck = it->get<std::string>();
      // Erased even when it is not a string, and before the comparisons, so cards left out lose it
      // too.
      card->erase(it);
    }
    std::string module = deck_module(target, deck);
    if (!by_module.count(module)) order.push_back(module);
    by_module[module].push_back(card);
  }
  FilingResult result;
  for (const std::string& module : order) {
    FicheListRef list = data.get(module);
    const FicheList existing = list ? cards_of(*list) : FicheList{};
    const FicheList* incoming = &by_module[module];
    // Declared outside the branch because `incoming` may point into it until the split below.
    Completion completion;
    if (mode == Filing::complete_pictures) {
      completion = complete_pictures(*incoming, existing);
      result.completed += completion.completed;
      result.duplicates += completion.duplicates;
      incoming = &completion.rest;
    }
    auto [unique, duplicates] = split_duplicates(*incoming, existing);
    result.duplicates += duplicates;
    // A group of nothing but duplicates and completed cards creates no module.
    if (unique.empty()) continue;
    add_missing_parents(data, module);
    if (!list) list = data[module] = make_fiche_list();
    for (const FicheRef& card : unique) {
      card::IMPORTEE.write(*card, true);
      list->push_back(card);
      ++result.added_by_type[card::TYPE.read(*card).toStdString()];
    }
    result.added.emplace_back(module, static_cast<long long>(unique.size()));
    result.added_total += static_cast<long long>(unique.size());
  }
  return result;
}

}  // namespace korvane::anki

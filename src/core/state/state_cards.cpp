// Reading the cards: by module and sub-tree, the favourites and the keyword filters.
#include <algorithm>
#include <unordered_set>

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/state/state_internal.h"
#include "core/state/state_settings.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/record.h"
#include "core/storage/values.h"

namespace korvane {
using state_internal::effective_module;

namespace {

// Any truthy stored value counts as a star, not just true, so a falsy FAVORI reads the same as no
// star.
bool is_starred(const Fiche& f) {
  return !text::is_falsy(card::FAVORI.value(f));
}

// A value of another type gives the fallback, so a damaged configuration entry does not throw in
// get.
std::string stored_text(const Json& v, std::string_view fallback = {}) {
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Card access, favourites and keyword filters

FicheListRef AppState::fiches(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  // The favourites are gathered afresh on each call: adding to or removing from this list changes
  // no module, though its cards are the stored ones.
  if (m == FAV_KEY) {
    FicheList starred;
    for (auto& [name, card] : favorites()) starred.push_back(card);
    return make_fiche_list(std::move(starred));
  }
  FicheListRef list = data.get(m);
  return list ? list : make_fiche_list();
}

FicheList AppState::fiches_tree(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  if (m == FAV_KEY) return *fiches(m);
  // The asked module comes first, then the modules inside it in display order. It is put in
  // without checking that it exists; the null test below skips it then.
  std::vector<std::string> visit{m};
  for (auto& name : module_names())
    if (name != m && is_inside(name, m)) visit.push_back(std::move(name));
  FicheList out;
  // Duplicates are told by address: one card object listed in two modules comes out once, two
  // separate cards with equal fields both stay.
  std::unordered_set<const Fiche*> seen;
  for (const auto& name : visit) {
    FicheListRef list = data.get(name);
    if (!list) continue;
    for (const auto& card : *list)
      if (is_card(card) && seen.insert(card.get()).second) out.push_back(card);
  }
  return out;
}

FicheList AppState::all_fiches() const {
  FicheList out;
  std::unordered_set<const Fiche*> seen;
  for (const auto& name : module_names())
    for (const auto& card : *data.get(name))
      if (is_card(card) && seen.insert(card.get()).second) out.push_back(card);
  return out;
}

std::vector<std::string> AppState::module_names() const {
  return display_order(data);
}

std::optional<std::string> AppState::ensure_current_module() {
  // The favourites view stays current only while some card is starred; after the last star goes,
  // the choice falls back to the first module in the collection's own order, or to none when it is
  // empty.
  if (current_module == FAV_KEY && has_favorites()) return current_module;
  if (!current_module || !data.contains(*current_module))
    current_module = data.empty() ? std::nullopt : std::optional<std::string>(data.begin()->first);
  return current_module;
}

AppState::Stats AppState::stats() const {
  const std::string day = today();
  // The day and the excluded modules are worked out once, so that every module is counted against
  // the same ones.
  const NameSet excluded = due_rules_.srs_excluded_modules();
  Stats s;
  for (const auto& [name, list] : data) {
    s.total += static_cast<int>(std::count_if(list->begin(), list->end(), is_card));
    s.due += due_rules_.due_count(name, day, &excluded);
  }
  s.modules = static_cast<int>(data.size());
  return s;
}

std::string AppState::active_keyword(std::string_view module) const {
  const std::string m = effective_module(module, current_module);
  return stored_text(text::member(text::member(config, settings::KEYWORD_FILTERS.key), m));
}

void AppState::set_active_keyword(std::string_view query, std::string_view module, QObject* parent) {
  const std::string m = effective_module(module, current_module);
  if (m.empty()) return;
  const Json& stored = text::member(config, settings::KEYWORD_FILTERS.key);
  // Works on a copy, since `stored` may refer into the configuration that the write below changes;
  // a value that is no object is replaced by a fresh one.
  Json filters = stored.is_object() ? stored : Json::object();
  if (!query.empty())
    filters[m] = std::string(query);
  else
    filters.erase(m);
  settings::KEYWORD_FILTERS.write(config, std::move(filters));
  save_config(parent);
}

// Unlike all_fiches, this drops no duplicates: a starred card listed in two modules gives two
// pairs, one for each module name.
std::vector<ModuleCard> AppState::favorites() const {
  std::vector<ModuleCard> out;
  for (const auto& name : module_names())
    for (const auto& card : *data.get(name))
      if (is_card(card) && is_starred(*card)) out.emplace_back(name, card);
  return out;
}

bool AppState::has_favorites() const {
  for (const auto& [name, list] : data)
    for (const auto& card : *list)
      if (is_card(card) && is_starred(*card)) return true;
  return false;
}

// Searches every list in turn; for a card held by several modules, the first in the collection's
// order wins.
std::optional<std::string> AppState::module_of(const FicheRef& fiche) const {
  for (const auto& [name, list] : data)
    if (std::find(list->begin(), list->end(), fiche) != list->end()) return name;
  return std::nullopt;
}

bool AppState::toggle_favorite(const FicheRef& fiche, QObject* parent) {
  if (!is_card(fiche)) return false;
  if (is_starred(*fiche))
    card::FAVORI.erase(*fiche);
  else
    card::FAVORI.write(*fiche, true);
  save_data(parent);
  // Gives the new star state, not whether the save succeeded; false also comes back for an entry
  // that is no card.
  return is_starred(*fiche);
}

}  // namespace korvane

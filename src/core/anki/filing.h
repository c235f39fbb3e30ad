#pragma once

// Filing imported cards into the student's modules: each deck becomes a sub-module of the module
// the student chose ("::" read as the tree's separator), cards already there are left out, the rest
// are marked as imported and appended.

#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::anki {

// The module a deck's cards go to: `target` for no deck, else `target` > the deck's levels; a name
// the tree refuses goes to `target` itself.
std::string deck_module(const std::string& target, const std::string& deck);

struct FilingResult {
  std::vector<std::pair<std::string, long long>> added;  // module -> cards added, in order of first use
  long long added_total = 0;
  long long duplicates = 0;
};

// Removes "_deck" from every card, files them, sets "importee" on the cards kept and appends them.
FilingResult file_imported_cards(ModuleCollection& data, const std::string& target, const FicheList& cards);

}  // namespace korvane::anki

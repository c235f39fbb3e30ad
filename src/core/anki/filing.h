#pragma once

// Filing imported cards into the student's modules: each deck becomes a sub-module of the module
// the student chose ("::" read as the tree's separator), cards already there are left out, the rest
// are marked as imported and appended. Every module above one that receives cards exists
// afterwards: those missing, the chosen one among them, are made empty.

#include <map>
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
  std::map<std::string, long long> added_by_type;        // "standard", "cloze", "image_occlusion"
  long long added_total = 0;
  long long duplicates = 0;
  long long completed = 0;  // cards of the modules that got the pictures they lacked
  // Whether some cards went to a module below the target.
  bool below_target(const std::string& target) const;
};

// An import as a first run files new cards; the run again with the folder of the missing pictures
// first lets each card complete the card of the module it stands for (complete_pictures).
enum class Filing { add, complete_pictures };

// Removes "_deck" from every card, files them, sets "importee" on the cards kept and appends them.
FilingResult file_imported_cards(ModuleCollection& data, const std::string& target, const FicheList& cards,
                                 Filing mode = Filing::add);

}  // namespace korvane::anki

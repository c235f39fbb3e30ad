#pragma once

// Cards an import would add twice: a signature made of the type, the texts, the picture's file
// name and the masks (tenths) alone.

#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::anki {

struct Signature {
  std::string type;
  std::string question;  // empty for occlusion cards
  std::string answer;
  std::string picture;
  std::vector<std::vector<double>> targets;  // occlusion cards only
  bool operator==(const Signature&) const = default;
};

struct SignatureHash {
  size_t operator()(const Signature& s) const;
};

Signature fiche_signature(const Fiche& fiche);

// (the new cards to add, in order; how many were left out as already there or repeated).
std::pair<FicheList, long long> split_duplicates(const FicheList& new_fiches,
                                                 const FicheList& existing_fiches);

// What the importer writes on a side that has no text of its own.
inline constexpr const char* NO_ANSWER_TEXT = "(Réponse non spécifiée)";
inline constexpr const char* SEE_PICTURE_TEXT = "(Voir l'image)";

struct Completion {
  FicheList rest;  // the new cards no card of the module stands for, in order
  long long completed = 0;
  long long duplicates = 0;
};

// The same export imported again once its missing pictures were found: a new card whose texts
// are those of a card of the module that lacks some of its pictures hands them over, each on its
// side, and is not added (the module's card keeps its progress); one that brings no picture the
// module's card lacks is a duplicate. A card of the module whose pictures differ is another note:
// the new card goes on to `rest`, for split_duplicates. Occlusion cards all go to `rest`.
Completion complete_pictures(const FicheList& new_fiches, const FicheList& existing_fiches);

}  // namespace korvane::anki

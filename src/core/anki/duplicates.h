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

}  // namespace korvane::anki

#pragma once

// Keyword search over cards: a comma separates alternatives, white space separates words that must
// all be present, and each query word must begin a word of the card. Case, accents, underscores and
// the "::" of hierarchical tags are ignored on both sides.

#include <QRegularExpression>
#include <QString>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::search {

// Lower case, accents removed (canonical decomposition without its non-spacing marks), every run of
// "_" and ":" made one space. "œ" has no decomposition and stays.
QString fold(const QString& text);
QString fold(const Json& value);

// The folded question, answer, occlusion labels and tags of a card, one per line.
QString fiche_search_text(const Fiche& fiche);

// A keyword query compiled once: "," separates alternatives, blanks separate words that must all
// begin a word of the folded text (taken literally).
class KeywordQuery {
 public:
  explicit KeywordQuery(const QString& query);
  // No word at all: every text matches.
  bool empty() const { return groups_.empty(); }
  // `folded` is a card's fiche_search_text.
  bool matches(const QString& folded) const;

 private:
  std::vector<std::vector<QRegularExpression>> groups_;
};

// The cards (the records themselves) that match the query, in their order; every card for a blank
// query.
FicheList keyword_filter(const FicheList& fiches, const QString& query);

// The anatomical systems named by the last segment of the cards' tags, most frequent first.
std::vector<std::pair<QString, int>> fiche_systems(const FicheList& fiches);

}  // namespace korvane::search

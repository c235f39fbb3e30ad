#pragma once

// The card request sent to an AI for one part of a course, the reading of its reply into proposed
// cards, and the proposed card itself: its record, its reader and the card it files as.

#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// A card an AI proposed, before the student keeps it. A generation's plan keeps it on disk as the
// record {"type", "question", "reponse"[, "choices", "correct"]}; the preview shows and corrects it;
// filing turns it into a card.
struct ProposedCard {
  std::string type;      // "qr", "trous" or "qcm"; any other text files as "qr"
  std::string question;  // trimmed, blank when missing
  std::string reponse;   // the answer, or a multiple choice's explanation
  // A multiple choice's propositions as received (blank ones kept, so that positions hold), and
  // the positions of the right ones.
  std::vector<std::string> choices;
  std::vector<long long> correct;

  bool operator==(const ProposedCard&) const = default;

  // The record form; "choices" and "correct" only for a multiple choice.
  Json record() const;
  // Reads a record leniently: texts through item_text, positions that are whole numbers in any form.
  static ProposedCard read(const Json& record);
  // The card it files as, with its styled texts: a multiple choice with at least two non-blank
  // propositions and one right, a cloze whose question has its braces, or a question with its
  // answer. Null for anything else. Its texts are held to the card bound (core/text/text_bound.h).
  FicheRef fiche() const;

 private:
  FicheRef unbounded_fiche() const;
};

std::string _cards_prompt(const std::string& text, long long count, const std::string& kind,
                          const std::vector<std::string>& avoid = {});
// The elements of the JSON array of a reply (fences removed, a wrapping object opened, a cut-off
// reply salvaged). Throws ValueError when nothing can be read.
std::vector<Json> _parse_cards_json(const std::string& raw_text);
// The complete card objects of a text that is not valid JSON as a whole.
std::vector<Json> _salvage_objects(const std::string& text);
std::vector<Json> _parse_items(const std::string& raw);
// A field of an item as text: blank for null, false, 0 and empty values, else its text form without
// white space at either end.
std::string item_text(const Json& v);
// The question of an item as two cards are told apart: trimmed and lower-cased.
std::string question_key(const Json& item);
// The item rules alone, over elements already read.
std::vector<Json> items_of(const std::vector<Json>& elements);

}  // namespace korvane

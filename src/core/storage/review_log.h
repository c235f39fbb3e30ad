#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/storage/fiche.h"

namespace korvane {

// A card's review log is a list of [day "YYYY-MM-DD", grade, elapsed days] items, and a large
// collection holds millions of them: as nodes (a list, its buffer, three values and a text) an
// item takes six times the twenty bytes of its text. A log read from the cards file whose items
// all have exactly that form, in the very bytes the writer writes, is therefore kept as a binary
// value of subtype COMPACT_LOG_SUBTYPE, nine bytes an item, that every writer of ours writes back
// as the same text. Whoever reads a stored log reads it through ReviewLog, which sees both forms
// as the same list.
constexpr std::uint64_t COMPACT_LOG_SUBTYPE = 0x524C;  // "RL"

bool is_compact_log(const Json& value);

// The compact log of the text at `p`, when it is a non-empty list of such items written exactly
// as the writer writes them, `p` then moved just past its ']'; otherwise nothing, `p` untouched.
std::optional<Json> read_compact_log(const char*& p, const char* end);

// The list a compact log stands for, as the reader would have built it from its text.
Json expand_log(const Json& compact);

// The most bytes write_compact_log writes for `compact`, and the writing itself at `q`, returning
// the end of what it wrote.
size_t compact_log_room(const Json& compact);
char* write_compact_log(char* q, const Json& compact);

// Appends `item` to a card's stored log, which stays compact when `item` has the compact form;
// a stored value that is no list is replaced by a new list.
void append_review(Json& stored, Json item);

// A stored review log (null when the card has none) read as a list, whatever its form.
class ReviewLog {
 public:
  explicit ReviewLog(const Json* stored) : stored_(stored) {}

  // Whether the card has a log that is a list (compact or not).
  bool is_list() const { return stored_ && (stored_->is_array() || is_compact_log(*stored_)); }
  size_t size() const;
  bool empty() const { return size() == 0; }
  // Item i (< size()) as the list holds it: the list's own item, or for a compact log one made in
  // `scratch`.
  const Json& item(size_t i, Json& scratch) const;

  // Calls visit(const Json& item) on each item in order while it returns true; false when a visit
  // stopped the walk. A compact log's items are made one after the other in a single value.
  template <class Visit>
  bool each(Visit&& visit) const {
    if (!stored_) return true;
    if (stored_->is_array()) {
      for (const Json& entry : *stored_)
        if (!visit(entry)) return false;
      return true;
    }
    if (!is_compact_log(*stored_)) return true;
    Json scratch;
    for (size_t i = 0, n = size(); i < n; ++i)
      if (!visit(item(i, scratch))) return false;
    return true;
  }

 private:
  const Json* stored_;
};

}  // namespace korvane

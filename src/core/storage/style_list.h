#pragma once

#include <cstdint>
#include <optional>

#include "core/storage/fiche.h"

namespace korvane {

// The "styles" list of a styled text holds one {"tag", "start", "end"} record a span, and about half
// the questions and answers of a collection are styled: as nodes (a record, three texts, three keys)
// a span of some forty bytes of text takes five times that. A list read from the cards file whose
// spans all have exactly the writer's form (a short tag of plain ASCII, positions "L.C" written as
// the writer writes them) is therefore kept as a binary value of subtype COMPACT_STYLES_SUBTYPE, five
// bytes a span of a named tag, that every writer of ours writes back as the same text. Whoever
// reads a stored "styles" list reads it through StyleList, which sees both forms as the same list.
constexpr std::uint64_t COMPACT_STYLES_SUBTYPE = 0x5353;  // "SS"

bool is_compact_styles(const Json& value);

// The compact list of the text at `p`, when it is a non-empty list of spans written exactly as the
// writer writes them, `p` then moved just past its ']'; otherwise nothing, `p` untouched.
std::optional<Json> read_compact_styles(const char*& p, const char* end);

// The list a stored "styles" value stands for: for a compact one, the list the reader would have
// built from its text; a plain list as it is; an empty list for what is no list.
Json expand_styles(const Json& stored);

// The most bytes write_compact_styles writes for `compact`, and the writing itself at `q`, returning
// the end of what it wrote.
size_t compact_styles_room(const Json& compact);
char* write_compact_styles(char* q, const Json& compact);

// A stored "styles" member (null when the text has none) read as a list, whatever its form.
class StyleList {
 public:
  explicit StyleList(const Json* stored) : stored_(stored) {}

  // Whether the text has styles that are a list (compact or not).
  bool is_list() const { return stored_ && (stored_->is_array() || is_compact_styles(*stored_)); }
  // Whether that list has no span (true for what is no list).
  bool empty() const;

  // Calls visit(const Json& span) on each span in order while it returns true; false when a visit
  // stopped the walk. A compact list's spans are made one after the other in a single record.
  template <class Visit>
  bool each(Visit&& visit) const {
    if (!stored_) return true;
    if (stored_->is_array()) {
      for (const Json& entry : *stored_)
        if (!visit(entry)) return false;
      return true;
    }
    if (!is_compact_styles(*stored_)) return true;
    Json scratch;
    for (Cursor at{}; next(at, scratch);)
      if (!visit(scratch)) return false;
    return true;
  }

 private:
  struct Cursor {
    size_t offset = 0;
  };
  // Makes the span at `at` of a compact list in `span` and moves `at` past it; false at the end.
  bool next(Cursor& at, Json& span) const;

  const Json* stored_;
};

}  // namespace korvane

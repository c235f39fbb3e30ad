#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// The one byte form of the data files: compact UTF-8, keys in insertion order, non-ASCII written as
// itself, only '"', '\', and control characters escaped (\n \r \t \b \f, others as lower-case
// \u00xx), integers and floats kept apart (3.0 stays 3.0), NaN, Infinity and -Infinity as bare
// words. Reading is strict: one value with optional whitespace around it, no byte-order mark, no
// comment, no trailing comma, no raw control character in a string, valid UTF-8 only; a repeated
// key keeps its first place and its last value.
//
// Integers are read as 64-bit integers when they fit (signed, or unsigned above the signed range).
// An integer beyond both is kept as its decimal digits in a binary value of subtype
// BIG_INTEGER_SUBTYPE and written back digit for digit, so that no file loses a digit by a load and
// a save.

constexpr std::uint64_t BIG_INTEGER_SUBTYPE = 0x4249;  // "BI"

bool is_big_integer(const Json& value);
// The decimal digits (with a leading '-' when negative) of a big integer value.
std::string big_integer_text(const Json& value);

// Serialises to the compact form. Throws korvane::Error for a value that has no JSON form
// (a binary value other than a big integer, a discarded value) or a text that is not valid UTF-8.
std::string dump_json(const Json& value);
// The same form with every character outside ASCII written as a \u escape (a surrogate pair
// beyond the first plane), for the small files that must stay plain ASCII.
std::string dump_json_ascii(const Json& value);
// A large collection is written by up to `threads` threads (0: as many as the machine has, at
// most 8), with the same bytes and the same errors as one thread.
std::string dump_json(const ModuleCollection& data);
std::string dump_json(const ModuleCollection& data, unsigned threads);
void dump_json_into(std::string& out, const Json& value);
// Appends the entries from position `from` to `to` of a module's list as they stand between its
// brackets in the cards file, with commas between them (a null entry as null); throws as above.
void dump_cards_into(std::string& out, const FicheList& list, size_t from, size_t to);
// Appends a text quoted as in the data files; throws when it is not valid UTF-8.
void dump_text_into(std::string& out, const std::string& text);

// The other layouts some readers of our texts expect: ", " and ": " between items, and non-ASCII
// characters either as themselves or escaped as \uXXXX (UTF-16 surrogate pairs beyond the BMP).
// Numbers keep the form above ("0" and "0.0" stay apart).
struct JsonLayout {
  bool spaced = false;
  bool ascii = false;
  // NaN, Infinity and -Infinity as null, for readers that know no such word (stock JSON parsers).
  bool non_finite_as_null = false;
};
std::string dump_json(const Json& value, JsonLayout layout);
void dump_json_into(std::string& out, const Json& value, JsonLayout layout);

// Reads one JSON value that starts at `from` (white space before it allowed) and ignores what
// follows it; `end` receives the position just after the value. Throws like parse_json.
Json parse_json_at(std::string_view text, size_t from, size_t& end);

// Layouts other than the data files' compact one, for texts that another program reads: a
// manifest laid out one member a line, or a request body as a stock encoder writes it.
struct JsonStyle {
  int indent = -1;      // spaces a level, one member a line; below 0: one line
  bool spaced = false;  // ", " between items and ": " after a key (one-line layout)
  bool ascii = false;   // every character beyond ASCII as \u escapes (pairs beyond U+FFFF)
};
// Scalars are written as dump_json writes them; no newline is added after the last character.
std::string dump_json(const Json& value, const JsonStyle& style);

// The deepest nesting the reader accepts: the outermost object or list is level 1.
inline constexpr int MAX_JSON_DEPTH = 1000;
// The objects and lists around a card in the cards file: the file's object and the module's list.
inline constexpr int CARD_LEVELS_ABOVE = 2;

// The nesting of `value`: 0 for a scalar, 1 for an object or list holding only scalars. Measured
// without recursion, and no further than one level past MAX_JSON_DEPTH.
int json_depth(const Json& value);
// True when `value`, once stored inside `levels_above` objects and lists of a data file, leaves that
// file within what the reader accepts: what comes from outside is checked with it before it is kept.
bool fits_when_stored(const Json& value, int levels_above);

// Parses exactly one JSON text. Throws korvane::Error with a French message and the line and
// column of the fault.
Json parse_json(std::string_view text);

// Parses a cards file straight into shared card records. No value when the text is valid JSON but
// not an object; throws on invalid JSON and on a module whose value is not a list. A large file is
// read by up to `threads` threads (0: as many as the machine has, at most 16), with the same result
// and the same errors as one thread.
std::optional<ModuleCollection> parse_collection(std::string_view text);
// `each_list`, when given, runs on every module's list as soon as it is read, on the thread that
// read it (several at once); it must not throw. Several threads share a long list out by parts of
// consecutive entries: it then runs on each part, before the parts are put together.
std::optional<ModuleCollection> parse_collection(std::string_view text, unsigned threads,
                                                 const std::function<void(FicheList&)>& each_list = {});

// Where an entry of a module's list stands in the text it was read from, [begin, end), and whether
// those bytes are exactly what dump_cards_into writes for the entry as read: no white space, no
// escape, number form or repeated key that the writer would write otherwise.
struct EntryBytes {
  size_t begin = 0, end = 0;
  bool as_written = false;
};
// The places of the entries of every list read, in the list's order.
using ListBytes = std::unordered_map<const FicheList*, std::vector<EntryBytes>>;
// The same reading, giving also where the entries of each list of the result stand in `text`.
std::optional<ModuleCollection> parse_collection(std::string_view text, unsigned threads,
                                                 const std::function<void(FicheList&)>& each_list,
                                                 ListBytes& places);

}  // namespace korvane

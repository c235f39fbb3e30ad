#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// A large collection is written by up to `threads` threads (0: as many as the machine has, at
// most 8), with the same bytes and the same errors as one thread.
std::string dump_json(const ModuleCollection& data);
std::string dump_json(const ModuleCollection& data, unsigned threads);
void dump_json_into(std::string& out, const Json& value);

// The other layouts some readers of our texts expect: ", " and ": " between items, and non-ASCII
// characters either as themselves or escaped as \uXXXX (UTF-16 surrogate pairs beyond the BMP).
// Numbers keep the form above ("0" and "0.0" stay apart).
struct JsonLayout {
  bool spaced = false;
  bool ascii = false;
};
std::string dump_json(const Json& value, JsonLayout layout);

// Reads one JSON value that starts at `from` (white space before it allowed) and ignores what
// follows it; `end` receives the position just after the value. Throws like parse_json.
Json parse_json_at(std::string_view text, size_t from, size_t& end);

// Parses exactly one JSON text. Throws korvane::Error with a French message and the line and
// column of the fault.
Json parse_json(std::string_view text);

// Parses a cards file straight into shared card records. No value when the text is valid JSON but
// not an object; throws on invalid JSON and on a module whose value is not a list. A large file is
// read by up to `threads` threads (0: as many as the machine has, at most 8), with the same result
// and the same errors as one thread.
std::optional<ModuleCollection> parse_collection(std::string_view text);
std::optional<ModuleCollection> parse_collection(std::string_view text, unsigned threads);

}  // namespace korvane

#pragma once

// The lists a large collection holds by the million (review logs, the spans of styled texts) take
// several times their text as nodes. A list read from the cards file in exactly the bytes our writer
// writes is kept instead as a binary value of a subtype of its own, which every writer of ours
// writes back as those bytes and every reader reads through an accessor that sees both forms alike.
// This file holds what those compact forms share: the strict reading of the writer's text, and the
// few calls by which the writers and walkers of records handle any compact value.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/storage/fiche.h"

namespace korvane::compact {

using Bytes = Json::binary_t::container_type;

// A compact value stands for a list of containers (lists or records) of scalars.
inline constexpr int DEPTH = 2;

// Whether `value` is a binary value of that subtype.
inline bool has_subtype(const Json& value, std::uint64_t subtype) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == subtype;
}

// Whether `value` is a compact value of any kind.
bool is_compact(const Json& value);
// The plain list a compact value stands for, as the reader would have built it from its text.
Json expand(const Json& value);
// The most bytes write() writes for a compact value, and the writing itself at `q`, returning the end
// of what it wrote: the very text it was read from.
size_t room(const Json& value);
char* write(char* q, const Json& value);
// Replaces every compact value inside `value` (itself included) by its plain list, for a record
// handed to what knows no compact value (the library's own serialiser).
void expand_all(Json& value);

// The buffer a reader gathers a compact value in, empty (one a thread, kept between calls so that
// a value takes one allocation of its exact size), and that value made from it.
Bytes& scratch();
Json binary(const Bytes& bytes, std::uint64_t subtype);

// Reading the writer's text: each call moves `p` past what it accepts, and only then.
inline bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The character `c`.
inline bool expect(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

// The `n` bytes of `word`.
bool expect(const char*& p, const char* end, const char* word, size_t n);

// Exactly `count` digits, read into `out`.
bool digits(const char*& p, const char* end, int count, int& out);

// An integer in [lo, hi] as the writer writes it: no '+', no leading zero, no "-0".
bool whole(const char*& p, const char* end, long long lo, long long hi, long long& out);

// The compact value of subtype `subtype` of the non-empty list at `p` whose every item `read_item`
// accepts (read_item(q, end, bytes) reads one item at `q`, appends its bytes and returns whether it
// had the writer's form), `p` then moved just past its ']'; otherwise nothing, `p` untouched.
template <class ReadItem>
std::optional<Json> read_list(const char*& p, const char* end, std::uint64_t subtype, ReadItem&& read_item) {
  const char* q = p;
  if (!expect(q, end, '[')) return std::nullopt;
  Bytes& bytes = scratch();
  for (;;) {
    if (!read_item(q, end, bytes)) return std::nullopt;
    if (expect(q, end, ']')) break;
    if (!expect(q, end, ',')) return std::nullopt;
  }
  p = q;
  return binary(bytes, subtype);
}

// Appends `n` (below 2^32) in seven-bit groups, least significant first, and reads it back from
// `b`, which it moves past it.
void put_varint(Bytes& bytes, std::uint32_t n);
std::uint32_t get_varint(const std::uint8_t*& b);

}  // namespace korvane::compact

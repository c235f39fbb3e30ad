/*
 * Sends each call on a compact value to one of two forms, review logs or style spans, and holds
 * the parsing tools their readers share. Whatever is not a log is handled as styles, so expand(),
 * room() and write() need a value that is_compact() accepts. The parsing calls move their cursor
 * only on success, so a caller can try another reading from the same place.
 */
#include "core/storage/compact.h"

#include <cstring>
#include <vector>

#include "core/storage/review_log.h"
#include "core/storage/style_list.h"

namespace korvane::compact {

bool is_compact(const Json& value) {
  return is_compact_log(value) || is_compact_styles(value);
}

Json expand(const Json& value) {
  return is_compact_log(value) ? expand_log(value) : expand_styles(value);
}

size_t room(const Json& value) {
  return is_compact_log(value) ? compact_log_room(value) : compact_styles_room(value);
}

char* write(char* q, const Json& value) {
  return is_compact_log(value) ? write_compact_log(q, value) : write_compact_styles(q, value);
}

void expand_all(Json& value) {
  std::vector<Json*> open{&value};
  while (!open.empty()) {
    // A value is replaced only when popped, before any child of it is pushed, so no pointer left
    // in `open` dangles.
    Json* v = open.back();
    open.pop_back();
    if (is_compact(*v)) {
      *v = expand(*v);  // a plain list of scalars' containers: nothing compact inside
    } else if (v->is_structured()) {
      for (Json& child : *v) open.push_back(&child);
    }
  }
}

namespace {

// A rare long list leaves no large buffer behind in every thread that read one.
constexpr size_t SCRATCH_KEPT = 64 * 1024;

}  // namespace

Bytes& scratch() {
  thread_local Bytes bytes;
  // clear() keeps the capacity, so only the swap gives memory back. The next call on this thread
  // empties the buffer returned here.
  if (bytes.capacity() > SCRATCH_KEPT) Bytes().swap(bytes);
  bytes.clear();
  return bytes;
}

Json binary(const Bytes& bytes, std::uint64_t subtype) {
  return Json::binary(Bytes(bytes.begin(), bytes.end()), subtype);
}

bool expect(const char*& p, const char* end, const char* word, size_t n) {
  if (size_t(end - p) < n || std::memcmp(p, word, n) != 0) return false;
  p += n;
  return true;
}

bool digits(const char*& p, const char* end, int count, int& out) {
  if (end - p < count) return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (!digit(p[i])) return false;
    v = v * 10 + (p[i] - '0');
  }
  p += count;
  out = v;
  return true;
}

bool whole(const char*& p, const char* end, long long lo, long long hi, long long& out) {
  const char* q = p;
  const bool negative = q != end && *q == '-';
  if (negative) ++q;
  if (q == end || !digit(*q)) return false;
  if (*q == '0') {
    if (negative) return false;
    ++q;
    if (q != end && digit(*q)) return false;
    out = 0;
    p = q;
    return true;
  }
  long long v = 0;
  for (int n = 0; q != end && digit(*q); ++q, ++n) {
    // At most eleven digits are taken, so `v` stays below 10^11 and cannot overflow before the
    // range test.
    if (n == 11) return false;  // beyond any bound asked for
    v = v * 10 + (*q - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  p = q;
  return true;
}

// Every byte but the last has its high bit set: 300 becomes 0xAC 0x02, read back as 0x2C + (2 <<
// 7).
void put_varint(Bytes& bytes, std::uint32_t n) {
  while (n >= 0x80) {
    bytes.push_back(std::uint8_t(n | 0x80));
    n >>= 7;
  }
  bytes.push_back(std::uint8_t(n));
}

// The high bit alone ends the loop, so `b` must stand at the first byte of a number put_varint()
// wrote.
std::uint32_t get_varint(const std::uint8_t*& b) {
  std::uint32_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *b++;
    n |= std::uint32_t(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return n;
  }
}

}  // namespace korvane::compact

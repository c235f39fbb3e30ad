#include "core/storage/style_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/storage/card_fields.h"
#include "core/storage/compact.h"

namespace korvane {

namespace {

using compact::Bytes;
using compact::expect;

// A span in bytes: its tag (one byte: a named tag, a colour followed by its three bytes, or a text
// followed by its length and its bytes), then the line and column of its start and of its end, each
// in seven-bit groups.
//
// The tags most spans carry, one byte each. Any other tag is kept as its text: this table only
// shortens, it decides nothing.
constexpr std::array<std::string_view, 5> NAMED = {"bold", "red", "blue", "green", "highlight"};
constexpr std::uint8_t COLOUR = NAMED.size();  // "color:#" and six upper-case hexadecimal digits
constexpr std::uint8_t TEXT = COLOUR + 1;      // any other tag, of at most MAX_TAG plain ASCII bytes
constexpr std::string_view COLOUR_PREFIX = "color:#";
constexpr size_t COLOUR_DIGITS = 6;
constexpr size_t MAX_TAG = std::numeric_limits<std::uint8_t>::max();

// The text around a span's values, as the writer writes it.
constexpr std::string_view OPEN = "{\"tag\":\"";
constexpr std::string_view START = "\",\"start\":\"";
constexpr std::string_view END = "\",\"end\":\"";
constexpr std::string_view CLOSE = "\"}";

// The most characters a byte of a compact list stands for: a span is at least five bytes and its
// text at most the 33 characters around its values, a tag byte at most 9 characters ("highlight"),
// a byte of a number at most 3 digits.
constexpr size_t ROOM_PER_BYTE = 7 + 9;

int hex_value(char c) {
  if (compact::digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

bool expect(const char*& p, const char* end, std::string_view word) {
  return compact::expect(p, end, word.data(), word.size());
}

// A tag up to its closing quote, as the writer writes it with no escape: plain printable ASCII but
// '\'. Anything else (an escape, a control character, a byte beyond ASCII) keeps the plain form.
bool tag(const char*& p, const char* end, std::string_view& out) {
  const char* q = p;
  while (q != end && *q != '"') {
    const unsigned char c = static_cast<unsigned char>(*q);
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
    ++q;
  }
  if (q == end || size_t(q - p) > MAX_TAG) return false;
  out = std::string_view(p, size_t(q - p));
  p = q;
  return true;
}

void put_tag(Bytes& bytes, std::string_view tag) {
  const auto named = std::find(NAMED.begin(), NAMED.end(), tag);
  if (named != NAMED.end()) {
    bytes.push_back(std::uint8_t(named - NAMED.begin()));
    return;
  }
  if (tag.size() == COLOUR_PREFIX.size() + COLOUR_DIGITS && tag.starts_with(COLOUR_PREFIX) &&
      std::all_of(tag.begin() + COLOUR_PREFIX.size(), tag.end(), [](char c) { return hex_value(c) >= 0; })) {
    bytes.push_back(COLOUR);
    for (size_t i = COLOUR_PREFIX.size(); i < tag.size(); i += 2)
      bytes.push_back(std::uint8_t(hex_value(tag[i]) << 4 | hex_value(tag[i + 1])));
    return;
  }
  bytes.push_back(TEXT);
  bytes.push_back(std::uint8_t(tag.size()));
  bytes.insert(bytes.end(), tag.begin(), tag.end());
}

// A position "L.C" as the writer writes it, into two numbers of 32 bits.
bool position(const char*& p, const char* end, long long& line, long long& column) {
  constexpr long long MOST = std::numeric_limits<std::uint32_t>::max();
  const char* q = p;
  if (!(compact::whole(q, end, 0, MOST, line) && expect(q, end, '.') &&
        compact::whole(q, end, 0, MOST, column)))
    return false;
  p = q;
  return true;
}

// The span at `b`, which it moves past it: its tag into `tag_text` and its positions as text.
struct Span {
  char tag[COLOUR_PREFIX.size() + COLOUR_DIGITS];
  std::string_view tag_text;
  std::uint32_t at[4];
};

Span span_at(const std::uint8_t*& b) {
  Span s;
  const std::uint8_t code = *b++;
  if (code < NAMED.size()) {
    s.tag_text = NAMED[code];
  } else if (code == COLOUR) {
    std::copy(COLOUR_PREFIX.begin(), COLOUR_PREFIX.end(), s.tag);
    for (size_t i = 0; i < COLOUR_DIGITS / 2; ++i) {
      s.tag[COLOUR_PREFIX.size() + 2 * i] = HEX_DIGITS[b[i] >> 4];
      s.tag[COLOUR_PREFIX.size() + 2 * i + 1] = HEX_DIGITS[b[i] & 0xF];
    }
    b += COLOUR_DIGITS / 2;
    s.tag_text = std::string_view(s.tag, sizeof s.tag);
  } else {
    const size_t n = *b++;
    s.tag_text = std::string_view(reinterpret_cast<const char*>(b), n);
    b += n;
  }
  for (std::uint32_t& v : s.at) v = compact::get_varint(b);
  return s;
}

// "L.C" at `q` (room for 21 characters), returning the end of what it wrote.
char* put_position(char* q, std::uint32_t line, std::uint32_t column) {
  q = std::to_chars(q, q + 10, line).ptr;
  *q++ = '.';
  return std::to_chars(q, q + 10, column).ptr;
}

std::string position_text(std::uint32_t line, std::uint32_t column) {
  char text[21];
  return std::string(text, put_position(text, line, column));
}

const Bytes& bytes_of(const Json& compact) {
  return compact.get_binary();
}

// Sets `span` to the span `s`, in place when it holds one already (its texts keep their buffers).
void fill_span(const Span& s, Json& span) {
  const std::string start = position_text(s.at[0], s.at[1]), end = position_text(s.at[2], s.at[3]);
  const bool same_shape = span.is_object() && span.size() == 3 &&
                          std::all_of(span.begin(), span.end(), [](const Json& v) { return v.is_string(); });
  if (!same_shape) {
    span = card::span_record(std::string(s.tag_text), start, end);
    return;
  }
  auto it = span.begin();
  (it++)->get_ref<Json::string_t&>().assign(s.tag_text);
  (it++)->get_ref<Json::string_t&>().assign(start);
  it->get_ref<Json::string_t&>().assign(end);
}

}  // namespace

bool is_compact_styles(const Json& value) {
  return compact::has_subtype(value, COMPACT_STYLES_SUBTYPE);
}

std::optional<Json> read_compact_styles(const char*& p, const char* end) {
  return compact::read_list(
      p, end, COMPACT_STYLES_SUBTYPE, [](const char*& q, const char* stop, Bytes& bytes) {
        std::string_view tag_text;
        long long at[4] = {};
        if (!(expect(q, stop, OPEN) && tag(q, stop, tag_text) && expect(q, stop, START) &&
              position(q, stop, at[0], at[1]) && expect(q, stop, END) && position(q, stop, at[2], at[3]) &&
              expect(q, stop, CLOSE)))
          return false;
        put_tag(bytes, tag_text);
        for (long long v : at) compact::put_varint(bytes, std::uint32_t(v));
        return true;
      });
}

Json expand_styles(const Json& stored) {
  Json out = Json::array();
  StyleList(&stored).each([&](const Json& span) {
    out.push_back(span);
    return true;
  });
  return out;
}

size_t compact_styles_room(const Json& compact) {
  return 2 + bytes_of(compact).size() * ROOM_PER_BYTE;
}

char* write_compact_styles(char* q, const Json& compact) {
  const Bytes& bytes = bytes_of(compact);
  const std::uint8_t* b = bytes.data();
  const std::uint8_t* const end = b + bytes.size();
  *q++ = '[';
  // The JSON text is written without terminators: each piece is copied by its length.
  for (bool first = true; b < end; first = false) {
    const Span s = span_at(b);
    if (!first) *q++ = ',';
    q = std::copy(OPEN.begin(), OPEN.end(), q);
    q = std::copy(s.tag_text.begin(), s.tag_text.end(), q);
    q = std::copy(START.begin(), START.end(), q);
    q = put_position(q, s.at[0], s.at[1]);
    q = std::copy(END.begin(), END.end(), q);
    q = put_position(q, s.at[2], s.at[3]);
    q = std::copy(CLOSE.begin(), CLOSE.end(), q);
  }
  *q++ = ']';
  return q;
}

bool StyleList::empty() const {
  if (!stored_) return true;
  if (stored_->is_array()) return stored_->empty();
  return !is_compact_styles(*stored_) || bytes_of(*stored_).empty();
}

bool StyleList::next(Cursor& at, Json& span) const {
  const Bytes& bytes = bytes_of(*stored_);
  if (at.offset >= bytes.size()) return false;
  const std::uint8_t* b = bytes.data() + at.offset;
  fill_span(span_at(b), span);
  at.offset = size_t(b - bytes.data());
  return true;
}

}  // namespace korvane

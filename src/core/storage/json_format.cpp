#include "core/storage/json_format.h"

#include <QByteArrayView>
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/storage/card_fields.h"
#include "core/storage/compact.h"
#include "core/storage/review_log.h"
#include "core/storage/style_list.h"
#include "core/threads/thread_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline std::uint64_t has_zero_byte(std::uint64_t v) {
  return (v - ONES) & ~v & HIGHS;
}
// Non-zero when one of the eight bytes is '"', '\' or a control character: the bytes a string
// cannot hold as they are.
inline std::uint64_t has_string_special(std::uint64_t w) {
  return has_zero_byte(w ^ (ONES * '"')) | has_zero_byte(w ^ (ONES * '\\')) |
         ((w - ONES * 0x20) & ~w & HIGHS);
}

// The two-character escapes: the letter after the backslash, and the byte it stands for.
constexpr std::string_view ESCAPE_LETTERS = "\"\\/bfnrt";
constexpr std::string_view ESCAPED_BYTES = "\"\\/\b\f\n\r\t";

inline bool valid_utf8(const char* p, size_t n) {
  return QByteArrayView(p, qsizetype(n)).isValidUtf8();
}

// ---------------------------------------------------------------------------------------------
// Writing

// The text being written, through a raw pointer: each value asks once for the room it may need,
// then writes without further checks. The string's size runs ahead of what is written by steps
// small enough for their zero-filling to stay in the cache; it is cut back to what was written
// when the buffer goes. A step is never more than what is written already (beyond a small first
// one), so that a short text, such as the block of a one-card module, keeps about its own size
// rather than a whole step.
class OutBuffer {
 public:
  explicit OutBuffer(std::string& s) : s_(s), p_(s.data() + s.size()), end_(p_) {}
  ~OutBuffer() { s_.resize(size_t(p_ - s_.data())); }
  OutBuffer(const OutBuffer&) = delete;
  OutBuffer& operator=(const OutBuffer&) = delete;

  // At least n writable bytes from the returned position; what was written is handed back with
  // done().
  char* room(size_t n) {
    if (size_t(end_ - p_) < n) grow(n);
    return p_;
  }
  void done(char* q) { p_ = q; }

 private:
  static constexpr size_t FIRST_STEP = 256;
  static constexpr size_t STEP = size_t(256) << 10;

  void grow(size_t n) {
    const size_t used = size_t(p_ - s_.data());
    const size_t want = used + std::max(n, std::clamp(used, FIRST_STEP, STEP));
    if (want > s_.capacity()) {
      s_.resize(used);  // the unwritten tail is not copied
      s_.reserve(std::max(want, s_.capacity() * 2));
    }
    s_.resize(want);
    p_ = s_.data() + used;
    end_ = s_.data() + s_.size();
  }

  std::string& s_;
  char* p_;
  char* end_;
};

// Room for any integer, float or bare word.
constexpr size_t NUMBER_ROOM = 32;
// Slack after a text for the eight-byte stores of its copy.
constexpr size_t COPY_SLACK = 8;

// A large collection is written by several threads, each taking an equal share of its cards; below
// about a megabyte (cards of the usual size) one thread is quicker.
constexpr size_t PARALLEL_WRITE_CARDS = 1300;
constexpr unsigned MAX_WRITE_THREADS = 8;
constexpr size_t SHARES_PER_THREAD = 8;

// The shortest text that reads back to the same double, laid out as Python's repr lays it out:
// plain decimals while the decimal exponent is in [-4, 16), scientific notation outside (which is
// also to_chars' scientific form: a sign and at least two digits), and ".0" after an integral
// value; NaN, Infinity and -Infinity as bare words. Writes at q, which has NUMBER_ROOM bytes, and
// returns the end of what it wrote.
char* write_floating(char* q, double d) {
  const auto word = [&q](std::string_view w) {
    std::memcpy(q, w.data(), w.size());
    return q + w.size();
  };
  if (std::isnan(d)) return word("NaN");
  if (std::isinf(d)) return d < 0 ? word("-Infinity") : word("Infinity");
  char buf[NUMBER_ROOM];
  const char* end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') *q++ = *p++;
  const char* e = p + 1;
  while (*e != 'e') ++e;
  // The digits are p[0] and, after the point, [p + 2, e).
  const char* rest = p + 2;
  const int n = e == p + 1 ? 1 : int(e - rest) + 1;
  int exp10 = 0;
  for (const char* x = e + 2; x < end; ++x) exp10 = exp10 * 10 + (*x - '0');
  if (e[1] == '-') exp10 = -exp10;
  const int point = exp10 + 1;  // digits before the decimal point
  if (point <= -4 || point > 16) {
    std::memcpy(q, p, size_t(end - p));
    q += end - p;
  } else if (point <= 0) {
    *q++ = '0';
    *q++ = '.';
    for (int i = 0; i < -point; ++i) *q++ = '0';
    *q++ = *p;
    std::memcpy(q, rest, size_t(n - 1));
    q += n - 1;
  } else {
    // point >= 1: the first digit, then point - 1 digits before the decimal point.
    *q++ = *p;
    const int before = std::min(point - 1, n - 1);
    std::memcpy(q, rest, size_t(before));
    q += before;
    if (point >= n) {
      for (int i = n; i < point; ++i) *q++ = '0';
      *q++ = '.';
      *q++ = '0';
    } else {
      *q++ = '.';
      std::memcpy(q, rest + before, size_t(n - 1 - before));
      q += n - 1 - before;
    }
  }
  return q;
}

class Writer {
 public:
  explicit Writer(std::string& out, JsonLayout layout = {}) : out_(out), layout_(layout) {}

  void value(const Json& v) {
    switch (v.type()) {
      case Json::value_t::null:
        word("null", 4);
        return;
      case Json::value_t::boolean:
        if (v.get_ref<const Json::boolean_t&>())
          word("true", 4);
        else
          word("false", 5);
        return;
      case Json::value_t::number_integer:
        integer(v.get_ref<const Json::number_integer_t&>());
        return;
      case Json::value_t::number_unsigned:
        integer(v.get_ref<const Json::number_unsigned_t&>());
        return;
      case Json::value_t::number_float:
        floating(v.get_ref<const Json::number_float_t&>());
        return;
      case Json::value_t::string:
        string(v.get_ref<const Json::string_t&>(), 0);
        return;
      case Json::value_t::array: {
        const auto& a = v.get_ref<const Json::array_t&>();
        char opening = '[';
        for (const auto& item : a) {
          put(opening);
          if (opening == ',' && layout_.spaced) put(' ');
          opening = ',';
          value(item);
        }
        if (opening == '[') {
          word("[]", 2);
        } else {
          put(']');
        }
        return;
      }
      case Json::value_t::object: {
        const auto& o = v.get_ref<const Json::object_t&>();
        // The members' values lie apart on the heap: asking for all of them at once lets their
        // cache misses overlap instead of following one another.
        for (const auto& member : o) prefetch_record(member.second);
        char opening = '{';
        for (const auto& [key, item] : o) {
          if (opening == ',' && layout_.spaced) {
            put(',');
            string(key, ' ');
          } else {
            string(key, opening);
          }
          opening = ',';
          put(':');
          if (layout_.spaced) put(' ');
          value(item);
        }
        if (opening == '{') {
          word("{}", 2);
        } else {
          put('}');
        }
        return;
      }
      case Json::value_t::binary:
        if (is_big_integer(v)) {
          const auto& bytes = v.get_binary();
          word(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          return;
        }
        if (compact::is_compact(v)) {
          if (layout_.spaced) return value(compact::expand(v));
          char* q = out_.room(compact::room(v));
          out_.done(compact::write(q, v));
          return;
        }
        throw Error("Valeur impossible à écrire en JSON : données binaires");
      case Json::value_t::discarded:
        break;
    }
    throw Error("Valeur impossible à écrire en JSON : valeur écartée");
  }

  // The entries of the cards file from position `from` to position `to` of its cards counted
  // through all modules, as they stand in the whole text: the part of a module that starts there
  // opens with its name (after a comma but for the first module), the part that ends there closes
  // its list. An empty module belongs to the part that holds its position; one at the very end, to
  // the part that reaches the end (`to_end`). The parts of consecutive ranges, put together, are
  // the whole text between its braces.
  void module_part(const ModuleCollection& data, size_t from, size_t to, bool to_end) {
    size_t start = 0;  // position of the module's first card
    bool first_module = true;
    for (const auto& [name, list] : data) {
      const size_t count = list ? list->size() : 0;
      const size_t finish = start + count;
      const bool opens = start >= from && (start < to || (to_end && start == to));
      const bool closes = count ? finish > from && finish <= to : opens;
      if (opens) {
        string(name, first_module ? 0 : ',');
        word(":[", 2);
      }
      const size_t lo = std::max(start, from), hi = std::min(finish, to);
      if (lo < hi) {
        if (lo > start) put(',');
        cards(*list, lo - start, hi - start);
      }
      if (closes) put(']');
      if (start >= to && !(to_end && start == to)) break;
      first_module = false;
      start = finish;
    }
  }

  // The entries from position `from` to `to` of a module's list, with commas between them.
  void cards(const FicheList& list, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      // The cards ahead are fetched from memory while this one is written: the card's own record
      // first, its members' list once the record is there.
      if (i + 2 * CARD_PREFETCH < list.size()) __builtin_prefetch(list[i + 2 * CARD_PREFETCH].get());
      if (i + CARD_PREFETCH < list.size())
        if (const auto& ahead = list[i + CARD_PREFETCH]) prefetch_record(*ahead);
      if (i > from) put(',');
      if (const auto& card = list[i])
        value(*card);
      else
        word("null", 4);
    }
  }

  void text(const std::string& s) { string(s, 0); }

 private:
  static constexpr size_t CARD_PREFETCH = 4;

  // Asks for the heap record a value points to, and for the first members of an object.
  static void prefetch_record(const Json& v) {
    if (const auto* s = v.get_ptr<const Json::string_t*>()) {
      __builtin_prefetch(s);
    } else if (const auto* o = v.get_ptr<const Json::object_t*>()) {
      __builtin_prefetch(o);
    } else if (const auto* a = v.get_ptr<const Json::array_t*>()) {
      __builtin_prefetch(a);
    }
  }

  void put(char c) {
    char* q = out_.room(1);
    *q = c;
    out_.done(q + 1);
  }

  void word(const char* w, size_t n) {
    char* q = out_.room(n);
    std::memcpy(q, w, n);
    out_.done(q + n);
  }

  template <typename Int>
  void integer(Int n) {
    char* q = out_.room(NUMBER_ROOM);
    out_.done(std::to_chars(q, q + NUMBER_ROOM, n).ptr);
  }

  void floating(double d) {
    if (layout_.non_finite_as_null && !std::isfinite(d)) return word("null", 4);
    char* q = out_.room(NUMBER_ROOM);
    out_.done(write_floating(q, d));
  }

  // A quoted text, after `before` when it is not 0 (the comma or brace ahead of a key). The text is
  // copied eight bytes at a time up to the next byte to escape; the room asked for covers the
  // copy, and is asked again for the rest after each escape.
  void string(const std::string& s, char before) {
    if (layout_.ascii) return ascii_string(s, before);
    const char* p = s.data();
    const char* end = p + s.size();
    char* q = out_.room(s.size() + 3 + COPY_SLACK);
    if (before) *q++ = before;
    *q++ = '"';
    std::uint64_t high = 0;
    for (;;) {
      while (end - p >= 8) {
        const std::uint64_t w = load8(p);
        if (has_string_special(w)) break;
        std::memcpy(q, &w, 8);
        high |= w;
        p += 8;
        q += 8;
      }
      while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\') break;
        high |= c;
        *q++ = char(c);
        ++p;
      }
      if (p == end) break;
      q = escape(q, static_cast<unsigned char>(*p++));
      out_.done(q);
      q = out_.room(size_t(end - p) + 1 + COPY_SLACK);
    }
    *q++ = '"';
    out_.done(q);
    if ((high & HIGHS) && !valid_utf8(s.data(), s.size()))
      throw Error("Valeur impossible à écrire en JSON : texte qui n'est pas de l'UTF-8 valide");
  }

  // The quoted text with every character beyond ASCII as \uXXXX: the slow road, for request bodies.
  void ascii_string(const std::string& s, char before) {
    if (!valid_utf8(s.data(), s.size()))
      throw Error("Valeur impossible à écrire en JSON : texte qui n'est pas de l'UTF-8 valide");
    if (before) put(before);
    put('"');
    static const char hex[] = "0123456789abcdef";
    auto unit = [&](std::uint32_t u) {
      const char e[6] = {'\\', 'u', hex[(u >> 12) & 15], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
      word(e, 6);
    };
    for (size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        if (c < 0x20 || c == '"' || c == '\\') {
          char* q = out_.room(6);
          out_.done(escape(q, c));
        } else {
          put(char(c));
        }
        ++i;
        continue;
      }
      const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      std::uint32_t cp = c & (0x7F >> n);
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
      i += size_t(n);
      if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
      } else {
        unit(cp);
      }
    }
    put('"');
  }

  // Writes the escape of c at q, which has room for six bytes; returns the end of what it wrote.
  static char* escape(char* q, unsigned char c) {
    // The writer never writes "\/": '/' is left as it is.
    if (const auto i = ESCAPED_BYTES.find(char(c)); i != std::string_view::npos && c != '/') {
      *q++ = '\\';
      *q++ = ESCAPE_LETTERS[i];
      return q;
    }
    static const char hex[] = "0123456789abcdef";
    const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
    std::memcpy(q, u, 6);
    return q + 6;
  }

  OutBuffer out_;
  JsonLayout layout_;
};

// ---------------------------------------------------------------------------------------------
// Reading

// Delimiting a container quickly. Sixty-four bytes at a time are sorted into bit masks (quotes,
// backslashes, opening and closing brackets); the escaped characters follow from the backslashes,
// the extent of the texts from the parity of the quotes left, and only the brackets outside texts
// are counted, whatever their kind. This only delimits: what lies between is read strictly
// afterwards, which rejects anything this let through.
struct BlockMasks {
  std::uint64_t quote = 0, backslash = 0, open = 0, close = 0;
};

inline BlockMasks classify(const char* p) {
  BlockMasks m;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  // With the 0x20 bit set, '[' reads as '{' and ']' as '}', and no other byte does.
  const __m128i fold = _mm_set1_epi8(0x20), open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i folded = _mm_or_si128(v, fold);
    const auto bits = [](__m128i eq) { return std::uint64_t(std::uint32_t(_mm_movemask_epi8(eq))); };
    m.quote |= bits(_mm_cmpeq_epi8(v, quote)) << (16 * i);
    m.backslash |= bits(_mm_cmpeq_epi8(v, backslash)) << (16 * i);
    m.open |= bits(_mm_cmpeq_epi8(folded, open)) << (16 * i);
    m.close |= bits(_mm_cmpeq_epi8(folded, close)) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]) | 0x20;
    const std::uint64_t bit = std::uint64_t(1) << i;
    if (p[i] == '"') m.quote |= bit;
    if (p[i] == '\\') m.backslash |= bit;
    if (c == '{') m.open |= bit;
    if (c == '}') m.close |= bit;
  }
#endif
  return m;
}

// How many bits are set (without the processor's own instruction, which the build does not assume).
inline int bit_count(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((x * ONES) >> 56);
}

// Bit i of the result is the parity of bits 0 to i of x.
inline std::uint64_t prefix_xor(std::uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

// Just after the bracket that closes the one at `p`, or null when the text ends before it.
const char* container_end(const char* p, const char* end) {
  std::uint64_t in_text = 0;   // all ones when the block before ended inside a text
  bool escaped_first = false;  // the block before ended with a backslash that escapes
  long depth = 0;
  char tail[64];
  const size_t size = size_t(end - p);
  for (size_t at = 0; at < size; at += 64) {
    const char* block = p + at;
    const char* bytes = block;
    if (size - at < 64) {  // the last bytes, padded with zeros, which are none of those sought
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, block, size - at);
      bytes = tail;
    }
    const BlockMasks m = classify(bytes);
    std::uint64_t escaped = 0;
    if (m.backslash || escaped_first) {
      std::uint64_t escapes = m.backslash;
      if (escaped_first) {
        escaped = 1;
        escapes &= ~std::uint64_t(1);
      }
      escaped_first = false;
      while (escapes) {
        const int i = std::countr_zero(escapes);
        escapes &= escapes - 1;
        if (i == 63) {
          escaped_first = true;
          break;
        }
        escaped |= std::uint64_t(2) << i;
        escapes &= ~(std::uint64_t(2) << i);  // an escaped backslash escapes nothing
      }
    }
    const std::uint64_t inside = prefix_xor(m.quote & ~escaped) ^ in_text;
    in_text = std::uint64_t(std::int64_t(inside) >> 63);
    const std::uint64_t open = m.open & ~inside, close = m.close & ~inside;
    const int closes = bit_count(close);
    if (depth > closes) {  // the container cannot end in this block
      depth += bit_count(open) - closes;
      continue;
    }
    for (std::uint64_t brackets = open | close; brackets; brackets &= brackets - 1) {
      const int i = std::countr_zero(brackets);
      if (open >> i & 1)
        ++depth;
      else if (--depth == 0)
        return block + i + 1;
    }
  }
  return nullptr;
}

constexpr int MAX_DEPTH = MAX_JSON_DEPTH;

using ObjectBase = Json::object_t::Container;

// A quick key hash for the duplicate filter of objects under construction: a key whose bit is not
// set yet is certainly new and is pushed without any look-up.
inline std::uint64_t key_bit(std::string_view k) {
  const size_t n = k.size();
  std::uint32_t h = std::uint32_t(n) * 0x9E3779B1u;
  if (n) {
    h ^= std::uint8_t(k[0]) * 0x85EBCA77u;
    h ^= std::uint8_t(k[n - 1]) * 0xC2B2AE3Du;
    h ^= std::uint8_t(k[n / 2]) * 0x27D4EB2Fu;
  }
  return std::uint64_t(1) << ((h >> 13) & 63);
}

// A part of a module's list in a cards file: consecutive entries with the commas between them,
// none around them (no entry at all for an empty list). A module's list is one part or more; its
// first part carries the module's name.
struct ListPart {
  std::string name;
  bool first = false;
  const char* begin = nullptr;
  const char* end = nullptr;
};

// A long list is cut into parts of about this many bytes, so that the threads share it too.
constexpr std::ptrdiff_t LIST_PART_BYTES = 128 * 1024;

class Parser {
 public:
  explicit Parser(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}
  // A parser of the part [from, to) of `whole`; faults are located in `whole`.
  Parser(std::string_view whole, const char* from, const char* to)
      : begin_(whole.data()), p_(from), end_(to) {}

  Json document() {
    skip_ws();
    Json v = value(0);
    finish();
    return v;
  }

  // One value and the number of bytes read up to its end.
  Json prefix(size_t& used) {
    skip_ws();
    Json v = value(0);
    used = size_t(p_ - begin_);
    return v;
  }

  std::optional<ModuleCollection> collection(const std::function<void(FicheList&)>& each_list = {},
                                             ListBytes* places = nullptr) {
    skip_ws();
    if (p_ == end_ || *p_ != '{') {
      document();
      return std::nullopt;
    }
    ++p_;
    compact_lists_ = true;
    ModuleCollection data;
    auto& entries = data.entries();
    std::unordered_map<std::string, size_t> index;
    elements('}', [&] {
      std::string name;
      key_then_colon(name);
      if (peek() != '[') {
        value(1);
        throw Error("Le module « " + name + " » ne contient pas une liste de fiches");
      }
      std::vector<EntryBytes> spans;
      if (places) places_ = &spans;
      auto list = card_list();
      places_ = nullptr;
      if (each_list) each_list(*list);
      if (places) (*places)[list.get()] = std::move(spans);
      auto [it, inserted] = index.try_emplace(name, entries.size());
      if (inserted) {
        entries.emplace_back(std::move(name), std::move(list));
      } else {
        // The list let go must leave no place behind: another list may take its address.
        if (places) places->erase(entries[it->second].second.get());
        entries[it->second].second = std::move(list);
      }
    });
    finish();
    return data;
  }

  // The cards of one module, from the '[' of its list to just after the matching ']'.
  FicheListRef card_list() {
    ++p_;
    auto list = make_fiche_list();
    elements(']', [&] { entry(*list); });
    list->shrink_to_fit();  // a collection is kept for the whole run: no growth slack
    return list;
  }

  // The parts of the modules' lists of a cards file, found by a quick skip over their entries: the
  // top level and the commas between entries are read strictly, the entries only delimited (the
  // parts are read by list_part afterwards). Throws at anything else than a map of lists.
  template <typename Each>
  void list_parts(Each each) {
    skip_ws();
    if (peek() != '{') fail("« { » attendu");
    ++p_;
    elements('}', [&] {
      ListPart part;
      key_then_colon(part.name);
      if (peek() != '[') fail("« [ » attendu");
      ++p_;
      skip_ws();
      part.first = true;
      part.begin = p_;
      if (peek() == ']') {
        part.end = p_++;
        each(std::move(part));
        return;
      }
      for (;;) {
        skip_entry();
        const char* entry_end = p_;
        skip_ws();
        const int c = peek();
        if (c != ',' && c != ']') fail("« , » ou « ] » attendu");
        ++p_;
        if (c == ',' && entry_end - part.begin < LIST_PART_BYTES) {
          skip_ws();
          continue;
        }
        part.end = entry_end;
        each(std::move(part));
        if (c == ']') return;
        skip_ws();
        part = ListPart{{}, false, p_, nullptr};
      }
    });
    finish();
  }

  // Reads the entries of one part of a list, which must fill it exactly; their places go to
  // `places` when given.
  FicheListRef list_part(std::vector<EntryBytes>* places = nullptr) {
    places_ = places;
    compact_lists_ = true;
    auto list = make_fiche_list();
    skip_ws();
    while (p_ != end_) {
      entry(*list);
      skip_ws();
      if (p_ == end_) break;
      if (peek() != ',') fail("« , » ou « ] » attendu");
      ++p_;
      skip_ws();
      if (p_ == end_) fail("valeur attendue");
    }
    list->shrink_to_fit();
    return list;
  }

 private:
  // One entry of a list, and its place when places are asked for. Whether its bytes are as written
  // is followed only while reading it: white space around it and the comma after it are the list's.
  void entry(FicheList& list) {
    const char* start = p_;
    as_written_ = true;
    list.push_back(std::make_shared<Fiche>(value(2)));
    if (places_) places_->push_back({size_t(start - begin_), size_t(p_ - begin_), as_written_});
  }

  // Steps over one entry of a list without reading it: a container up to its closing bracket, a
  // text up to its closing quote, anything else up to what may follow an entry.
  void skip_entry() {
    if (peek() == '[' || peek() == '{') return skip_container();
    if (peek() == '"') {
      ++p_;
      while (p_ < end_ && *p_ != '"') {
        if (*p_ == '\\' && end_ - p_ > 1) ++p_;
        ++p_;
      }
      if (p_ >= end_) fail("texte non terminé");
      ++p_;
      return;
    }
    while (p_ < end_ && *p_ != ',' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t')
      ++p_;
  }

  // From an opening bracket to just after the matching one, stepping over texts.
  void skip_container() {
    const char* after = container_end(p_, end_);
    if (!after) {
      p_ = end_;
      fail("liste non terminée");
    }
    p_ = after;
  }

  [[noreturn]] void fail(const char* what) const {
    int line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < p_; ++q)
      if (*q == '\n') {
        ++line;
        line_start = q + 1;
      }
    // Columns count characters, not bytes.
    int column = 1;
    for (const char* q = line_start; q < p_; ++q)
      if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) ++column;
    throw Error("JSON invalide (ligne " + std::to_string(line) + ", colonne " + std::to_string(column) +
                ") : " + what);
  }

  int peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }

  void skip_ws() {
    const char* start = p_;
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    if (p_ != start) as_written_ = false;
  }

  void finish() {
    skip_ws();
    if (p_ != end_) fail("données en trop après la valeur");
  }

  // Reads the elements of a list, or the members of a map, up to `close`: `each` reads one.
  template <typename Each>
  void elements(char close, Each each) {
    skip_ws();
    if (peek() == close) {
      ++p_;
      return;
    }
    for (;;) {
      each();
      skip_ws();
      if (peek() == ',') {
        ++p_;
        skip_ws();
        continue;
      }
      if (peek() == close) {
        ++p_;
        return;
      }
      fail(close == '}' ? "« , » ou « } » attendu" : "« , » ou « ] » attendu");
    }
  }

  void literal(const char* word, size_t n) {
    if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) fail("valeur attendue");
    p_ += n;
  }

  // The level of a card's members in a cards file (the file's object, the module's list, the card).
  static constexpr int CARD_DEPTH = 3;
  static const JsonKey& revlog_key() {
    static const JsonKey key(card::key::REVLOG);
    return key;
  }
  static const JsonKey& question_key() {
    static const JsonKey key(card::key::QUESTION);
    return key;
  }
  static const JsonKey& reponse_key() {
    static const JsonKey key(card::key::REPONSE);
    return key;
  }
  static const JsonKey& text_key() {
    static const JsonKey key(card::styled::key::TEXT);
    return key;
  }
  static const JsonKey& styles_key() {
    static const JsonKey key(card::styled::key::STYLES);
    return key;
  }

  // Values are returned as prvalues, so that each is built once where it is stored.
  Json value(int depth) {
    switch (peek()) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"': {
        ++p_;
        Json out(Json::value_t::string);
        string(out.get_ref<Json::string_t&>());
        return out;
      }
      case 't':
        literal("true", 4);
        return true;
      case 'f':
        literal("false", 5);
        return false;
      case 'n':
        literal("null", 4);
        return nullptr;
      case 'N':
        literal("NaN", 3);
        return std::numeric_limits<double>::quiet_NaN();
      case 'I':
        literal("Infinity", 8);
        return std::numeric_limits<double>::infinity();
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number();
        fail("valeur attendue");
    }
  }

  void key_then_colon(std::string& key) {
    open_key();
    string(key);
    colon();
  }

  // A member's key, made straight from the bytes of the text when it holds no escape.
  JsonKey key_then_colon() {
    open_key();
    JsonKey key(string_bytes(scratch_));
    colon();
    return key;
  }

  void open_key() {
    if (peek() != '"') fail("nom de clé entre guillemets attendu");
    ++p_;
  }

  void colon() {
    skip_ws();
    if (peek() != ':') fail("« : » attendu");
    ++p_;
    skip_ws();
  }

  // `styled_text`: the object is a card's question or answer, whose spans may be kept compact.
  Json object(int depth, bool styled_text = false) {
    if (depth > MAX_DEPTH) fail("trop de niveaux imbriqués");
    ++p_;
    const size_t base = members_.size();
    std::uint64_t seen = 0;
    std::unordered_map<std::string, size_t> big;  // used only past 64 keys, when the filter is full
    elements('}', [&] {
      JsonKey key = key_then_colon();
      if (depth == CARD_DEPTH && compact_lists_) {
        if (key == revlog_key()) {
          if (auto log = read_compact_log(p_, end_))
            return add_member(base, seen, big, std::move(key), std::move(*log));
        } else if (peek() == '{' && (key == question_key() || key == reponse_key())) {
          return add_member(base, seen, big, std::move(key), object(depth + 1, true));
        }
      }
      // Only the writer's own form, the spans just after the text, so that every reader that
      // takes the text of a styled record finds it as a text.
      if (styled_text && members_.size() - base == 1 && key == styles_key() &&
          members_[base].first == text_key() && members_[base].second.is_string())
        if (auto styles = read_compact_styles(p_, end_))
          return add_member(base, seen, big, std::move(key), std::move(*styles));
      add_member(base, seen, big, std::move(key), value(depth));
    });
    Json out(Json::value_t::object);
    auto& obj = out.get_ref<Json::object_t&>();
    obj.reserve(members_.size() - base);
    for (size_t i = base; i < members_.size(); ++i)
      obj.ObjectBase::emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    members_.resize(base);
    return out;
  }

  void add_member(size_t base, std::uint64_t& seen, std::unordered_map<std::string, size_t>& big,
                  JsonKey&& key, Json&& item) {
    const size_t count = members_.size() - base;
    if (count < 64) {
      const std::uint64_t bit = key_bit(key.view());
      if (seen & bit) {
        for (size_t i = base; i < members_.size(); ++i)
          if (members_[i].first == key) {
            members_[i].second = std::move(item);
            as_written_ = false;
            return;
          }
      }
      seen |= bit;
    } else {
      if (big.empty())
        for (size_t i = base; i < members_.size(); ++i) big.emplace(members_[i].first, i);
      auto [it, inserted] = big.try_emplace(key, members_.size());
      if (!inserted) {
        members_[it->second].second = std::move(item);
        as_written_ = false;
        return;
      }
    }
    members_.emplace_back(std::move(key), std::move(item));
  }

  Json array(int depth) {
    if (depth > MAX_DEPTH) fail("trop de niveaux imbriqués");
    ++p_;
    const size_t base = items_.size();
    elements(']', [&] { items_.push_back(value(depth)); });
    Json out(Json::value_t::array);
    auto& arr = out.get_ref<Json::array_t&>();
    arr.reserve(items_.size() - base);
    for (size_t i = base; i < items_.size(); ++i) arr.push_back(std::move(items_[i]));
    items_.resize(base);
    return out;
  }

  // After the opening quote; leaves p_ after the closing one.
  void string(std::string& out) {
    const std::string_view bytes = string_bytes(out);
    if (bytes.data() != out.data()) out.assign(bytes);
  }

  // The same, giving the text's bytes: a view of the input when the text holds no escape, else of
  // `scratch`, which receives it decoded.
  std::string_view string_bytes(std::string& scratch) {
    const char* start = p_;
    std::uint64_t high = 0;
    std::string_view out;
    for (;;) {
      while (end_ - p_ >= 8) {
        const std::uint64_t w = load8(p_);
        if (has_string_special(w)) break;
        high |= w;
        p_ += 8;
      }
      if (p_ >= end_) fail("texte non terminé");
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out = std::string_view(start, size_t(p_ - start));
        ++p_;
        break;
      }
      if (c == '\\') {
        scratch.assign(start, p_);
        escaped_rest(scratch, high);
        out = scratch;
        break;
      }
      if (c < 0x20) fail("caractère de contrôle dans un texte");
      high |= c;
      ++p_;
    }
    if ((high & HIGHS) && !valid_utf8(out.data(), out.size())) {
      p_ = start;
      fail("texte qui n'est pas de l'UTF-8 valide");
    }
    return out;
  }

  // The rest of a string from its first backslash.
  void escaped_rest(std::string& out, std::uint64_t& high) {
    for (;;) {
      if (p_ >= end_) fail("texte non terminé");
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        out.shrink_to_fit();  // the appends leave growth slack
        return;
      }
      if (c < 0x20) fail("caractère de contrôle dans un texte");
      if (c != '\\') {
        const char* run = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) {
          high |= static_cast<unsigned char>(*p_);
          ++p_;
        }
        out.append(run, p_);
        continue;
      }
      ++p_;
      if (p_ >= end_) fail("texte non terminé");
      const char e = *p_++;
      if (const auto i = ESCAPE_LETTERS.find(e); i != std::string_view::npos) {
        out.push_back(ESCAPED_BYTES[i]);
        if (e == '/') as_written_ = false;  // the writer leaves '/' as it is
        continue;
      }
      if (e != 'u') {
        --p_;
        fail("échappement inconnu");
      }
      std::uint32_t cp = hex4();
      // The writer writes \u only for a control character without a letter of its own, in lower case.
      if (cp >= 0x20 || ESCAPED_BYTES.find(char(cp)) != std::string_view::npos ||
          std::any_of(p_ - 4, p_, [](char h) { return h >= 'A' && h <= 'F'; }))
        as_written_ = false;
      if (cp >= 0xDC00 && cp <= 0xDFFF) fail("demi-caractère UTF-16 isolé");
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') fail("demi-caractère UTF-16 isolé");
        p_ += 2;
        const std::uint32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail("demi-caractère UTF-16 isolé");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      append_code_point(out, cp);
    }
  }

  std::uint32_t hex4() {
    if (end_ - p_ < 4) fail("échappement \\u incomplet");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= std::uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= std::uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= std::uint32_t(c - 'A' + 10);
      else
        fail("échappement \\u incomplet");
    }
    return v;
  }

  // The UTF-8 bytes of a code point given by a \u escape.
  static void append_code_point(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }

  Json number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) {
      ++p_;
      if (peek() == 'I') {
        literal("Infinity", 8);
        return -std::numeric_limits<double>::infinity();
      }
    }
    if (peek() == '0') {
      ++p_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      fail("nombre mal formé");
    }
    const char* int_end = p_;
    bool is_float = false;
    if (peek() == '.') {
      ++p_;
      if (!(peek() >= '0' && peek() <= '9')) fail("chiffre attendu après le point");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      is_float = true;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++p_;
      if (peek() == '+' || peek() == '-') ++p_;
      if (!(peek() >= '0' && peek() <= '9')) fail("chiffre attendu dans l'exposant");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      is_float = true;
    }
    if (is_float) {
      const double d = parse_double(start, p_);
      if (as_written_) {
        char form[NUMBER_ROOM];
        const char* form_end = write_floating(form, d);
        if (std::string_view(form, size_t(form_end - form)) != std::string_view(start, size_t(p_ - start)))
          as_written_ = false;
      }
      return d;
    }
    const char* digits = negative ? start + 1 : start;
    if (int_end - digits <= 19) {  // at most 19 digits always fit in 64 unsigned bits
      std::uint64_t mag = 0;
      for (const char* q = digits; q < int_end; ++q) mag = mag * 10 + std::uint64_t(*q - '0');
      constexpr auto int_max = std::uint64_t(std::numeric_limits<std::int64_t>::max());
      if (!negative) {
        if (mag <= int_max) return Json::number_integer_t(mag);
        return Json::number_unsigned_t(mag);
      }
      if (mag == 0) as_written_ = false;  // "-0" is written "0"
      if (mag <= int_max + 1)
        return mag == int_max + 1 ? std::numeric_limits<std::int64_t>::min() : -Json::number_integer_t(mag);
    } else if (!negative && int_end - digits == 20) {
      std::uint64_t mag = 0;
      auto r = std::from_chars(digits, int_end, mag);
      if (r.ec == std::errc()) return Json::number_unsigned_t(mag);
    }
    return Json::binary(Json::binary_t::container_type(start, p_), BIG_INTEGER_SUBTYPE);
  }

  static double parse_double(const char* start, const char* end) {
    double d = 0;
    auto r = std::from_chars(start, end, d);
    if (r.ec == std::errc()) return d;
    // Out of range: beyond the largest double it is infinite, below the smallest it is zero. The
    // value is 0.ddd times ten to the power of (position of its first significant digit + exponent).
    const bool negative = *start == '-';
    const char* p = negative ? start + 1 : start;
    long long int_digits = 0;
    long long zeros_after_point = 0;
    bool in_fraction = false;
    bool significant = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        in_fraction = true;
      } else if (!significant && *p == '0') {
        if (in_fraction) ++zeros_after_point;
      } else {
        significant = true;
        if (!in_fraction) ++int_digits;
      }
    }
    long long exp10 = 0;
    if (p < end) {
      ++p;
      bool exp_negative = false;
      if (*p == '+' || *p == '-') exp_negative = *p++ == '-';
      for (; p < end; ++p)
        if (exp10 < 1000000000) exp10 = exp10 * 10 + (*p - '0');
      if (exp_negative) exp10 = -exp10;
    }
    const long long order = (int_digits > 0 ? int_digits : -zeros_after_point) + exp10;
    const double mag = significant && order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -mag : mag;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<Json> items_;                        // elements of the arrays being read
  std::vector<std::pair<JsonKey, Json>> members_;  // members of the objects being read
  std::string scratch_;                            // a key with escapes, decoded
  std::vector<EntryBytes>* places_ = nullptr;      // where the entries read go, when asked for
  bool as_written_ = true;                         // the entry being read is in the writer's form
  bool compact_lists_ = false;                     // cards' review logs and spans are kept compact
};

// A large cards file is read by several threads, each taking parts of the modules' lists (a whole
// list unless it is long): this thread delimits the parts one after the other by a quick skip and
// hands each over at once, the others read the parts handed over meanwhile, strictly, and they are
// put together in file order. Any fault gives
// no value, and the caller reads the text again in one thread, so that the result and the error
// messages are exactly those of the one-thread reading. Reading is most of a start's work: every
// core the machine has takes part, up to sixteen.
constexpr size_t PARALLEL_PARSE_BYTES = size_t(1) << 20;
constexpr unsigned MAX_PARSE_THREADS = 16;

std::optional<ModuleCollection> parse_collection_in_parallel(std::string_view text, unsigned threads,
                                                             const std::function<void(FicheList&)>& each_list,
                                                             ListBytes* places) {
  struct Part {
    ListPart span;
    FicheListRef list;
    std::vector<EntryBytes> places;
  };
  std::deque<Part> parts;  // grows at its end only: the parts handed over stay in place
  std::mutex mutex;
  std::condition_variable handed_over;
  size_t next = 0;
  bool delimited = false;
  std::atomic<bool> failed{false};

  // Reads handed-over parts until every part is read (or, for the thread that delimits, until none
  // is waiting).
  const auto read_parts = [&](bool wait) {
    for (;;) {
      Part* part;
      {
        std::unique_lock lock(mutex);
        if (wait) handed_over.wait(lock, [&] { return next < parts.size() || delimited; });
        if (next == parts.size() || failed.load(std::memory_order_relaxed)) return;
        part = &parts[next++];
      }
      try {
        part->list =
            Parser(text, part->span.begin, part->span.end).list_part(places ? &part->places : nullptr);
        if (each_list) each_list(*part->list);
      } catch (const std::exception&) {
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  const auto finish_delimiting = [&] {
    {
      std::lock_guard lock(mutex);
      delimited = true;
    }
    handed_over.notify_all();
  };

  // Helpers not free in time leave the parts to those that started and to this thread.
  ThreadPool::Helpers workers = ThreadPool::shared().lend(threads - 1, [&] { read_parts(true); });
  try {
    Parser(text).list_parts([&](ListPart&& span) {
      {
        std::lock_guard lock(mutex);
        parts.push_back({std::move(span), nullptr, {}});
      }
      handed_over.notify_one();
    });
  } catch (const std::exception&) {
    failed.store(true, std::memory_order_relaxed);
  }
  finish_delimiting();
  read_parts(false);
  workers.wait();
  if (failed.load()) return std::nullopt;

  ModuleCollection data;
  auto& entries = data.entries();
  std::unordered_map<std::string, size_t> index;
  for (size_t k = 0; k < parts.size();) {
    // A module's parts, put together in their order.
    Part& first = parts[k];
    FicheListRef list = std::move(first.list);
    std::vector<EntryBytes> spans = std::move(first.places);
    size_t end = k + 1;
    while (end < parts.size() && !parts[end].span.first) ++end;
    if (end > k + 1) {
      size_t count = list->size();
      for (size_t j = k + 1; j < end; ++j) count += parts[j].list->size();
      list->reserve(count);
      if (places) spans.reserve(count);
      for (size_t j = k + 1; j < end; ++j) {
        std::move(parts[j].list->begin(), parts[j].list->end(), std::back_inserter(*list));
        spans.insert(spans.end(), parts[j].places.begin(), parts[j].places.end());
      }
    }
    if (places) (*places)[list.get()] = std::move(spans);
    auto [it, inserted] = index.try_emplace(first.span.name, entries.size());
    if (inserted) {
      entries.emplace_back(std::move(first.span.name), std::move(list));
    } else {
      if (places) places->erase(entries[it->second].second.get());
      entries[it->second].second = std::move(list);  // a repeated module keeps its last list
    }
    k = end;
  }
  return data;
}

// The cards, counted through all modules, are cut into shares of equal count, more than there are
// threads; the threads take them in order, each writing a text of its own, and the calling thread
// appends the finished ones to `out` in order while the others still write (writing one itself when
// the next is not ready), so that copying the text overlaps with writing it. The first fault in the
// file's order is the one a single thread would have met: the shares are looked at in that order.
void put_shares_together(std::string& out, const ModuleCollection& data, size_t cards, unsigned threads,
                         size_t expected) {
  struct Share {
    std::string text;
    std::exception_ptr error;
    std::atomic<bool> ready{false};
  };
  const size_t count = size_t(threads) * SHARES_PER_THREAD;
  std::vector<Share> shares(count);
  const auto bound = [&](size_t k) { return cards / count * k + std::min(cards % count, k); };
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  const auto take_one = [&] {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t k = next.fetch_add(1);
    if (k >= count) return false;
    Share& share = shares[k];
    try {
      share.text.reserve((expected + (expected >> 4)) / count + 1024);
      Writer(share.text).module_part(data, bound(k), bound(k + 1), k + 1 == count);
    } catch (...) {
      share.error = std::current_exception();
    }
    share.ready.store(true, std::memory_order_release);
    share.ready.notify_all();
    return true;
  };

  // Helpers not free in time leave the shares to those that started and to this thread.
  ThreadPool::Helpers workers = ThreadPool::shared().lend(threads - 1, [&] {
    while (take_one()) {
    }
  });
  std::exception_ptr error;
  try {
    for (size_t k = 0; k < count && !error; ++k) {
      Share& share = shares[k];
      while (!share.ready.load(std::memory_order_acquire))
        if (!take_one()) share.ready.wait(false, std::memory_order_acquire);
      if (share.error) {
        error = share.error;
      } else {
        out += share.text;
        std::string().swap(share.text);
      }
    }
  } catch (...) {
    error = std::current_exception();
  }
  stop.store(true, std::memory_order_relaxed);
  workers.wait();
  if (error) std::rethrow_exception(error);
}

}  // namespace

bool is_big_integer(const Json& value) {
  return compact::has_subtype(value, BIG_INTEGER_SUBTYPE);
}

std::string big_integer_text(const Json& value) {
  if (!is_big_integer(value)) return {};
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

void dump_json_into(std::string& out, const Json& value) {
  Writer(out).value(value);
}

void dump_cards_into(std::string& out, const FicheList& list, size_t from, size_t to) {
  Writer(out).cards(list, from, std::min(to, list.size()));
}

void dump_text_into(std::string& out, const std::string& text) {
  Writer(out).text(text);
}

std::string dump_json(const Json& value) {
  std::string out;
  Writer(out).value(value);
  return out;
}

namespace {

// A text written by the compact writer, with every sequence beyond ASCII turned into \u escapes.
void put_ascii(std::string& out, const std::string& written) {
  static const char hex[] = "0123456789abcdef";
  auto unit = [&](char16_t u) {
    const char e[6] = {'\\', 'u', hex[(u >> 12) & 15], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
    out.append(e, 6);
  };
  for (size_t i = 0; i < written.size();) {
    const unsigned char c = static_cast<unsigned char>(written[i]);
    if (c < 0x80) {
      out.push_back(char(c));
      ++i;
      continue;
    }
    // The writer checked the text: a valid sequence of 2 to 4 bytes starts here.
    const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t cp = c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(written[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(char16_t(0xD800 + (cp >> 10)));
      unit(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      unit(char16_t(cp));
    }
  }
}

void styled(std::string& out, const Json& v, const JsonStyle& style, int depth) {
  auto scalar = [&](const Json& s) {
    if (style.ascii)
      put_ascii(out, dump_json(s));
    else
      dump_json_into(out, s);
  };
  auto line_break = [&](int level) {
    out.push_back('\n');
    out.append(size_t(std::max(style.indent, 0) * level), ' ');
  };
  if (compact::is_compact(v)) return styled(out, compact::expand(v), style, depth);
  const bool lines = style.indent >= 0;
  const char* comma = lines ? "," : style.spaced ? ", " : ",";
  const char* colon = lines || style.spaced ? ": " : ":";
  if (v.is_array() && !v.empty()) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += comma;
      first = false;
      if (lines) line_break(depth + 1);
      styled(out, item, style, depth + 1);
    }
    if (lines) line_break(depth);
    out.push_back(']');
  } else if (v.is_object() && !v.empty()) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, item] : v.get_ref<const Json::object_t&>()) {
      if (!first) out += comma;
      first = false;
      if (lines) line_break(depth + 1);
      scalar(Json(key.str()));
      out += colon;
      styled(out, item, style, depth + 1);
    }
    if (lines) line_break(depth);
    out.push_back('}');
  } else {
    scalar(v);
  }
}

}  // namespace

std::string dump_json(const Json& value, const JsonStyle& style) {
  std::string out;
  styled(out, value, style, 0);
  return out;
}

std::string dump_json_ascii(const Json& value) {
  // Outside strings the compact form is ASCII already, so escaping every multi-byte sequence of
  // the valid UTF-8 written escapes exactly the characters of the texts.
  std::string out;
  put_ascii(out, dump_json(value));
  return out;
}

std::string dump_json(const ModuleCollection& data) {
  return dump_json(data, 0);
}

std::string dump_json(const ModuleCollection& data, unsigned threads) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_WRITE_THREADS);
  size_t cards = 0;
  for (const auto& entry : data) cards += entry.second ? entry.second->size() : 0;
  if (cards < PARALLEL_WRITE_CARDS) threads = 1;

  // The cards file is written again and again at nearly the same size: starting from the last size
  // spares the growing copies of a buffer of many megabytes.
  static std::atomic<size_t> last_size{0};
  const size_t expected = last_size.load(std::memory_order_relaxed);
  std::string out;
  out.reserve(expected + (expected >> 4) + 4096);
  out.push_back('{');
  if (threads == 1) {
    Writer(out).module_part(data, 0, cards, true);
  } else {
    put_shares_together(out, data, cards, threads, expected);
  }
  out.push_back('}');
  last_size.store(out.size(), std::memory_order_relaxed);
  return out;
}

std::string dump_json(const Json& value, JsonLayout layout) {
  std::string out;
  Writer(out, layout).value(value);
  return out;
}

void dump_json_into(std::string& out, const Json& value, JsonLayout layout) {
  Writer(out, layout).value(value);
}

Json parse_json(std::string_view text) {
  return Parser(text).document();
}

Json parse_json_at(std::string_view text, size_t from, size_t& end) {
  // The parser starts at the value itself, so that locating a fault looks at its own bytes only.
  size_t used = 0;
  Json v = Parser(text.substr(std::min(from, text.size()))).prefix(used);
  end = from + used;
  return v;
}

std::optional<ModuleCollection> parse_collection(std::string_view text) {
  return parse_collection(text, 0);
}

int json_depth(const Json& value) {
  if (compact::is_compact(value)) return compact::DEPTH;
  if (!value.is_structured()) return 0;
  // One open container a level: its place and its end.
  std::vector<std::pair<Json::const_iterator, Json::const_iterator>> open;
  open.emplace_back(value.cbegin(), value.cend());
  int deepest = 1;
  while (!open.empty() && deepest <= MAX_JSON_DEPTH) {
    auto& [at, end] = open.back();
    if (at == end) {
      open.pop_back();
      continue;
    }
    const Json& child = *at;
    ++at;
    if (compact::is_compact(child)) deepest = std::max(deepest, int(open.size()) + compact::DEPTH);
    if (!child.is_structured()) continue;
    open.emplace_back(child.cbegin(), child.cend());
    deepest = std::max(deepest, int(open.size()));
  }
  return deepest;
}

bool fits_when_stored(const Json& value, int levels_above) {
  return levels_above + json_depth(value) <= MAX_JSON_DEPTH;
}

namespace {

std::optional<ModuleCollection> read_collection(std::string_view text, unsigned threads,
                                                const std::function<void(FicheList&)>& each_list,
                                                ListBytes* places) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_PARSE_THREADS);
  if (threads > 1 && text.size() >= PARALLEL_PARSE_BYTES) {
    if (auto data = parse_collection_in_parallel(text, threads, each_list, places)) return data;
    if (places) places->clear();
  }
  return Parser(text).collection(each_list, places);
}

}  // namespace

std::optional<ModuleCollection> parse_collection(std::string_view text, unsigned threads,
                                                 const std::function<void(FicheList&)>& each_list) {
  return read_collection(text, threads, each_list, nullptr);
}

std::optional<ModuleCollection> parse_collection(std::string_view text, unsigned threads,
                                                 const std::function<void(FicheList&)>& each_list,
                                                 ListBytes& places) {
  places.clear();
  return read_collection(text, threads, each_list, &places);
}

}  // namespace korvane

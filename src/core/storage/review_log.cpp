/*
 * Moves review logs between their JSON text, a list of JSON values and a packed binary of nine
 * bytes an item. read_compact_log parses text straight into packed bytes, and write_compact_log
 * turns them back into text in a buffer the caller sized with compact_log_room. ReviewLog lets
 * readers walk either form, unpacking items on demand. append_review keeps a log packed while new
 * items fit and otherwise expands it to a list. Item counts come from dividing the binary's length
 * by nine, so bytes must be added in whole items.
 */
#include "core/storage/review_log.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/storage/compact.h"

namespace korvane {

namespace {

// An item in nine bytes: the year (two bytes), month and day (one each) as the digits read them,
// the grade (one signed byte) and the elapsed days (four signed bytes), least significant first.
constexpr size_t ITEM_BYTES = 9;
// The longest text of an item: ["YYYY-MM-DD",-128,-2147483648] and the comma after it.
constexpr size_t ITEM_ROOM = 2 + 12 + 1 + 4 + 1 + 11 + 1 + 1;

using compact::Bytes;
using compact::digits;
using compact::expect;
using compact::whole;

// The casts narrow without a check, so callers must have tested the ranges first. The year 2024
// (0x07E8) is stored as E8 07, and an elapsed value of -1 as four FF bytes.
void put_item(Bytes& bytes, int year, int month, int day, long long grade, long long elapsed) {
  const auto e = static_cast<std::uint32_t>(static_cast<std::int32_t>(elapsed));
  const std::uint8_t item[ITEM_BYTES] = {std::uint8_t(year & 0xFF),
                                         std::uint8_t(year >> 8),
                                         std::uint8_t(month),
                                         std::uint8_t(day),
                                         std::uint8_t(static_cast<std::int8_t>(grade)),
                                         std::uint8_t(e),
                                         std::uint8_t(e >> 8),
                                         std::uint8_t(e >> 16),
                                         std::uint8_t(e >> 24)};
  bytes.insert(bytes.end(), item, item + ITEM_BYTES);
}

// The day is ten characters with no terminator, so its users copy it by sizeof.
struct Item {
  char day[10];
  long long grade;
  long long elapsed;
};

// `i` must be below the item count; nothing here checks it. Bytes E8 07 give 232 + 7 * 256 = 2024,
// whose digits are then taken one by one.
Item item_at(const Bytes& bytes, size_t i) {
  const std::uint8_t* b = bytes.data() + i * ITEM_BYTES;
  Item out;
  const int year = b[0] | (b[1] << 8), month = b[2], day = b[3];
  const char text[10] = {char('0' + year / 1000),
                         char('0' + year / 100 % 10),
                         char('0' + year / 10 % 10),
                         char('0' + year % 10),
                         '-',
                         char('0' + month / 10),
                         char('0' + month % 10),
                         '-',
                         char('0' + day / 10),
                         char('0' + day % 10)};
  std::memcpy(out.day, text, sizeof text);
  // Going through the signed type brings negative grades back: FF reads as -1, not 255.
  out.grade = static_cast<std::int8_t>(b[4]);
  out.elapsed = static_cast<std::int32_t>(std::uint32_t(b[5]) | (std::uint32_t(b[6]) << 8) |
                                          (std::uint32_t(b[7]) << 16) | (std::uint32_t(b[8]) << 24));
  return out;
}

// The item's values when `item` has the compact form and the types the reader gives its text.
bool compact_form(const Json& item, int& year, int& month, int& day, long long& grade, long long& elapsed) {
  if (!item.is_array() || item.size() != 3) return false;
  const Json &d = item[0], &g = item[1], &e = item[2];
  // Unsigned numbers are refused because unpacking always makes signed ones, and an item must come
  // back with the types it had.
  if (!d.is_string() || !g.is_number_integer() || g.is_number_unsigned() || !e.is_number_integer() ||
      e.is_number_unsigned())
    return false;
  const std::string& text = d.get_ref<const std::string&>();
  const char* p = text.data();
  const char* end = p + text.size();
  // Only the shape of the day is tested, and p == end refuses anything after it, such as a time.
  // The outputs may already be partly set when this returns false.
  if (!(digits(p, end, 4, year) && expect(p, end, '-') && digits(p, end, 2, month) && expect(p, end, '-') &&
        digits(p, end, 2, day) && p == end))
    return false;
  grade = g.get<long long>();
  elapsed = e.get<long long>();
  return grade >= std::numeric_limits<std::int8_t>::min() &&
         grade <= std::numeric_limits<std::int8_t>::max() &&
         elapsed >= std::numeric_limits<std::int32_t>::min() &&
         elapsed <= std::numeric_limits<std::int32_t>::max();
}

// Sets `item` to item `i` of a compact log, in place when it holds one already (its text keeps its
// buffer).
void fill_log_item(const Json& compact, size_t i, Json& item) {
  const Item read = item_at(compact.get_binary(), i);
  // The three-value shape is built only when `item` does not have it yet; on later calls the same
  // list and text are refilled.
  if (!item.is_array() || item.size() != 3 || !item[0].is_string()) item = Json::array({std::string(), 0, 0});
  auto& values = item.get_ref<Json::array_t&>();
  values[0].get_ref<Json::string_t&>().assign(read.day, sizeof read.day);
  values[1] = Json::number_integer_t(read.grade);
  values[2] = Json::number_integer_t(read.elapsed);
}

}  // namespace

bool is_compact_log(const Json& value) {
  return compact::has_subtype(value, COMPACT_LOG_SUBTYPE);
}

std::optional<Json> read_compact_log(const char*& p, const char* end) {
  return compact::read_list(p, end, COMPACT_LOG_SUBTYPE, [](const char*& q, const char* stop, Bytes& bytes) {
    int year = 0, month = 0, day = 0;
    long long grade = 0, elapsed = 0;
    if (!(expect(q, stop, '[') && expect(q, stop, '"') && digits(q, stop, 4, year) && expect(q, stop, '-') &&
          digits(q, stop, 2, month) && expect(q, stop, '-') && digits(q, stop, 2, day) &&
          expect(q, stop, '"') && expect(q, stop, ',') &&
          whole(q, stop, std::numeric_limits<std::int8_t>::min(), std::numeric_limits<std::int8_t>::max(),
                grade) &&
          expect(q, stop, ',') &&
          whole(q, stop, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                elapsed) &&
          expect(q, stop, ']')))
      return false;
    // Bytes are added only after the whole item has matched, so a refused item leaves no partial
    // record behind.
    put_item(bytes, year, month, day, grade, elapsed);
    return true;
  });
}

Json expand_log(const Json& compact) {
  Json out = Json::array();
  const ReviewLog log(&compact);
  out.get_ref<Json::array_t&>().reserve(log.size());
  log.each([&](const Json& item) {
    // The item must be copied: for a compact log it is the walk's single scratch value,
    // overwritten by the next step.
    out.push_back(item);
    return true;
  });
  return out;
}

size_t compact_log_room(const Json& compact) {
  // Two brackets plus 33 bytes an item, so two items ask for 2 + 2 * 33 = 68 bytes.
  return 2 + compact.get_binary().size() / ITEM_BYTES * ITEM_ROOM;
}

// There is no bounds check on the output: `q` must have at least compact_log_room(compact) bytes
// after it.
char* write_compact_log(char* q, const Json& compact) {
  const Bytes& bytes = compact.get_binary();
  *q++ = '[';
  for (size_t i = 0, n = bytes.size() / ITEM_BYTES; i < n; ++i) {
    const Item item = item_at(bytes, i);
    if (i) *q++ = ',';
    // The JSON text is written without terminators: each piece is copied by its length.
    q = std::copy_n("[\"", 2, q);
    q = std::copy_n(item.day, sizeof item.day, q);
    q = std::copy_n("\",", 2, q);
    // Four characters hold "-128" and the eleven below hold "-2147483648", the longest values the
    // packed form can give, so to_chars has room for either number.
    q = std::to_chars(q, q + 4, item.grade).ptr;
    *q++ = ',';
    q = std::to_chars(q, q + 11, item.elapsed).ptr;
    *q++ = ']';
  }
  *q++ = ']';
  return q;
}

void append_review(Json& stored, Json item) {
  if (is_compact_log(stored)) {
    int year = 0, month = 0, day = 0;
    long long grade = 0, elapsed = 0;
    if (compact_form(item, year, month, day, grade, elapsed)) {
      put_item(stored.get_binary(), year, month, day, grade, elapsed);
      return;
    }
    // An item that does not fit, for instance one with grade 200, turns the whole log into a list
    // first. Nothing here packs it again, so later items are appended as JSON values.
    stored = expand_log(stored);
  }
  // A log just expanded is already a list and passes through; a null or any other kind of value is
  // dropped for an empty list.
  if (!stored.is_array()) stored = Json::array();
  stored.push_back(std::move(item));
}

size_t ReviewLog::size() const {
  if (!stored_) return 0;
  if (stored_->is_array()) return stored_->size();
  return is_compact_log(*stored_) ? stored_->get_binary().size() / ITEM_BYTES : 0;
}

// Needs a stored log and i < size(). For a compact log the result refers to `scratch`, so it
// changes at the next call with the same scratch.
const Json& ReviewLog::item(size_t i, Json& scratch) const {
  if (stored_->is_array()) return (*stored_)[i];
  fill_log_item(*stored_, i, scratch);
  return scratch;
}

}  // namespace korvane

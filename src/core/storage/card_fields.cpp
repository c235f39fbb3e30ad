/*
 * Defines the card fields and the readers that turn stored JSON into typed values. Constructing a
 * field at program start records its key in one or both of two lists, which the key accessors then
 * expose. Reading a field looks its key up in the record and hands the reader a pointer, null when
 * the key is missing, along with the default. Readers differ mainly in what they do with a null or
 * a value of the wrong type. The last functions build sub-records by writing through these same
 * fields.
 */
#include "core/storage/card_fields.h"

#include <algorithm>
#include <limits>

namespace korvane::card {

namespace {

std::vector<std::string_view>& declared(bool top_level) {
  // Function-local statics are built on first use, so the lists exist before the first field
  // registers, even from another source file's static initialisation.
  static std::vector<std::string_view> all;
  static std::vector<std::string_view> own;
  return top_level ? own : all;
}

}  // namespace

const std::vector<std::string_view>& keys() {
  return declared(false);
}

const std::vector<std::string_view>& card_keys() {
  return declared(true);
}

// Keys are kept as views, so the text behind them must last as long as the program. Nothing
// removes duplicates: "text" is listed twice in keys(), once for a styled text and once for a
// choice.
void detail::declare(std::string_view key, bool top_level) {
  declared(false).push_back(key);
  if (top_level) declared(true).push_back(key);
}

// A stored null comes back as null; the fallback serves only a missing key.
Json read_value(const Json* stored, const Json& fallback) {
  return stored ? *stored : fallback;
}

std::string read_string(const Json* stored, const std::string& fallback) {
  return stored && stored->is_string() ? stored->get<std::string>() : fallback;
}

QString read_text(const Json* stored, const QString& fallback) {
  return stored && !stored->is_null() ? QString::fromStdString(text::text_form(*stored)) : fallback;
}

// A stored null counts as present, so its own truth decides, not the fallback.
bool read_truth(const Json* stored, const bool& fallback) {
  return stored ? !text::is_falsy(*stored) : fallback;
}

// The fallback is for a missing key only; a present value that can't be read does not bring it
// back, unlike in read_real.
long long read_whole(const Json* stored, const long long& fallback) {
  return stored ? text::whole_or_zero(*stored) : fallback;
}

double read_real(const Json* stored, const double& fallback) {
  if (!stored) return fallback;
  // An unreadable value gives the fallback too, so an ease that holds a word reads as 2.5.
  return text::real_or_none(*stored).value_or(fallback);
}

std::string read_text_form(const Json* stored, const std::string& fallback) {
  return stored ? text::text_form(*stored) : fallback;
}

std::optional<long long> read_integer(const Json* stored, const std::optional<long long>& fallback) {
  if (!stored || !stored->is_number_integer()) return fallback;
  // The JSON library also counts unsigned numbers as integers. Those past the signed range are
  // capped before the cast, which could otherwise turn them negative: 9223372036854775808 reads as
  // 9223372036854775807.
  if (stored->is_number_unsigned()) {
    const auto u = stored->get<unsigned long long>();
    return static_cast<long long>(std::min<unsigned long long>(u, std::numeric_limits<long long>::max()));
  }
  return stored->get<long long>();
}

// Positions can shift, since other items are dropped: ["a", 3, "b"] gives "a", "b".
std::vector<std::string> read_strings(const Json* stored, const std::vector<std::string>& fallback) {
  if (!stored || !stored->is_array()) return fallback;
  std::vector<std::string> out;
  for (const Json& item : *stored)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// Keeps one entry per stored item, so positions match the stored list.
QStringList read_texts(const Json* stored, const QStringList& fallback) {
  if (!stored || !stored->is_array()) return fallback;
  QStringList out;
  for (const Json& item : *stored) out << QString::fromStdString(text::text_form(item));
  return out;
}

// The items are copies; changing them leaves the record untouched.
std::vector<Json> read_items(const Json* stored, const std::vector<Json>& fallback) {
  if (!stored || !stored->is_array()) return fallback;
  return std::vector<Json>(stored->begin(), stored->end());
}

// The result looks into the record, so it must not outlive it or be used after the stored log is
// replaced.
ReviewLog read_log(const Json* stored, const ReviewLog& fallback) {
  return stored ? ReviewLog(stored) : fallback;
}

StyleList read_styles(const Json* stored, const StyleList& fallback) {
  return stored ? StyleList(stored) : fallback;
}

// The order of these definitions is the order of keys(). Fields with a null Json default leave the
// choice of form to their caller.
const Field<QString> TYPE(key::TYPE, QStringLiteral("standard"), read_text);
const Field<Json> QUESTION(key::QUESTION, Json(), read_value);
const Field<Json> REPONSE(key::REPONSE, Json(), read_value);
const Field<std::vector<std::string>> IMAGE_PATHS(key::IMAGE_PATHS, {}, read_strings);
const Field<std::vector<std::string>> ANSWER_IMAGE_PATHS(key::ANSWER_IMAGE_PATHS, {}, read_strings);
const Field<std::vector<Json>> CHOICES(key::CHOICES, {}, read_items);
const Field<std::string> IMAGE_PATH(key::IMAGE_PATH, std::string(), read_string);
const Field<Json> TARGET_RECT(key::TARGET_RECT, Json(), read_value);
const Field<std::vector<Json>> TARGET_RECTS(key::TARGET_RECTS, {}, read_items);
const Field<std::vector<Json>> ALL_RECTS(key::ALL_RECTS, {}, read_items);
const Field<std::string> OCC_MODE(key::OCC_MODE, std::string(), read_string);
const Field<std::string> ANSWER(key::ANSWER, std::string(), read_string);
const Field<std::string> EXTRA(key::EXTRA, std::string(), read_string);
const Field<QStringList> TAGS(key::TAGS, QStringList(), read_texts);
const Field<Json> TRAD_FR(key::TRAD_FR, Json(), read_value);

const Field<std::string> UID(key::UID, std::string(), read_string);
const Field<bool> FAVORI(key::FAVORI, false, read_truth);
const Field<bool> HORS_SRS(key::HORS_SRS, false, read_truth);
const Field<std::string> PACK(key::PACK, std::string(), read_string);
const Field<bool> IMPORTEE(key::IMPORTEE, false, read_truth);
const Field<std::string> DECK(key::DECK, std::string(), read_string);

const Field<long long> INTERVAL(key::INTERVAL, 0, read_whole);
const Field<long long> REPETITION(key::REPETITION, 0, read_whole);
const Field<double> EASE(key::EASE, 2.5, read_real);
// A missing day reads as empty here, whereas normalize_data stores today's date for it.
const Field<std::string> DUE_DATE(key::DUE_DATE, std::string(), read_string);
const Field<Json> FSRS(key::FSRS, Json(), read_value);
const Field<long long> LAPSES(key::LAPSES, 0, read_whole);
const Field<bool> LEECH(key::LEECH, false, read_truth);
// Having no value keeps a card without a step apart from one at step 0.
const Field<std::optional<long long>> LEARN(key::LEARN, std::nullopt, read_integer);
const Field<ReviewLog> REVLOG(key::REVLOG, ReviewLog(nullptr), read_log);

namespace fsrs {
// Level::sub_record keeps these keys in keys() but out of card_keys(); without it "s" or "d" would
// pass for a key of the card itself.
const Field<double> STABILITY(key::STABILITY, 0.0, read_real, Level::sub_record);
const Field<double> DIFFICULTY(key::DIFFICULTY, 0.0, read_real, Level::sub_record);
const Field<std::string> LAST(key::LAST, std::string(), read_string, Level::sub_record);
const Field<long long> REPS(key::REPS, 0, read_whole, Level::sub_record);
}  // namespace fsrs

namespace trad {
// Inside this namespace `key` means the translation's own keys, so QUESTION is "q" here and
// "question" on the card.
const Field<Json> QUESTION(key::QUESTION, Json(), read_value, Level::sub_record);
const Field<Json> REPONSE(key::REPONSE, Json(), read_value, Level::sub_record);
const Field<Json> ANSWER(key::ANSWER, Json(), read_value, Level::sub_record);
const Field<Json> EXTRA(key::EXTRA, Json(), read_value, Level::sub_record);
const Field<std::vector<Json>> CHOICES(key::CHOICES, {}, read_items, Level::sub_record);
const Field<std::string> DIGEST(key::DIGEST, std::string(), read_string, Level::sub_record);
}  // namespace trad

namespace styled {
// Read by text form, so a null text is empty and a number still gives its digits.
const Field<std::string> TEXT(key::TEXT, std::string(), read_text_form, Level::sub_record);
const Field<StyleList> STYLES(key::STYLES, StyleList(nullptr), read_styles, Level::sub_record);
}  // namespace styled

namespace span {
const Field<std::string> TAG(key::TAG, std::string(), read_string, Level::sub_record);
const Field<Json> START(key::START, Json(), read_value, Level::sub_record);
const Field<Json> END(key::END, Json(), read_value, Level::sub_record);
}  // namespace span

// Text is written before styles because a new key goes at the end of the record and key order is
// data.
Json styled_record(Json text, Json styles) {
  Json out = Json::object();
  styled::TEXT.write(out, std::move(text));
  styled::STYLES.write(out, std::move(styles));
  return out;
}

Json span_record(Json tag, Json start, Json end) {
  Json out = Json::object();
  span::TAG.write(out, std::move(tag));
  span::START.write(out, std::move(start));
  span::END.write(out, std::move(end));
  return out;
}

namespace choice {
// Shares the key "text" with the styled text but goes through read_text, where null gives the
// fallback.
const Field<QString> TEXT(key::TEXT, QString(), read_text, Level::sub_record);
const Field<bool> CORRECT(key::CORRECT, false, read_truth, Level::sub_record);
}  // namespace choice

// For "Paris" and true this gives {"text": "Paris", "correct": true}, with the keys in that order.
Json choice_record(Json text, bool right) {
  Json out = Json::object();
  choice::TEXT.write(out, std::move(text));
  choice::CORRECT.write(out, right);
  return out;
}

}  // namespace korvane::card

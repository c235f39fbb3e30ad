#pragma once

// The fields of a card, each declared once: its key, its type, its default and the lenient rule it
// is read by (core/text/values). A card stays a JSON record (unknown keys kept, key order kept);
// code reads `card::DUE_DATE.read(f)` and writes `card::DUE_DATE.write(f, day)`, so a key is spelled
// in one place only. A caller that reads a field its own way takes the stored value with `find` or
// `value` and keeps its rule.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "core/storage/review_log.h"
#include "core/storage/style_list.h"
#include "core/storage/values.h"

namespace korvane::card {

// Every key a `Field` was made for, the card's own and those of its sub-records, in the order they
// were made.
const std::vector<std::string_view>& keys();
// The keys of the card record itself (no sub-record's).
const std::vector<std::string_view>& card_keys();

namespace detail {
void declare(std::string_view key, bool top_level);

template <class T>
Json stored(T&& v) {
  if constexpr (std::is_convertible_v<T, QString> && !std::is_convertible_v<T, std::string>)
    return QString(std::forward<T>(v)).toStdString();
  else
    return Json(std::forward<T>(v));
}
}  // namespace detail

// The keys themselves, for the tables that need them at compile time; code reads and writes
// through the fields below.
namespace key {
inline constexpr const char* TYPE = "type";
inline constexpr const char* QUESTION = "question";
inline constexpr const char* REPONSE = "reponse";
inline constexpr const char* IMAGE_PATHS = "image_paths";
inline constexpr const char* ANSWER_IMAGE_PATHS = "answer_image_paths";
inline constexpr const char* CHOICES = "choices";
inline constexpr const char* IMAGE_PATH = "image_path";
inline constexpr const char* TARGET_RECT = "target_rect";
inline constexpr const char* TARGET_RECTS = "target_rects";
inline constexpr const char* ALL_RECTS = "all_rects";
inline constexpr const char* OCC_MODE = "occ_mode";
inline constexpr const char* ANSWER = "answer";
inline constexpr const char* EXTRA = "extra";
inline constexpr const char* TAGS = "tags";
inline constexpr const char* TRAD_FR = "trad_fr";
inline constexpr const char* UID = "uid";
inline constexpr const char* FAVORI = "favori";
inline constexpr const char* HORS_SRS = "hors_srs";
inline constexpr const char* PACK = "_pack";
inline constexpr const char* IMPORTEE = "importee";
inline constexpr const char* DECK = "_deck";
inline constexpr const char* INTERVAL = "interval";
inline constexpr const char* REPETITION = "repetition";
inline constexpr const char* EASE = "ease";
inline constexpr const char* DUE_DATE = "due_date";
inline constexpr const char* FSRS = "fsrs";
inline constexpr const char* LAPSES = "lapses";
inline constexpr const char* LEECH = "leech";
inline constexpr const char* LEARN = "learn";
inline constexpr const char* REVLOG = "revlog";
}  // namespace key

// Where a field lives: on the card itself, or inside one of its sub-records.
enum class Level { card, sub_record };

template <class T>
struct Field {
  // The reader gets the stored value (nullptr when the key is missing) and the field's default.
  using Reader = T (*)(const Json* stored, const T& fallback);

  Field(const char* key_, T fallback_, Reader reader_, Level level = Level::card)
      : key(key_), fallback(std::move(fallback_)), reader(reader_), member_key(key_) {
    detail::declare(key, level == Level::card);
  }

  // The stored value, nullptr when the key is missing (a stored null is a value).
  const Json* find(const Json& record) const { return text::find_member(record, member_key); }
  // The stored value, null when the key is missing.
  const Json& value(const Json& record) const { return text::member(record, member_key); }
  bool present(const Json& record) const { return find(record) != nullptr; }

  T read(const Json& record) const { return reader(find(record), fallback); }
  T read(const Json& record, const T& other_fallback) const { return reader(find(record), other_fallback); }

  // The stored value to assign: in place when the key is present, a new member at the end
  // otherwise (key order is data).
  Json& slot(Json& record) const { return record[member_key.key]; }
  template <class V>
  void write(Json& record, V&& v) const {
    slot(record) = detail::stored(std::forward<V>(v));
  }
  void erase(Json& record) const {
    if (record.is_object()) record.erase(member_key.key);
  }

  const char* key;
  T fallback;
  Reader reader;
  text::MemberKey member_key;
};

// ---- readers shared by the fields (the rules of core/text/values)
Json read_value(const Json* stored, const Json& fallback);                 // as stored
std::string read_string(const Json* stored, const std::string& fallback);  // only a string counts
QString read_text(const Json* stored, const QString& fallback);  // missing or null: fallback; else text form
bool read_truth(const Json* stored, const bool& fallback);       // missing: fallback; else its truth
long long read_whole(const Json* stored, const long long& fallback);  // numbers cut toward zero
double read_real(const Json* stored, const double& fallback);         // any number, or a number text
// missing: fallback; else its text form (null as the empty text)
std::string read_text_form(const Json* stored, const std::string& fallback);
// only a JSON integer counts (no float, no text); one beyond the 64-bit range reads as its largest
std::optional<long long> read_integer(const Json* stored, const std::optional<long long>& fallback);
// a list: its string items, in order (others left out); anything else: fallback
std::vector<std::string> read_strings(const Json* stored, const std::vector<std::string>& fallback);
// a list: the text form of each item; anything else: fallback
QStringList read_texts(const Json* stored, const QStringList& fallback);
// a list: its items as stored; anything else: fallback
std::vector<Json> read_items(const Json* stored, const std::vector<Json>& fallback);
// the stored log in either of its forms, a view into the record (no log when missing)
ReviewLog read_log(const Json* stored, const ReviewLog& fallback);
// the stored spans in either of their forms, a view into the record (none when missing)
StyleList read_styles(const Json* stored, const StyleList& fallback);

// ---- content
// A field still typed Json holds a value of more than one form, read by its own module: a text or a
// styled text (richtext), a mask in its stored form (occlusion), the scheduler's memory record, a
// translation record, a span's position.
extern const Field<QString>
    TYPE;  // "standard" (missing or null), "cloze", "qcm", "image_occlusion", "diagnostic"
extern const Field<Json> QUESTION;  // a text or a styled text
extern const Field<Json> REPONSE;   // a text or a styled text; a multiple choice's explanation
extern const Field<std::vector<std::string>> IMAGE_PATHS;  // the question side's images, a list of paths
extern const Field<std::vector<std::string>> ANSWER_IMAGE_PATHS;  // the answer side's images
extern const Field<std::vector<Json>> CHOICES;       // a multiple choice's propositions: {"text", "correct"}
extern const Field<std::string> IMAGE_PATH;          // the image an occlusion card masks
extern const Field<Json> TARGET_RECT;                // the mask this occlusion card hides
extern const Field<std::vector<Json>> TARGET_RECTS;  // the masks hidden together (an imported group)
extern const Field<std::vector<Json>> ALL_RECTS;     // every mask drawn on the image
extern const Field<std::string> OCC_MODE;            // how the masks are reviewed, "one" or "all"
extern const Field<std::string> ANSWER;              // the hidden mask's label
extern const Field<std::string> EXTRA;               // an imported occlusion note's additional text
extern const Field<QStringList> TAGS;                // an imported note's tags
extern const Field<Json> TRAD_FR;                    // the French translation kept in the card

// ---- identity and marks
extern const Field<std::string> UID;   // 16 lower-case hexadecimal digits
extern const Field<bool> FAVORI;       // starred
extern const Field<bool> HORS_SRS;     // taken out of review
extern const Field<std::string> PACK;  // the installed pack the card comes from: read-only
extern const Field<bool> IMPORTEE;     // brought in by an import, not yet reviewed
extern const Field<std::string> DECK;  // the deck of an import, while it is filed

// ---- scheduling: the legacy fields, then the engine's own
extern const Field<long long> INTERVAL;              // days; 0 for a new card
extern const Field<long long> REPETITION;            // successful repetitions; 0 for a new card
extern const Field<double> EASE;                     // 2.5 for a new card
extern const Field<std::string> DUE_DATE;            // "YYYY-MM-DD"
extern const Field<Json> FSRS;                       // the memory state, see card::fsrs
extern const Field<long long> LAPSES;                // times forgotten after it was learnt
extern const Field<bool> LEECH;                      // the lapses reached the threshold
extern const Field<std::optional<long long>> LEARN;  // the learning step a new card stands at
extern const Field<ReviewLog> REVLOG;                // the review log: [day, grade 1..4, elapsed days] items

// The engine's memory state, the card's "fsrs" record.
namespace fsrs {
namespace key {
inline constexpr const char* STABILITY = "s";
inline constexpr const char* DIFFICULTY = "d";
inline constexpr const char* LAST = "last";
inline constexpr const char* REPS = "reps";
}  // namespace key
extern const Field<double> STABILITY;   // days
extern const Field<double> DIFFICULTY;  // 1..10
extern const Field<std::string> LAST;   // day of the last review
extern const Field<long long> REPS;     // reviews
}  // namespace fsrs

// The French translation a card keeps, its "trad_fr" record: each translated text under the key of
// the text it translates (the same keys name the texts sent to be translated), and the digest of
// the texts it was made from.
namespace trad {
namespace key {
inline constexpr const char* QUESTION = "q";
inline constexpr const char* REPONSE = "r";
inline constexpr const char* ANSWER = "a";
inline constexpr const char* EXTRA = "x";
inline constexpr const char* CHOICES = "c";
inline constexpr const char* DIGEST = "h";
}  // namespace key
extern const Field<Json> QUESTION;              // the question
extern const Field<Json> REPONSE;               // the answer side's text
extern const Field<Json> ANSWER;                // an occlusion card's hidden label
extern const Field<Json> EXTRA;                 // an occlusion card's additional text
extern const Field<std::vector<Json>> CHOICES;  // a multiple choice's propositions, a list of texts
extern const Field<std::string> DIGEST;         // the source texts' digest
}  // namespace trad

// A styled text, the form a question or an answer takes once styled: its plain text and the spans
// laid over it.
namespace styled {
namespace key {
inline constexpr const char* TEXT = "text";
inline constexpr const char* STYLES = "styles";
}  // namespace key
extern const Field<std::string> TEXT;  // the plain text
extern const Field<StyleList> STYLES;  // the spans, a list of span records
}  // namespace styled

// A span of a styled text, an item of "styles": a tag from one position to another, each
// "line.column" (lines from 1, columns from 0) or TEXT_END.
namespace span {
namespace key {
inline constexpr const char* TAG = "tag";
inline constexpr const char* START = "start";
inline constexpr const char* END = "end";
}  // namespace key
// The position just past the text's last character.
inline constexpr const char* TEXT_END = "end";
extern const Field<std::string> TAG;  // "bold", a colour name, "color:#RRGGBB"...
extern const Field<Json> START;       // the first position inside the span
extern const Field<Json> END;         // the first position after it
}  // namespace span

// A new styled text, its text then its spans.
Json styled_record(Json text, Json styles = Json::array());
// A new span: its tag, then where it starts and ends.
Json span_record(Json tag, Json start, Json end);

// A multiple choice's proposition, an item of "choices".
namespace choice {
namespace key {
inline constexpr const char* TEXT = "text";
inline constexpr const char* CORRECT = "correct";
}  // namespace key
extern const Field<QString> TEXT;  // the proposition's text
extern const Field<bool> CORRECT;  // whether it is a right answer
}  // namespace choice
// A new proposition: its text, then whether it is right.
Json choice_record(Json text, bool right);

}  // namespace korvane::card

/*
 * Derives from a card's Json the short values that stand for it in a list: its pictures, due day,
 * kind, title and a lower-case text to search in. The functions keep no state and do not depend on
 * the order of calls; the card type, asked through text::has_type, decides which fields are read.
 * Title and haystack both start from the question, except for image occlusion cards, which are
 * represented by their labels. Unusable image references and due days give empty or placeholder
 * results here rather than errors.
 */
#include "core/text/summaries.h"

#include <string_view>

#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/storage/values.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/qcm.h"

namespace korvane::summaries {

namespace {

// References that do not resolve are dropped, so the result can be shorter than `refs` and its
// indexes need not correspond.
QStringList resolve_all(const Json& refs, const QString& images_dir) {
  QStringList out;
  if (!refs.is_array()) return out;
  for (const Json& r : refs) {
    const QString p = resolve_image(r, images_dir);
    if (!p.isEmpty()) out << p;
  }
  return out;
}

// Only the stored values are looked at, not the disk: a title keeps its image marker even when the
// picture's file cannot be found.
bool has_any_image(const Json& fiche) {
  for (const char* key : {card::IMAGE_PATHS.key, card::IMAGE_PATH.key, card::ANSWER_IMAGE_PATHS.key})
    if (!text::is_falsy(text::member(fiche, key))) return true;
  return false;
}

QString field_text(const Json& fiche, const char* key) {
  return text::qstr(text::text_of(text::member(fiche, key)));
}

}  // namespace

QString resolve_image(const Json& ref, const QString& images_dir) {
  if (!ref.is_string()) return {};
  const std::string& stored = ref.get_ref<const std::string&>();
  // Pack pictures are read from their pack when shown; there is no file to look for.
  if (stored.starts_with("pack://")) return text::qstr(stored);
  const auto found = resolve_image_path(stored, text::to_utf8(images_dir));
  return found ? text::qstr(*found) : QString();
}

// The list takes precedence over the single path. If it is filled but none of its entries
// resolves, the result is empty; the single path is not tried.
QStringList question_images(const Json& fiche, const QString& images_dir) {
  const Json& list = card::IMAGE_PATHS.value(fiche);
  if (!text::is_falsy(list)) return resolve_all(list, images_dir);
  const Json& single = card::IMAGE_PATH.value(fiche);
  if (!text::is_falsy(single)) return resolve_all(Json::array({single}), images_dir);
  return {};
}

QStringList answer_images(const Json& fiche, const QString& images_dir) {
  return resolve_all(card::ANSWER_IMAGE_PATHS.value(fiche), images_dir);
}

QStringList question_images(const Json& fiche) {
  return question_images(fiche, text::qstr(IMAGES_DIR()));
}
QStringList answer_images(const Json& fiche) {
  return answer_images(fiche, text::qstr(IMAGES_DIR()));
}

namespace {

// `digits` decimal digits of `text` from `at`, moving `at` past them; -1 when one is missing.
int read_digits(std::string_view text, size_t& at, size_t least, size_t most) {
  // The limit of `most` digits also keeps the value far from overflow. `at` has moved past the
  // digits read even when the result is -1, so a caller must give up at that point.
  int value = 0;
  size_t n = 0;
  while (n < most && at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    ++n;
  }
  return n >= least ? value : -1;
}

// A day written "YYYY-M-D", month and day of one or two digits, and nothing after it (a line feed
// included); any other text gives an invalid date.
QDate loose_day(std::string_view text) {
  // "2024-3-07" reads as 2024, 3, 7. "20241-3-7" fails because the fifth digit stands where the
  // hyphen must be, and "2024-03-07T10:00" fails because text is left after the day.
  size_t at = 0;
  const int year = read_digits(text, at, 4, 4);
  if (year < 0 || at >= text.size() || text[at++] != '-') return {};
  const int month = read_digits(text, at, 1, 2);
  if (month < 0 || at >= text.size() || text[at++] != '-') return {};
  const int day = read_digits(text, at, 1, 2);
  if (day < 0 || at != text.size()) return {};
  // The ranges of month and day are left to QDate: "2024-2-30" gets this far but makes an invalid
  // date, which describe_due catches with isValid.
  return QDate(year, month, day);
}

// Meant for 0 to 99, as days and months are: 7 gives "07". A larger number would give a first
// character that is not a digit.
QString two_digits(int n) {
  return QString(QChar(u'0' + n / 10)) + QChar(u'0' + n % 10);
}

}  // namespace

// Called for every row of the cards table: the day is read by hand, not by a pattern.
DueText describe_due(const Json& due, QDate today) {
  const DueText unknown{QStringLiteral("—"), QStringLiteral("none")};
  if (!due.is_string()) return unknown;
  const QDate date = loose_day(due.get_ref<const std::string&>());
  if (!date.isValid()) return unknown;
  // The count is negative for a day already past. With today at 10 March, 9 March gives -1 and
  // reads "En retard · 09/03", 11 March gives 1 and reads "Demain", and 12 March gives 2 and takes
  // the "Dans" form.
  const qint64 days = today.daysTo(date);
  if (days == 0) return {QStringLiteral("Aujourd'hui"), QStringLiteral("today")};
  if (days < 0)
    return {QStringLiteral("En retard · ") + two_digits(date.day()) + u'/' + two_digits(date.month()),
            QStringLiteral("late")};
  if (days == 1) return {QStringLiteral("Demain"), QStringLiteral("future")};
  return {QStringLiteral("Dans ") + fr::number(days) + QStringLiteral(" j"), QStringLiteral("future")};
}

// The tests run in order and the first that holds decides. A card of none of these types, or of an
// unknown one, is shown as "Q/R".
Kind fiche_kind(const Json& fiche) {
  if (text::has_type(fiche, "image_occlusion"))
    return {QStringLiteral("Occlusion"), QString::fromLatin1(VIOLET)};
  if (text::has_type(fiche, "cloze")) return {QStringLiteral("Cloze"), QString::fromLatin1(GREEN)};
  if (text::has_type(fiche, "diagnostic"))
    return {QStringLiteral("Cas clinique"), QString::fromLatin1(AMBER)};
  if (text::has_type(fiche, "qcm")) return {QStringLiteral("QCM"), QStringLiteral("#EC4899")};
  return {QStringLiteral("Q/R"), QString::fromLatin1(BLUE)};
}

QString fiche_title(const Json& fiche) {
  if (text::has_type(fiche, "image_occlusion")) {
    const Json& answer = card::ANSWER.value(fiche);
    const QString labels =
        text::is_falsy(answer) ? QStringLiteral("Anatomie") : text::qstr(text::text_form(answer));
    // Labels are stored one per line; blank lines are dropped so that no joiner stands beside an
    // empty label. A Json value that is falsy has already been replaced by "Anatomie".
    QStringList kept;
    for (const QString& line : text::split_lines(labels))
      if (const QString s = line.trimmed(); !s.isEmpty()) kept << s;
    return IMAGE_MARKER + kept.join(LABEL_JOINER);
  }
  QString title = cloze::is_cloze(fiche) ? cloze::plain(card::QUESTION.value(fiche), false)
                                         : text::qstr(text::text_of(cloze::display_question(fiche)));
  // Line feeds become spaces so that the title stays on one line.
  title.replace(u'\n', u' ');
  return has_any_image(fiche) ? IMAGE_MARKER + title : title;
}

namespace {

// Up to U+00FF, the capitals A-Z, U+00C0-U+00D6 and U+00D8-U+00DE are those that change, each to
// the character 0x20 further.
void lower_latin1(char16_t* p, qsizetype n) {
  // U+00D7 is the multiplication sign, which lies among the capitals but has no lower case. "É",
  // U+00C9, becomes U+00E9.
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) p[i] = char16_t(c + 0x20);
  }
}

}  // namespace

// Qt's case mapping takes one code point at a time, without looking at its neighbours: lowering
// the runs apart gives what lowering the whole text gives.
QString lower_case(QString text) {
  const qsizetype n = text.size();
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype first_wide = 0;
  while (first_wide < n && in[first_wide] < 0x100) ++first_wide;
  // A text wholly below U+0100 is lowered in its own buffer. data() detaches first if the buffer
  // is shared, so the caller's string stays as it was; `in` may then point to the old buffer and
  // is not used again.
  if (first_wide == n) {
    lower_latin1(reinterpret_cast<char16_t*>(text.data()), n);
    return text;
  }
  QString out;
  out.reserve(n);
  // The text is cut into runs on either side of U+0100: "ŒUVRE" gives "Œ" for Qt and "UVRE" for
  // the quick path. Both halves of a surrogate pair are above the limit, so a pair is never cut in
  // two.
  for (qsizetype at = 0; at < n;) {
    const bool wide = in[at] >= 0x100;
    qsizetype end = at;
    while (end < n && (in[end] >= 0x100) == wide) ++end;
    const QStringView run(in + at, end - at);
    if (wide) {
      out += run.toString().toLower();
    } else {
      // The start is kept as an index, and data() is asked for only after the append, which could
      // move the buffer.
      const qsizetype from = out.size();
      out += run;
      lower_latin1(reinterpret_cast<char16_t*>(out.data()) + from, run.size());
    }
    at = end;
  }
  return out;
}

// An occlusion card is searched by its labels alone; others by question, then answer, then
// whatever qcm::haystack adds for a "qcm" card. The parts are separated by a space so that words
// at the joins stay apart.
QString fiche_haystack(const Json& fiche) {
  if (text::has_type(fiche, "image_occlusion"))
    return lower_case(text::qstr(text::text_form(card::ANSWER.value(fiche))));
  QString out = cloze::plain(card::QUESTION.value(fiche), true);
  out.replace(u'\n', u' ');
  const QString answer = field_text(fiche, card::REPONSE.key);
  out.reserve(out.size() + 1 + answer.size());
  out += u' ' + answer;
  if (text::has_type(fiche, "qcm")) out += u' ' + qcm::haystack(fiche);
  // Moving hands over the buffer unshared, so lower_case can work in place without a copy when the
  // text is all below U+0100.
  return lower_case(std::move(out));
}

}  // namespace korvane::summaries

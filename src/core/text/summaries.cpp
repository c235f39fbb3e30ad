#include "core/text/summaries.h"

#include <QRegularExpression>

#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/qcm.h"
#include "core/text/values.h"

namespace korvane::summaries {

namespace {

QStringList resolve_all(const Json& refs, const QString& images_dir) {
  QStringList out;
  if (!refs.is_array()) return out;
  for (const Json& r : refs) {
    const QString p = resolve_image(r, images_dir);
    if (!p.isEmpty()) out << p;
  }
  return out;
}

bool has_any_image(const Json& fiche) {
  for (const char* key : {"image_paths", "image_path", "answer_image_paths"})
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

QStringList question_images(const Json& fiche, const QString& images_dir) {
  const Json& list = text::member(fiche, "image_paths");
  if (!text::is_falsy(list)) return resolve_all(list, images_dir);
  const Json& single = text::member(fiche, "image_path");
  if (!text::is_falsy(single)) return resolve_all(Json::array({single}), images_dir);
  return {};
}

QStringList answer_images(const Json& fiche, const QString& images_dir) {
  return resolve_all(text::member(fiche, "answer_image_paths"), images_dir);
}

QStringList question_images(const Json& fiche) {
  return question_images(fiche, text::qstr(IMAGES_DIR()));
}
QStringList answer_images(const Json& fiche) {
  return answer_images(fiche, text::qstr(IMAGES_DIR()));
}

DueText describe_due(const Json& due, QDate today) {
  // End of subject, not "$": a due date followed by a line feed is not a date.
  static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\z"));
  const DueText unknown{QStringLiteral("—"), QStringLiteral("none")};
  if (!due.is_string()) return unknown;
  const auto m = form.match(text::qstr(due.get_ref<const std::string&>()));
  if (!m.hasMatch()) return unknown;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return unknown;
  const qint64 days = today.daysTo(date);
  if (days == 0) return {QStringLiteral("Aujourd'hui"), QStringLiteral("today")};
  if (days < 0)
    return {QStringLiteral("En retard · ") + QString::asprintf("%02d/%02d", date.day(), date.month()),
            QStringLiteral("late")};
  if (days == 1) return {QStringLiteral("Demain"), QStringLiteral("future")};
  return {QStringLiteral("Dans ") + QString::number(days) + QStringLiteral(" j"), QStringLiteral("future")};
}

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
    const Json& answer = text::member(fiche, "answer");
    const QString labels =
        text::is_falsy(answer) ? QStringLiteral("Anatomie") : text::qstr(text::text_form(answer));
    QStringList kept;
    for (const QString& line : text::split_lines(labels))
      if (const QString s = line.trimmed(); !s.isEmpty()) kept << s;
    return IMAGE_MARKER + kept.join(LABEL_JOINER);
  }
  QString title = cloze::is_cloze(fiche) ? cloze::plain(text::member(fiche, "question"), false)
                                         : text::qstr(text::text_of(cloze::display_question(fiche)));
  title.replace(u'\n', u' ');
  return has_any_image(fiche) ? IMAGE_MARKER + title : title;
}

QString fiche_haystack(const Json& fiche) {
  if (text::has_type(fiche, "image_occlusion"))
    return text::qstr(text::text_form(text::member(fiche, "answer"))).toLower();
  QString out = cloze::plain(text::member(fiche, "question"), true);
  out.replace(u'\n', u' ');
  out += u' ' + field_text(fiche, "reponse");
  if (text::has_type(fiche, "qcm")) out += u' ' + qcm::haystack(fiche);
  return out.toLower();
}

}  // namespace korvane::summaries

/*
 * Turns backup settings, file names and archive records into retention decisions and French text
 * for the student. auto_backup_keep reads how many daily archives to hold on to, and
 * archives_to_delete applies such a number to a list of file names and returns the ones to remove,
 * leaving the removal to its caller. The text functions read their counts through archive_count,
 * so a malformed record still gives a readable sentence. Nothing is kept from one call to the next
 * that could change a result.
 */
#include "core/backup/backup_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/config/settings.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "core/text/text_bound.h"

namespace korvane {

namespace {

// A text member as it stands; "?" when it is missing or null, another value in its JSON form.
std::string text_or_unknown(const Json& record, const char* key) {
  const Json& v = text::member(record, key);
  if (v.is_null()) return "?";
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// A manifest's "YYYY-MM-DD HH:MM" as a sentence writes it ("lundi 28 décembre 2026 à 23 h 50");
// a text of another form is shown as it stands.
std::string spoken_date(const std::string& stored) {
  // The whole text must fit the format: added seconds, or a day such as 2026-02-30, give an
  // invalid date and the stored text comes back. The "?" of a missing date passes through the same
  // way.
  const QDateTime when =
      QDateTime::fromString(QString::fromStdString(stored), QStringLiteral("yyyy-MM-dd HH:mm"));
  return when.isValid() ? fr::date_time(when).toStdString() : stored;
}

}  // namespace

std::string default_backup_name(const std::string& today) {
  return "Sollvanta_sauvegarde_" + today + ".zip";
}

std::string auto_archive_name(const std::string& day) {
  return "fiches_" + day + ".zip";
}

int auto_backup_keep(const Json& config) {
  if (!config.is_object()) return AUTO_KEEP;
  auto it = config.find(settings::AUTO_BACKUP_KEEP.key);
  if (it == config.end()) return AUTO_KEEP;
  long long value = 0;
  if (it->is_number_integer()) {
    value = it->get<long long>();
  } else if (it->is_number_float()) {
    double d = it->get<double>();
    // An infinity equals its own floor, so only the isfinite test stops it. 7.0 is taken as 7,
    // while 7.5 falls back.
    if (!std::isfinite(d) || d != std::floor(d)) return AUTO_KEEP;
    // The clamp comes before the cast because converting a double beyond the range of long long is
    // undefined. 1e300 becomes 1e9, and -5e20 becomes -1, which the test below turns into
    // AUTO_KEEP.
    value = static_cast<long long>(std::clamp(d, -1.0, 1.0e9));
  } else if (it->is_string()) {
    bool ok = false;
    // Blanks around the number are accepted, so " 20 " gives 20, but "20 jours" leaves ok false.
    value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
    if (!ok) return AUTO_KEEP;
  } else {
    return AUTO_KEEP;
  }
  if (value < 1) return AUTO_KEEP;
  // The cap makes the narrowing to int lossless: 5000000000 gives 100000.
  return static_cast<int>(std::min<long long>(value, 100000));
}

std::vector<std::string> archives_to_delete(const std::vector<std::string>& names, int keep) {
  static const QRegularExpression pattern(QStringLiteral("^fiches_\\d{4}-\\d{2}-\\d{2}\\.zip$"));
  std::vector<std::string> archives;
  for (const auto& n : names)
    if (pattern.match(QString::fromStdString(n)).hasMatch()) archives.push_back(n);
  std::sort(archives.begin(), archives.end());  // the ISO day sorts oldest first
  size_t kept = static_cast<size_t>(std::max(keep, 1));
  // This return also protects the subtraction below, which is unsigned and would wrap if there
  // were fewer archives than kept.
  if (archives.size() <= kept) return {};
  // The newest names are at the end, so shortening the list takes the kept ones out of it. With 16
  // archives and keep at 14, the 2 oldest remain to be deleted.
  archives.resize(archives.size() - kept);
  return archives;
}

std::string backup_progress_status(int64_t done, int64_t total) {
  return QString(fr::number(done) + QStringLiteral(" / ") + fr::count(total, u"fichier")).toStdString();
}

std::string archive_count(const Json& record, const char* key, std::u16string_view one,
                          std::optional<long long> absent) {
  std::optional<long long> n = text::whole_or_none(text::member(record, key));
  if (!n || *n < 0) n = absent;
  // The count 2 asks for the plural, the form shown beside an unknown number.
  if (!n) return QString(QStringLiteral("? ") + fr::agree(2, one)).toStdString();
  return fr::count(*n, one).toStdString();
}

std::string full_backup_done_text(const Json& result, const std::string& path) {
  // The tests run left to right, so the value is read only once it is known to exist and to be a
  // number. Otherwise the report shows a size of zero.
  double size = result.is_object() && result.contains("taille") && result["taille"].is_number()
                    ? result["taille"].get<double>()
                    : 0.0;
  return "✅ Sauvegarde terminée\u00a0: " + archive_count(result, "fiches", u"fiche") + ", " +
         archive_count(result, "images", u"image") + " (" + fr::size(size).toStdString() + ").\n\n" + path +
         "\n\nGardez ce fichier en lieu sûr (clé USB, Drive). Les packs achetés n'y sont pas\u00a0: seule "
         "votre "
         "progression est gardée ; sur un nouvel ordinateur, réimportez-les.";
}

std::string restore_confirm_text(const Json& manifest) {
  return "Sauvegarde du " + spoken_date(text_or_unknown(manifest, "date")) +
         "\u00a0: " + archive_count(manifest, "nb_fiches", u"fiche") + ", " +
         archive_count(manifest, "nb_images", u"image") +
         ".\n\nVos fiches, votre progression et vos réglages actuels seront REMPLACÉS par ceux de la "
         "sauvegarde (une copie de sécurité des fichiers actuels est faite avant). Sollvanta redémarrera "
         "ensuite.\n\nContinuer\u00a0?";
}

std::string restore_done_text(const std::string& safety_folder, long long texts_cut) {
  std::string text =
      "✅ Sauvegarde restaurée. Sollvanta va redémarrer.\n\nCopie de sécurité des anciens "
      "fichiers\u00a0:\n" +
      safety_folder;
  if (texts_cut)
    text += "\n\n" + text::cut_texts_line(texts_cut).toStdString() +
            "\u00a0: la sauvegarde, elle, les garde entiers.";
  return text;
}

std::string auto_backup_error_text(const std::string& message) {
  // Counting in code points keeps the cut from splitting a character: "é" takes two bytes in UTF-8
  // but counts as one here.
  std::u32string cps = QString::fromStdString(message).toStdU32String();
  if (cps.size() <= 300) return message;
  return QString::fromStdU32String(cps.substr(0, 300)).toStdString();
}

}  // namespace korvane

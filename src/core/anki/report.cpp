#include "core/anki/report.h"

#include "core/text/french.h"

namespace korvane::anki {

long long ImportReport::imported() const {
  long long n = 0;
  for (const auto& [type, count] : counts) n += count;
  return n;
}

void ImportReport::add_missing(const QString& name) {
  if (!missing_images.contains(name)) missing_images.push_back(name);
}

void ImportReport::add_unsupported(const QString& name) {
  if (!unsupported_images.contains(name)) unsupported_images.push_back(name);
}

QString ImportReport::summary() const {
  auto num = [](long long v) { return fr::number(v); };
  auto count = [&](const char* type) {
    auto it = counts.find(type);
    return it == counts.end() ? 0LL : it->second;
  };
  QStringList lines;
  lines << QStringLiteral("🎉 ") + fr::count(imported(), u"fiche lue", u"fiches lues");
  QStringList parts;
  if (count("standard")) parts << fr::count(count("standard"), u"classique");
  if (count("cloze")) parts << fr::count(count("cloze"), u"texte à trous", u"textes à trous");
  if (count("image_occlusion")) parts << num(count("image_occlusion")) + QStringLiteral(" image occlusion");
  if (!parts.isEmpty()) lines << QStringLiteral("    (") + parts.join(QStringLiteral(", ")) + ")";
  if (images_copied || images_reused)
    lines << QStringLiteral("🖼️ Images\u00a0: ") + fr::count(images_copied, u"copiée") +
                 QStringLiteral(", ") + fr::count(images_reused, u"déjà présente", u"déjà présentes");
  if (!missing_images.isEmpty()) {
    QString line = QStringLiteral("⚠️ ") +
                   fr::count(missing_images.size(), u"image introuvable", u"images introuvables") +
                   QStringLiteral("\u00a0: ") + missing_images.mid(0, 6).join(QStringLiteral(", "));
    if (missing_images.size() > 6)
      line += QStringLiteral(" … (+") + num(missing_images.size() - 6) + QStringLiteral(" autres)");
    lines << line;
  }
  if (!unsupported_images.isEmpty())
    lines << QStringLiteral("⚠️ ") + fr::count(unsupported_images.size(), u"image SVG non supportée",
                                                   u"images SVG non supportées");
  if (!io_skipped.isEmpty()) {
    QStringList reasons;
    for (const QString& r : io_skipped)
      if (!reasons.contains(r) && reasons.size() < 3) reasons << r;
    lines << QStringLiteral("⚠️ ") +
                 fr::count(io_skipped.size(), u"carte d'occlusion ignorée", u"cartes d'occlusion ignorées") +
                 QStringLiteral("\u00a0: ") + reasons.join(QStringLiteral(" / "));
  }
  if (odd_bytes)
    lines << QStringLiteral("⚠️ ") +
                 fr::count(odd_bytes, u"caractère hors UTF-8", u"caractères hors UTF-8") +
                 fr::agree(odd_bytes, u", lu en Windows-1252", u", lus en Windows-1252");
  if (sounds_ignored)
    lines << QStringLiteral("🔇 ") + fr::count(sounds_ignored, u"son ignoré", u"sons ignorés");
  if (!rows_failed.empty())
    lines << QStringLiteral("❌ ") + fr::count(static_cast<long long>(rows_failed.size()), u"ligne illisible",
                                              u"lignes illisibles");
  return lines.join('\n');
}

}  // namespace korvane::anki

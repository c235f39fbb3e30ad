#include "core/anki/report.h"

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
  auto num = [](long long v) { return QString::number(v); };
  auto count = [&](const char* type) {
    auto it = counts.find(type);
    return it == counts.end() ? 0LL : it->second;
  };
  QStringList lines;
  lines << QStringLiteral("🎉 ") + num(imported()) + QStringLiteral(" fiche(s) lue(s)");
  QStringList parts;
  if (count("standard")) parts << num(count("standard")) + QStringLiteral(" classique(s)");
  if (count("cloze")) parts << num(count("cloze")) + QStringLiteral(" texte(s) à trous");
  if (count("image_occlusion")) parts << num(count("image_occlusion")) + QStringLiteral(" image occlusion");
  if (!parts.isEmpty()) lines << QStringLiteral("    (") + parts.join(QStringLiteral(", ")) + ")";
  if (images_copied || images_reused)
    lines << QStringLiteral("🖼️ Images : ") + num(images_copied) + QStringLiteral(" copiée(s), ") +
                 num(images_reused) + QStringLiteral(" déjà présente(s)");
  if (!missing_images.isEmpty()) {
    QString line = QStringLiteral("⚠️ ") + num(missing_images.size()) +
                   QStringLiteral(" image(s) introuvable(s) : ") +
                   missing_images.mid(0, 6).join(QStringLiteral(", "));
    if (missing_images.size() > 6)
      line += QStringLiteral(" … (+") + num(missing_images.size() - 6) + QStringLiteral(" autres)");
    lines << line;
  }
  if (!unsupported_images.isEmpty())
    lines << QStringLiteral("⚠️ ") + num(unsupported_images.size()) +
                 QStringLiteral(" image(s) SVG non supportée(s)");
  if (!io_skipped.isEmpty()) {
    QStringList reasons;
    for (const QString& r : io_skipped)
      if (!reasons.contains(r) && reasons.size() < 3) reasons << r;
    lines << QStringLiteral("⚠️ ") + num(io_skipped.size()) +
                 QStringLiteral(" carte(s) d'occlusion ignorée(s) : ") + reasons.join(QStringLiteral(" / "));
  }
  if (sounds_ignored)
    lines << QStringLiteral("🔇 ") + num(sounds_ignored) + QStringLiteral(" son(s) ignoré(s)");
  if (!rows_failed.empty())
    lines << QStringLiteral("❌ ") + num(static_cast<long long>(rows_failed.size())) +
                 QStringLiteral(" ligne(s) illisible(s)");
  return lines.join('\n');
}

}  // namespace korvane::anki

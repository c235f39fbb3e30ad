/*
 * Picks the French labels of three menu entries from a release flag and a date label or a token
 * count, with no state kept between calls.
 */
#include "core/dashboard/tools_texts.h"

#include "core/text/french.h"

namespace korvane::tools_texts {

QString cours_entry(bool released, const QString& release_label) {
  if (released) return QStringLiteral("📒  Mes cours (texte, images → fiches)");
  return QStringLiteral("📒  Mes cours — arrive le ") + release_label + QStringLiteral(" ✨");
}

QString pet_entry(bool released, const QString& release_label) {
  if (released) return QStringLiteral("🐱  Mon chat…");
  return QStringLiteral("🐱  Mon chat — arrive le ") + release_label + QStringLiteral(" ✨");
}

// The release flag is tested first, so tokens do not show before it is set. A count of zero or
// less gives the bare label.
QString minijeu_entry(bool pet_released, int tokens) {
  if (!pet_released) return QStringLiteral("🐱  Jeu du chat — arrive avec Mon chat ✨");
  if (tokens <= 0) return QStringLiteral("🐱  Jeu du chat");
  return QStringLiteral("🐱  Jeu du chat  (") + fr::count(tokens, u"partie") + QStringLiteral(")");
}

}  // namespace korvane::tools_texts

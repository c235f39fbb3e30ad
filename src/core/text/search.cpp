/*
 * Matches cards against a keyword query by bringing both to one folded form and running regular
 * expressions over it. KeywordQuery folds the query and compiles it into groups of patterns, and
 * keyword_filter tests them on the folded text that fiche_search_text builds for a card. The two
 * sides must go through the same fold, or an accent or a "::" on one side would hide a match.
 * fiche_systems stands apart: it counts tag endings in their written form, unfolded.
 */
#include "core/text/search.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane::search {

namespace {

QStringList tags_of(const Fiche& fiche) {
  return card::TAGS.read(fiche);
}

}  // namespace

// Decomposition splits "é" into "e" and a combining accent, and the loop drops the accent as a
// non-spacing mark. "Fémur::Os_long" thus becomes "femur os long".
QString fold(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[_:]+"));
  const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (qsizetype i = 0; i < decomposed.size(); ++i) {
    // Marks live outside the BMP too: test whole code points, not UTF-16 units.
    char32_t c = decomposed[i].unicode();
    qsizetype width = 1;
    if (decomposed[i].isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
      width = 2;
    }
    if (QChar::category(c) != QChar::Mark_NonSpacing) out += QStringView(decomposed).mid(i, width);
    i += width - 1;
  }
  return out.replace(separators, QStringLiteral(" "));
}

QString fold(const Json& value) {
  if (text::is_falsy(value)) return {};
  return fold(text::qstr(text::text_form(value)));
}

QString fiche_search_text(const Fiche& fiche) {
  QStringList parts;
  // A null field still adds an empty line. The line feeds survive fold, so the last word of one
  // field never runs into the first of the next.
  for (const char* key : {card::QUESTION.key, card::REPONSE.key, card::ANSWER.key}) {
    const Json& v = text::member(fiche, key);
    parts << (v.is_null() ? QString() : text::qstr(text::text_of(v)));
  }
  parts << tags_of(fiche);
  return fold(parts.join(u'\n'));
}

KeywordQuery::KeywordQuery(const QString& query) {
  // "rein, foie gauche" gives two groups, {rein} and {foie, gauche}. A piece with no word, as
  // after a trailing comma, adds no group; an empty group would match every text.
  for (const QString& piece : fold(query).split(u',')) {
    const QStringList words = piece.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    std::vector<QRegularExpression> g;
    for (const QString& w : words)
      g.emplace_back(QStringLiteral("\\b") + QRegularExpression::escape(w),
                     QRegularExpression::UseUnicodePropertiesOption);
    groups_.push_back(std::move(g));
  }
}

bool KeywordQuery::matches(const QString& text) const {
  if (groups_.empty()) return true;
  // One group is enough, but within it every word must be found, in any order and possibly in
  // different fields of the card.
  return std::any_of(groups_.begin(), groups_.end(), [&](const std::vector<QRegularExpression>& g) {
    return std::all_of(g.begin(), g.end(),
                       [&](const QRegularExpression& re) { return re.match(text).hasMatch(); });
  });
}

FicheList keyword_filter(const FicheList& fiches, const QString& query) {
  const KeywordQuery q(query);
  if (q.empty()) return cards_of(fiches);
  FicheList out;
  for (const FicheRef& f : fiches)
    if (is_card(f) && q.matches(fiche_search_text(*f))) out.push_back(f);
  return out;
}

std::vector<std::pair<QString, int>> fiche_systems(const FicheList& fiches) {
  std::vector<std::pair<QString, int>> counts;
  // Maps a name to its place in counts, which keeps the order of first appearance; the stable sort
  // below then leaves equal counts in that order.
  QHash<QString, size_t> index;
  for (const FicheRef& f : fiches) {
    if (!is_card(f)) continue;
    for (const QString& tag : tags_of(*f)) {
      // "Anatomie::Membre_inferieur" counts as "Membre inferieur". Counting is by tag, so a card
      // with two tags ending in the same name adds two.
      QString name = tag.split(QStringLiteral("::")).last();
      name = name.replace(u'_', u' ').trimmed();
      if (name.isEmpty()) continue;
      auto it = index.constFind(name);
      if (it == index.cend()) {
        index.insert(name, counts.size());
        counts.emplace_back(name, 1);
      } else {
        ++counts[*it].second;
      }
    }
  }
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return counts;
}

}  // namespace korvane::search

/*
 * Turns the figures and lists gathered during an import into the French lines shown to the user.
 * summary() puts the total and the breakdown by type above details(), which adds one block for
 * each kind of event that occurred. Long lists are grouped and cut to a few entries with the
 * remainder counted, so the text stays short even when thousands of rows fail. The functions that
 * build text only read the report, so they can be called again at any time.
 */
#include "core/anki/report.h"

#include <QRegularExpression>
#include <unordered_map>

#include "core/text/french.h"
#include "core/text/text_bound.h"

namespace korvane::anki {

// Derived from `counts` rather than stored, so the total cannot drift from the figures by type.
long long ImportReport::imported() const {
  long long n = 0;
  for (const auto& [type, count] : counts) n += count;
  return n;
}

// Each name is kept once, in the order first met, so the size of the list is a number of distinct
// pictures, not of uses. The search goes through the whole list at each call.
void ImportReport::add_missing(const QString& name) {
  if (!missing_images.contains(name)) missing_images.push_back(name);
}

void ImportReport::add_unsupported(const QString& name) {
  if (!unsupported_images.contains(name)) unsupported_images.push_back(name);
}

QStringList ImportReport::missing_files() const {
  QStringList out;
  for (const QString& name : missing_images)
    if (!is_picture_address(name)) out << name;
  return out;
}

bool is_picture_address(const QString& name) {
  for (const char* scheme : {"http://", "https://", "data:"})
    if (name.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
  return false;
}

QString shown_picture_name(const QString& name) {
  // Lengths in UTF-16 units. A longer name keeps its first 36 and its last 43, which with the
  // ellipsis make exactly 80; the end is kept because it holds the file extension.
  constexpr qsizetype LONGEST = 80, HEAD = 36;
  if (name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
    // "data:image/jpeg;base64,…": the kind is the word after "image/", up to a "+", ";" or ",".
    static const QRegularExpression kind(QStringLiteral(R"(^data:\s*image/([A-Za-z0-9.-]{1,12})(?=[+;,]|$))"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only the first 40 units are searched: the kind stands near the start, while the data behind
    // it can run to millions of characters. "data:image/svg+xml" gives SVG.
    const QRegularExpressionMatch m = kind.match(QStringView(name).left(40));
    const QString shown = QStringLiteral("image intégrée au texte");
    return m.hasMatch() ? shown + QStringLiteral(" (") + m.captured(1).toUpper() + ")" : shown;
  }
  if (name.size() <= LONGEST) return name;
  return name.left(HEAD) + QStringLiteral("…") + name.right(LONGEST - HEAD - 1);
}

QString type_breakdown(const std::map<std::string, long long>& counts) {
  // Looks up with find because `counts` is const and a type may be absent, which reads as 0.
  auto count = [&](const char* type) {
    auto it = counts.find(type);
    return it == counts.end() ? 0LL : it->second;
  };
  QStringList parts;
  // A type at 0 is left out, so a report with cloze cards alone names that type alone.
  if (count("standard")) parts << fr::count(count("standard"), u"classique");
  if (count("cloze")) parts << fr::count(count("cloze"), u"texte à trous", u"textes à trous");
  if (count("image_occlusion"))
    parts << fr::count(count("image_occlusion"), u"occlusion d'image", u"occlusions d'image");
  return parts.isEmpty() ? QString() : "(" + parts.join(QStringLiteral(", ")) + ")";
}

namespace {

constexpr int ROWS_NAMED = 5;
constexpr int REASONS_NAMED = 4;
constexpr size_t MISSING_NAMED = 6;

// "❌ 3 lignes refusées" then one line per reason with its rows: "    question vide : lignes 2, 5".
void add_rows(QStringList& lines, const std::vector<std::pair<long long, QString>>& rows, const char16_t* one,
              const char16_t* many) {
  if (rows.empty()) return;
  // The reasons in the order they first came; a row's reason found in one step, since the rows of
  // a large export may each fail for a reason of their own.
  std::vector<std::pair<QString, std::vector<long long>>> by_reason;
  // Maps a reason to its index in `by_reason`. The vector keeps the order, which an unordered map
  // would lose.
  std::unordered_map<QString, size_t> place;
  for (const auto& [row, reason] : rows) {
    // The current size is the index a new reason will get; for a known one try_emplace changes
    // nothing and gives back its place. Rows 2, 5 and 7 with reasons A, B, A end as A: 2, 7 and B:
    // 5.
    const auto [at, added] = place.try_emplace(reason, by_reason.size());
    if (added) by_reason.push_back({reason, {}});
    by_reason[at->second].second.push_back(row);
  }
  lines << QStringLiteral("❌ ") + fr::count(static_cast<long long>(rows.size()), one, many);
  for (size_t i = 0; i < by_reason.size() && i < REASONS_NAMED; ++i) {
    const auto& [reason, numbers] = by_reason[i];
    QStringList shown;
    for (size_t j = 0; j < numbers.size() && j < ROWS_NAMED; ++j) shown << fr::number(numbers[j]);
    // The ellipsis tells that rows were left out; the singular or plural below still follows the
    // full number.
    if (numbers.size() > ROWS_NAMED) shown << QStringLiteral("…");
    lines << QStringLiteral("    ") + reason + QStringLiteral("\u00a0: ") +
                 fr::agree(static_cast<long long>(numbers.size()), u"ligne", u"lignes") + " " +
                 shown.join(QStringLiteral(", "));
  }
  // With seven reasons, four have their own line and this one shows +3.
  if (by_reason.size() > REASONS_NAMED)
    lines << QStringLiteral("    … (+") +
                 fr::count(static_cast<long long>(by_reason.size() - REASONS_NAMED), u"autre motif",
                           u"autres motifs") +
                 ")";
}

}  // namespace

QString ImportReport::summary() const {
  QStringList lines;
  lines << QStringLiteral("🎉 ") + fr::count(imported(), u"fiche lue", u"fiches lues");
  // Computed apart from the total, and may be empty: then no second line is written, rather than a
  // blank one.
  const QString kinds = type_breakdown(counts);
  if (!kinds.isEmpty()) lines << QStringLiteral("    ") + kinds;
  const QString rest = details();
  if (!rest.isEmpty()) lines << rest;
  return lines.join('\n');
}

QString ImportReport::details() const {
  auto num = [](long long v) { return fr::number(v); };
  QStringList lines;
  if (images_copied || images_reused)
    lines << QStringLiteral("🖼️ Images\u00a0: ") + fr::count(images_copied, u"copiée") +
                 QStringLiteral(", ") + fr::count(images_reused, u"déjà présente", u"déjà présentes");
  if (!missing_images.isEmpty()) {
    // Pictures that show alike (several written into the text) are named once, with their number.
    std::vector<std::pair<QString, long long>> shown;
    std::unordered_map<QString, size_t> place;
    for (const QString& name : missing_images) {
      const auto [at, added] = place.try_emplace(shown_picture_name(name), shown.size());
      if (added) shown.emplace_back(at->first, 0);
      ++shown[at->second].second;
    }
    QStringList named;
    // Counts pictures, not entries: an entry marked ×3 covers three. With ten missing and six
    // entries that stand for eight, the line ends with +2.
    long long covered = 0;
    for (size_t i = 0; i < shown.size() && i < MISSING_NAMED; ++i) {
      const auto& [text, times] = shown[i];
      named << (times > 1 ? text + QStringLiteral(" (×") + num(times) + ")" : text);
      covered += times;
    }
    QString line = QStringLiteral("⚠️ ") +
                   fr::count(missing_images.size(), u"image introuvable", u"images introuvables") +
                   QStringLiteral("\u00a0: ") + named.join(QStringLiteral(", "));
    if (covered < missing_images.size())
      line += QStringLiteral(" … (+") + num(missing_images.size() - covered) + QStringLiteral(" autres)");
    lines << line;
  }
  if (!unsupported_images.isEmpty())
    lines << QStringLiteral("⚠️ ") + fr::count(unsupported_images.size(), u"image SVG non supportée",
                                                   u"images SVG non supportées");
  if (!io_skipped.isEmpty()) {
    QStringList reasons;
    // At most three different reasons are quoted, while the count in front covers every skipped
    // card.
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
  if (texts_cut) lines << text::cut_texts_line(texts_cut);
  if (sounds_ignored)
    lines << QStringLiteral("🔇 ") + fr::count(sounds_ignored, u"son ignoré", u"sons ignorés");
  // Refused and unreadable rows share one layout and come last, as they can take several lines
  // each; an empty list adds none.
  add_rows(lines, rows_refused, u"ligne refusée", u"lignes refusées");
  add_rows(lines, rows_failed, u"ligne illisible", u"lignes illisibles");
  return lines.join('\n');
}

}  // namespace korvane::anki

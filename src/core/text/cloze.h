#pragma once

// Cloze cards ("fiches à trous"): the question holds the whole text with each hidden word between
// double braces ("{{IV}}", "{{IV::chiffre romain}}", "{{c1::mot}}", "{{c1,2::mot}}"). Display masks or
// reveals the holes; cards of the older format ("[Texte à trous]" heading, "[...]" markers, full text in the
// answer) are shown as they are and converted once at load.

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "core/text/richtext.h"

namespace korvane::cloze {

inline constexpr std::string_view OPEN = "{{";
inline constexpr std::string_view CLOSE = "}}";
inline constexpr std::string_view OLD_HOLE = "[...]";

// One hole as a pattern: group 1 is the word, group 2 the optional hint; the dot also matches line
// breaks. It knows neither holes inside holes nor several numbers; the cards' own reading is
// find_holes, and the pattern stays for the word counts of the translation.
const QRegularExpression& mark_re();
// The older format's heading, at the very start of a text, with the white space after it.
const QRegularExpression& old_prefix_re();

// A hole found in a text: [start, end) is the whole "{{...}}". The word and the hint are ranges of
// the text, because a hole written inside another one is read as its own word: its braces, number
// and hint belong to neither. Positions count the units of the text searched (code points in a
// u32 text, UTF-16 units in a QString).
using Pieces = std::vector<std::pair<size_t, size_t>>;
struct Hole {
  size_t start = 0, end = 0;
  Pieces word;
  std::optional<Pieces> hint;
};
std::vector<Hole> find_holes(std::u32string_view text);
std::vector<Hole> find_holes(QStringView text);
// The text of a hole's word or hint, its pieces put end to end.
QString pieces_text(QStringView text, const Pieces& pieces);

bool has_holes(const Json& data);
bool is_cloze(const Json& fiche);

// The displayed text with every hole masked ("[...]" or "[hint]", tagged "cloze_mask") or revealed
// (the word, tagged "cloze" on top of its own styles).
richtext::TaggedText render(const Json& data, bool reveal);
QString to_html(const Json& data, bool reveal);
// Fast plain text for lists, titles and search: no tag sets.
QString plain(const Json& data, bool reveal = false);

// The question as displayed: the older heading removed for cloze cards, styles moved with it.
Json display_question(const Json& fiche);
// `data` itself when it has no old heading; otherwise a styled text without it.
Json strip_old_prefix(const Json& data);

// Old-format conversion. The alignment result: the hidden words as ranges of the answer's text, and
// the offset where the complete text ends.
struct HiddenSpans {
  std::vector<std::pair<size_t, size_t>> spans;
  size_t end = 0;
};
std::optional<HiddenSpans> hidden_spans(std::u32string_view masked, std::u32string_view full);
// Converts one card in place; false (card untouched) when it is not a convertible old-format card.
bool convert_old(Fiche& fiche);
// Converts every convertible card in place and returns how many; saves nothing.
int migrate_all(ModuleCollection& data);
// How many cards migrate_all would convert; changes nothing.
int count_convertible(const ModuleCollection& data);
// Whether convert_old would convert this card; changes nothing.
bool convertible(const Fiche& fiche);
// The first part of that test, true for every convertible card and for few others: it reads the
// card's own fields only, and may run on several threads at once.
bool may_be_convertible(const Fiche& fiche);

}  // namespace korvane::cloze

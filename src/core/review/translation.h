#pragma once

// French translations of cards written in English: what is sent (the card's source texts), the
// record kept with the card and the digest that says whether it is still fresh, the English guess,
// and the HTML fragments that show a translation under the untouched source text.

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::traduction {

// The card key of a student's card holding its translation record.
inline constexpr const char* FIELD = "trad_fr";

// The card's non-blank source texts by key: "q", "r", "c" (choices of a multiple-choice card), or
// "q", "a", "x" for an image-occlusion card. Only reads the card.
Json source_items(const Fiche& fiche);
// The 12 hexadecimal characters tying a translation to the texts it was made from.
std::string digest_of(const Json& items);
std::string digest(const Fiche& fiche);
// The card's memory key: its "uid", else a handle to this very record (never equal to a uid).
std::string mem_key(const Fiche& fiche);
bool is_pack(const Fiche& fiche);

// The card's fresh translation record, or nothing.
std::optional<Json> cached(const Fiche& fiche);
// Keeps the translated texts `tr` with the digest `h` of the texts that were sent (the card's texts
// now when not given). True when the card itself changed and must be saved; a pack card's
// translation lives in memory for the run.
bool store(Fiche& fiche, const Json& tr, std::optional<std::string> h = std::nullopt);
// How many cards hold a record, fresh or not.
int shipped_count(const FicheList& fiches);

// The source texts as one text, one item per line (missing items give empty lines).
QString all_text(const Json& items);
bool looks_english(const Fiche& fiche);
// No fresh translation, and the card reads as English.
bool needs(const Fiche* fiche);

// A translated text as HTML: cloze holes masked or revealed when `reveal` is given.
QString html_of(const QString& text, std::optional<bool> reveal = std::nullopt);
// The same behind the French flag.
QString label_html(const QString& text, std::optional<bool> reveal = std::nullopt);
// The source's numbered legend, each line followed by its translation in the palette's "fg_muted"
// colour; nothing when the two legends are not numbered alike.
std::optional<QString> legend_pairs_html(const QString& orig, const QString& trad,
                                         const std::map<QString, QString>& c);
// The text HTML-escaped, quotes included.
QString short_html(const QString& text);

// The entry `key` of a translation record when it holds some text; nothing otherwise, so that the
// part it translates is shown untranslated.
std::optional<Json> translation_entry(const Json& record, const char* key);

}  // namespace korvane::traduction

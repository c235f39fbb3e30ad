#pragma once

// French translations of cards written in English: what is sent (the card's source texts), the
// record kept with the card and the digest that says whether it is still fresh, the English guess,
// and the HTML fragments that show a translation under the untouched source text.

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/card_fields.h"
#include "core/storage/fiche.h"

namespace korvane::traduction {

// The card key of a student's card holding its translation record.
inline constexpr const char* FIELD = card::key::TRAD_FR;

// The card's non-blank source texts by key: "q", "r", "c" (choices of a multiple-choice card), or
// "q", "a", "x" for an image-occlusion card. Only reads the card.
Json source_items(const Fiche& fiche);
// The 12 hexadecimal characters tying a translation to the texts it was made from.
std::string digest_of(const Json& items);
std::string digest(const Fiche& fiche);
// The card's memory key: its "uid", else a handle to this very record (never equal to a uid).
std::string mem_key(const Fiche& fiche);
// A card of an installed pack: it carries the pack's identifier, a non-empty text, under "_pack".
bool is_pack(const Fiche& fiche);

// The card's fresh translation record, or nothing.
std::optional<Json> cached(const Fiche& fiche);
// Keeps the translated texts `tr` with the digest `h` of the texts that were sent (the card's texts
// now when not given). True when the card itself changed and must be saved; a pack card's
// translation lives in memory for the run.
bool store(Fiche& fiche, const Json& tr, std::optional<std::string> h = std::nullopt);
// How many cards hold a record, fresh or not.
int shipped_count(const FicheList& fiches);

// The word lists of the English test, lower case, UTF-8.
inline constexpr std::array<std::string_view, 113> EN_WORDS = {
    "a",          "an",        "and",       "anterior", "are",       "arteries",  "artery",  "as",
    "associated", "at",        "be",        "been",     "between",   "blood",     "body",    "bone",
    "bones",      "border",    "brain",     "branch",   "branches",  "by",        "can",     "cause",
    "caused",     "causes",    "commonly",  "cord",     "diagnosis", "disease",   "do",      "does",
    "duct",       "following", "for",       "from",     "gland",     "had",       "has",     "have",
    "head",       "heart",     "how",       "in",       "inferior",  "into",      "is",      "it",
    "its",        "joint",     "kidney",    "lateral",  "left",      "ligament",  "liver",   "lung",
    "lungs",      "margin",    "may",       "medial",   "most",      "muscle",    "muscles", "neck",
    "nerve",      "nerves",    "no",        "not",      "of",        "on",        "or",      "pain",
    "patient",    "patients",  "posterior", "process",  "right",     "root",      "roots",   "should",
    "spinal",     "superior",  "surface",   "syndrome", "tendon",    "than",      "that",    "the",
    "then",       "these",     "this",      "those",    "to",        "treatment", "trunk",   "usually",
    "valve",      "vein",      "veins",     "wall",     "was",       "were",      "what",    "when",
    "where",      "which",     "who",       "whom",     "whose",     "why",       "will",    "with",
    "would"};
inline constexpr std::array<std::string_view, 87> FR_WORDS = {
    "articulation", "artère",  "artères", "au",     "aux",     "avec",   "avoir",  "bord", "cerveau",
    "ces",          "cette",   "chez",    "coeur",  "conduit", "corps",  "cou",    "cœur", "d",
    "dans",         "de",      "des",     "dont",   "douleur", "droit",  "droite", "du",   "elle",
    "elles",        "entre",   "est",     "et",     "face",    "fait",   "faut",   "foie", "gauche",
    "glande",       "il",      "ils",     "l",      "la",      "le",     "les",    "leur", "leurs",
    "lors",         "maladie", "moins",   "ne",     "nerf",    "nerfs",  "os",     "ou",   "où",
    "par",          "paroi",   "pas",     "plus",   "poumon",  "pour",   "qu",     "que",  "quel",
    "quelle",       "quelles", "quels",   "qui",    "quoi",    "racine", "rein",   "sa",   "sang",
    "se",           "ses",     "son",     "sont",   "sous",    "sur",    "tronc",  "tête", "un",
    "une",          "valve",   "veine",   "veines", "été",     "être"};

// The source texts as one text, one item per line (missing items give empty lines).
QString all_text(const Json& items);
// What the English test counts in the card's source texts, cloze holes read as their words: the
// words, those of each list (repetitions included), and the French accented letters in either case.
struct EnglishCounts {
  int words = 0, en = 0, fr = 0, accents = 0;
  bool operator==(const EnglishCounts&) const = default;
};
EnglishCounts english_counts(const Fiche& fiche);
// Whether the card reads as English, from those counts.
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

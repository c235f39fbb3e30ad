#pragma once

// The one bound on the length of a card's texts, held wherever a card is made or changed: the card
// form and the edit dialog refuse a text beyond it, the paths that take outside texts (AI replies,
// imports, packs, translations, restored backups) cut it and say so. Lengths count code points.

#include <QString>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane::text {

// The most characters one text of a card holds (its question, its answer): a book's worth, far
// beyond any card, and still laid out and saved without the student waiting.
inline constexpr long long MAX_TEXT_CHARS = 1'000'000;
// What ends a text that was cut to the bound, counted within it.
inline constexpr std::string_view CUT_NOTE =
    "\n\n[…] texte coupé\u00a0: il dépassait un million de caractères";
// What a form says when it refuses a card for one of its texts.
inline const QString CARD_TEXT_TOO_LONG = QStringLiteral(
    "Un texte de cette fiche est trop long (un million de caractères au plus)\u00a0: raccourcissez-le.");

// The code points of a UTF-8 text.
long long utf8_length(std::string_view utf8);

// Cuts a UTF-8 text beyond the bound to its beginning followed by CUT_NOTE, MAX_TEXT_CHARS code
// points in all. True when it was cut.
bool bound_text(std::string& utf8);

// Every text of a card held to the bound: its question and answer (plain or styled: the spans are
// kept on what remains), its propositions, an occlusion's label and additional text, its tags and
// its kept translation, each cut as bound_text cuts. Returns how many were cut.
long long bound_card_texts(Json& card);
// The same walk that only counts: how many texts of the card are beyond the bound.
long long texts_beyond_bound(const Json& card);

// "✂️ 2 textes coupés (plus d'un million de caractères)", for the summaries of the paths that cut.
QString cut_texts_line(long long count);

}  // namespace korvane::text

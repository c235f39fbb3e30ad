#pragma once

// How a French translation is shown beside the card's own text.

#include <QString>
#include <optional>

#include "core/storage/fiche.h"

namespace korvane {

// The entry `key` of a translation record when it holds some text; nothing otherwise, so that the
// part it translates is shown untranslated.
std::optional<Json> translation_entry(const Json& record, const char* key);

// "🇫🇷 " and the HTML of the translated text; with `reveal` given, cloze holes in it are masked or
// revealed as in the question.
QString label_html(const QString& text, std::optional<bool> reveal = std::nullopt);

// The numbered legend with each line followed by its translation, or nothing when the two legends
// are not numbered alike. `muted` colours the translations.
std::optional<QString> legend_pairs_html(const QString& source, const QString& translation,
                                         const QString& muted);

}  // namespace korvane

#pragma once

// Multiple-choice cards ("QCM"): {"type": "qcm", "question", "reponse" (the explanation), "choices":
// [{"text", "correct"}]}. Reading the propositions, their search text, the lettered preview HTML and
// the editable "[x] " text form.

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::qcm {

// The letters the card form offers (at most eight propositions).
inline constexpr std::string_view LETTERS = "ABCDEFGH";

// The letter of the proposition at position k: LETTERS first, then on past H (I, J, ... Z, AA, AB, ...)
// so that a card with more propositions than the form offers still shows one letter per proposition.
QString letter(size_t k);

struct Choice {
  QString text;  // as stored, untrimmed
  bool right = false;
};

bool is_qcm(const Json& fiche);
// The propositions kept for display: map entries with a non-blank "text", in stored order.
std::vector<Choice> choices(const Json& fiche);
// The propositions' texts joined by single spaces, for the card table's filter.
QString haystack(const Json& fiche);
// One lettered block per proposition for the module preview; right ones in `success_colour` (the
// palette's "success" role), bold.
QString to_html(const Json& fiche, const QString& success_colour);

// The text form of a proposed card: "[x] " / "[ ] " lines, then "💡 " and the explanation.
QString preview_text(const Json& item);

struct ParsedPreview {
  Json choices = Json::array();  // [{"text", "correct"}] in line order
  QString explanation;           // the explanation lines joined by "\n"
};
ParsedPreview parse_preview(const QString& text);

}  // namespace korvane::qcm

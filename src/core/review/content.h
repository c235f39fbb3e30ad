#pragma once

// What the card view needs of the card formats and of the card storage, gathered behind one small
// set of functions so that the display code has a single place where it meets those units.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::content {

// Stored card text (plain text or a styled record) as an escaped HTML fragment for a rich label.
QString to_html(const Json& data);
// The plain text of a stored text; the empty text for none or an empty value.
QString plain(const Json& data);
// The plain text of one stored field, as the card records read it (the empty text for none).
QString text_of(const Json& data);

// Cloze questions: holes masked ("[...]") or revealed in place, as escaped HTML.
QString cloze_html(const Json& question, bool reveal);
bool is_cloze(const Fiche& fiche);
// The colour of revealed cloze words, following the review settings.
QString cloze_fg();
// The question as displayed: a cloze card loses the older format's leading marker.
Json display_question(const Fiche& fiche);

// Splits a numbered legend off an answer; both parts keep the form of the argument.
std::pair<Json, std::optional<Json>> split_legend(const Json& answer);

// The usable propositions of a multiple-choice card, in stored order: (text, right).
std::vector<std::pair<QString, bool>> choices(const Fiche& fiche);
bool is_qcm(const Json& fiche);
// The letter shown in front of proposition k (from 0); letters go on past H.
QString proposition_letter(int k);

// The resolved question and answer image paths of a card (missing files left out).
std::vector<QString> question_images(const Fiche& fiche);
std::vector<QString> answer_images(const Fiche& fiche);
// A stored image path found again: a "pack://" reference as it is, the stored file, else the same
// name in the image folder.
std::optional<QString> resolve_image_path(const Json& stored);

}  // namespace korvane::content

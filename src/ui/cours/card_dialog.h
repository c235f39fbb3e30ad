#pragma once

// "Créer une fiche": a card from the passage selected in a course page, linked to the page.

#include "core/storage/fiche.h"

class QWidget;

namespace korvane::cours {

class CoursEdit;
class CoursHost;

// Modal. True when a card was added (and written), the passage marked and, for a course without
// one, the course filed under the card's module. `course` is the page's record.
bool make_card_dialog(CoursHost& app, CoursEdit* edit, Json& course, QWidget* parent);

}  // namespace korvane::cours

#pragma once

// The texts of the pet window that depend on the cat's record, kept apart from the widgets so that
// they are checked on their own.

#include <QString>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/play/pet.h"

namespace korvane::pet {

// A kitten of that coat as the teaser and the adoption form show it.
PetLook preview_look(const std::string& coat, std::set<std::string> acc = {});

// The teaser's line on the croquettes already put aside for the cat to come.
std::string teaser_croq_line(int n, bool full);

// ---- the care window

// The mood with only its label coloured: rich text built from the MOODS table and a colour.
QString mood_line(const Mood& mood, const QString& colour);
// "Chaton · nourri 3 jours · jeune chat dans 27 jours nourri"; no next part from the adult stage on.
QString growth_line(const std::string& stage_label, int fed_days,
                    const std::optional<std::pair<int, std::string>>& next);
QString croq_line(int n, bool full);
QString croq_tooltip();
QString feed_button_text(bool fed_today, int meals_today);
QString rules_line();
// A rich-text cell of the accessory grid: its lock, label and how it is earned in `muted`.
QString accessory_cell(const Accessory& a, bool owned, const QString& muted);
QString sky_switch_text(const QString& name);
QString study_switch_text(const QString& name);
QString friends_button_text(int friends);
// The refused meals: both already served today, or croquettes missing for this one.
QString already_fed_toast(const QString& name);
QString missing_toast(int missing, int fiches, bool bonus_open);
// The rated cards still needed to earn `missing` croquettes, today's progress counted.
int fiches_for(int missing, int fiches_to_next);
QString fauve_toast(const QString& name, const std::string& stage_label);

}  // namespace korvane::pet

#pragma once

// The entries of the "Menu & outils" popup whose text follows a date or a count.

#include <QString>

namespace korvane::tools_texts {

QString cours_entry(bool released, const QString& release_label);
QString pet_entry(bool released, const QString& release_label);
QString minijeu_entry(bool pet_released, int tokens);

}  // namespace korvane::tools_texts

#pragma once

// The large card form window and the card edit dialog.

#include <QDialog>
#include <functional>

#include "core/storage/fiche.h"

namespace korvane {

class CardFormHost;
class FormPanel;

// The card form in a large window sharing the draft with the drawer's panel (`small_panel`, else
// the host's drawer panel when there is one), which shows what was left unsaved once it closes.
void big_form_dialog(CardFormHost& app, FormPanel* small_panel = nullptr,
                     std::function<void()> on_saved = {});

// Changes an existing card in place; true when it was saved.
bool edit_fiche_dialog(CardFormHost& app, const FicheRef& fiche, QWidget* parent = nullptr);

// The available area of the screen `w` stands on (the primary screen without one).
QSize available_size(QWidget* w);

}  // namespace korvane

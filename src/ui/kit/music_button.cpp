/*
 * Gives a button the face, tooltip and border of the music state, the border taking the accent
 * colour while the music is on.
 */
#include "ui/kit/music_button.h"

#include <QPushButton>

#include "ui/kit/theme.h"

namespace korvane {

void show_music_state(QPushButton* button, const Theme& th, bool on) {
  button->setText(on ? QStringLiteral("🎵") : QStringLiteral("🔇"));
  button->setToolTip(on ? QStringLiteral("Couper la musique")
                        : QStringLiteral("Musique (choix de la mélodie\u00a0: Menu & outils)"));
  // The colours are written into the sheet, so a change of theme needs another call.
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: ") + th.role("bg_panel") +
      QStringLiteral("; border: 1px solid ") + th.role(on ? "accent" : "border") +
      QStringLiteral("; border-radius: 15px; padding: 0; }QPushButton:hover { border-color: ") +
      th.role("accent") + QStringLiteral("; }"));
}

}  // namespace korvane

#pragma once

// The personal messages as modal cards: one at a time, never over another modal window, each
// marked seen as soon as it closes.

#include <QString>

#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"

class QDialog;
class QWidget;

namespace korvane {

// What the cards need of the program. The cards wait on the main window's timers and call the
// host when those fire: it must live as long as the main window.
class MessagesHost : public AppHost {
 public:
  // Confetti over a window (nothing when animations are off) and a short sound.
  virtual void confetti(QWidget* over) = 0;
  virtual void sfx(const QString& kind) = 0;
  // Runs a card modally; tests answer it instead.
  virtual int exec(QDialog* dialog);
};

inline constexpr int RETRY_MS = 30000;
inline constexpr int NEXT_MS = 800;
inline constexpr int CONFETTI_MS = 350;

// The card of one message, built and sized, not yet run.
QDialog* make_card_dialog(MessagesHost& host, const Json& m);
void card_dialog(MessagesHost& host, const Json& m);
// Opens the first unseen message of the last fetch, or waits while a modal window is open.
void show_next(MessagesHost& host);

}  // namespace korvane

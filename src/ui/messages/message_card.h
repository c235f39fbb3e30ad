#pragma once

// The personal messages as modal cards: one at a time, never over another modal window, each
// marked seen as soon as it closes.

#include <QString>
#include <functional>

#include "core/storage/fiche.h"

class QDialog;
class QWidget;

namespace korvane {

class AppState;

struct MessagesHost {
  AppState* state = nullptr;
  QWidget* main_window = nullptr;
  // Confetti over a window (nothing when animations are off) and a short sound.
  std::function<void(QWidget* over)> confetti = [](QWidget*) {};
  std::function<void(const QString& kind)> sfx = [](const QString&) {};
  // Runs a card modally; tests answer it instead.
  std::function<int(QDialog* dialog)> exec;
};

inline constexpr int RETRY_MS = 30000;
inline constexpr int NEXT_MS = 800;
inline constexpr int CONFETTI_MS = 350;

// The card of one message, built and sized, not yet run.
QDialog* make_card_dialog(const MessagesHost& host, const Json& m);
void card_dialog(const MessagesHost& host, const Json& m);
// Opens the first unseen message of the last fetch, or waits while a modal window is open.
void show_next(const MessagesHost& host);

}  // namespace korvane

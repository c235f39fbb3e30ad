#pragma once

// When the companion is there and what she says of her own accord: the main window's companion,
// created, kept or removed by a tick every minute, hidden while a review window is open and
// praising the cards after it; the smaller one each review window gets beside its card.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "core/play/chibi_talk.h"
#include "core/srs/srs.h"

namespace korvane {
class AppState;
}

namespace korvane::chibi {

class Companion;

// Runs a call after ms milliseconds unless ctx is gone first; a single-shot timer when empty.
using Later = std::function<void(int ms, QObject* ctx, std::function<void()> call)>;

// The main window and the two places the controller keeps for her: the companion (or none) and
// the monotonic time she was made or last spoke on her own.
struct Home {
  AppState* state = nullptr;
  QWidget* window = nullptr;
  QPointer<QWidget>* chibi = nullptr;
  double* last = nullptr;
  Draw draw;  // empty: the program's generator
  Later later;
};

inline constexpr int TICK_MS = 60000;

// Enforces the setting, creates her with a greeting (and, once, the tip), or lets her say a
// spontaneous line; schedules itself again first, bound to the main window.
void tick(const Home& home);
void pause_main(const Home& home, bool paused);
// The praise after a review window where n grades stand.
void after_review(const Home& home, int n);
void set_enabled(const Home& home, bool on);
void set_review_enabled(AppState& state, bool on, QWidget* parent);

// The review window's companion at the bottom left of the card, or none when switched off; raises
// the card's bottom padding to leave her room.
Companion* attach_review(AppState& state, QWidget* window, QWidget* card, int* bottom_pad, Draw draw = {},
                         Later later = {});
void on_rating(QWidget* companion, srs::Grade grade);

}  // namespace korvane::chibi

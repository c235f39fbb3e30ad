#pragma once

// The study companion: whether the student's cat keeps them company (released and adopted), the
// review cat's presence and size, its scale and look, the week's tally of graded modules, the days
// without review, and the one kind sentence under the home greeting. Nothing is kept between
// calls: every operation reads the configuration afresh. GUI thread only.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/play/pet.h"

class QObject;

namespace korvane {
class AppState;
}

namespace korvane::companion {

inline constexpr std::array<std::pair<const char*, const char*>, 4> SIZES{{
    {"auto", "Automatique (selon la fenêtre)"},
    {"petit", "Petit"},
    {"moyen", "Moyen"},
    {"grand", "Grand"},
}};
inline constexpr int MIN_FAVORITE = 20;
inline constexpr int MAX_LEN = 60;

// ---- gate and review-cat settings

bool active(const AppState& state);
// Off only for a stored boolean false, and never while the companion is not active.
bool study_enabled(const AppState& state);
void set_study(AppState& state, bool on, QObject* parent = nullptr);
// A key of SIZES; anything else reads "auto".
std::string study_size(const AppState& state);
void set_study_size(AppState& state, const std::string& size, QObject* parent = nullptr);
// 1.0 to 2.0: the size setting, or the window's height for "auto", capped so that the cat stays
// within 40 % of the card's width (a card width of 0 sets no cap).
double study_scale(const AppState& state, int win_h, int card_w = 0);
// The adopted cat's look, even hidden from the sky, always content; none without a cat.
std::optional<pet::PetLook> study_look(const AppState& state);

// ---- weekly favourite and days away

// "2026-W05": the ISO week-numbering year and the two-digit ISO week of the day.
std::string _week(const QDate& day);
// One grade for the top-level module of `module` in this week's tally; in memory only.
void note_rating(AppState& state, const std::string& module);
// The module graded most this week, at least MIN_FAVORITE times, among the modules that still exist.
std::optional<std::string> favorite_module(const AppState& state);
// Days without any review just before today (0 after a review today or yesterday).
int days_away(const AppState& state, QDate today = {});

// ---- the kind sentence

// Trimmed, then cut to n code points with a final "…".
QString _short(const QString& text, int n);
QString _message(const AppState& state, const QDateTime& now, const QDate& today, const QString& name,
                 std::optional<long long> due_left);
// The sentence to show under the greeting, possibly empty; `now` defaults to the state's clock.
QString message_for(const AppState& state, std::optional<QDateTime> now = std::nullopt,
                    std::optional<long long> due_left = std::nullopt);

}  // namespace korvane::companion

#pragma once

// What the floating companion says, and the settings and constants her window and life cycle
// share: the line lists, the first-name rule every shown line passes through (`fmt`), the day's
// greeting and the spontaneous line. Nothing here touches a widget; the one piece of memory is the
// name counter, shared by every companion of the run. GUI thread only.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane {
class AppState;
}

namespace korvane::chibi {

inline constexpr int CHIBI_H = 180;
inline constexpr int TALK_EVERY_MIN = 25;
inline constexpr int NAME_EVERY = 10;
inline constexpr double REVIEW_QUIET = 2.5;
inline const QColor PINK{0xE5, 0x7F, 0xA8};
inline const QColor INK{0x3D, 0x24, 0x33};

inline constexpr std::array<const char*, 12> CHEERS{
    "Tu vas devenir une super docteure 🩺",
    "Je crois en toi, {p} 🌸",
    "Chaque fiche compte, continue comme ça\u00a0!",
    "Une petite pause\u00a0? Bois un verre d'eau 💧",
    "Respire… tu gères ✨",
    "Les fiches difficiles reviennent vite\u00a0: c'est normal\u00a0!",
    "Tu es plus forte que tes partiels 💪",
    "15 minutes par jour, et tout rentre 🧠",
    "Pense à t'étirer un peu \U0001F646\u200D\u2640\uFE0F",
    "Je suis fière de toi, {p} 💕",
    "On fait une fiche de plus ensemble\u00a0?",
    "Ton futur toi te dira merci 🌷",
};
inline constexpr std::array<const char*, 15> POKES{
    "Hein\u00a0? 👀",
    "Oui\u00a0? Tu m'as appelée\u00a0?",
    "Ça va, {p}\u00a0? 🌸",
    "Hé\u00a0! Tu m'as fait peur 😳",
    "Hmm\u00a0? Je révisais, moi aussi 📚",
    "Coucou toi\u00a0! 👋",
    "Tu as besoin de quelque chose\u00a0?",
    "Hihi, ça chatouille\u00a0! 😆",
    "Quoi, quoi\u00a0? 🙃",
    "Je suis là, {p} 💕",
    "Oh\u00a0! Une petite pause\u00a0?",
    "Tu veux un câlin\u00a0? 🤗",
    "Euh… on révise ou on joue\u00a0? 😄",
    "Psst… encore une fiche\u00a0? 🤫",
    "Tout va bien, {p}\u00a0?",
};
inline constexpr std::array<const char*, 4> TICKLED{
    "Hé\u00a0! Arrête, ça chatouille\u00a0! 😆",
    "Hihihi, d'accord, d'accord\u00a0! 🤭",
    "Je vais avoir le tournis \U0001F635\u200D\U0001F4AB",
    "Ok, j'ai compris, tu m'aimes bien 💕",
};
inline constexpr std::array<const char*, 5> REVIEW_HUSH{
    "Moins de bavardage, on révise\u00a0! 📚",
    "Chut… on se concentre 🤫",
    "On papotera après, promis 💕",
    "Concentration\u00a0! La fiche d'abord 🧠",
    "Moins de blabla, plus de fiches 😉",
};
inline constexpr std::array<const char*, 4> REVIEW_AGAIN{
    "Pas grave, elle reviendra dans 10 min 😉",
    "On apprend en se trompant 💕",
    "Celle-là, on l'aura la prochaine fois 💪",
    "Normal, elle est difficile 🙃",
};
inline constexpr std::array<const char*, 2> REVIEW_EASY{
    "Wow, tu les connais par cœur\u00a0! 🤩",
    "Trop facile pour toi 😎",
};
inline constexpr std::array<const char*, 7> REVIEW_CHEERS{
    "Super rythme\u00a0! 🔥",      "Continue comme ça ✨",
    "Tu es en feu aujourd'hui 💪", "Encore quelques-unes et c'est fini 🌸",
    "Bravo, {p}, tu gères 💕",     "Ta mémoire te remercie 🧠",
    "Belle série\u00a0! 🌷",
};
inline constexpr const char* NIGHT_GREETING =
    "Il est tard, {p}… pense à dormir 💤 Le sommeil fixe la mémoire\u00a0!";
inline constexpr const char* NIGHT_LINE = "Il est tard, {p}… au lit\u00a0! 💤";
inline constexpr const char* HINT = "Astuce\u00a0: clique sur moi pour me parler, et glisse-moi où tu veux 🌸";
inline constexpr const char* BACK_AGAIN = "Me revoilà, {p}\u00a0! 🌸";

// A list of lines, whichever of the arrays above it is.
struct Pool {
  const char* const* lines;
  int size;
  template <std::size_t N>
  Pool(const std::array<const char*, N>& a) : lines(a.data()), size(static_cast<int>(N)) {}  // NOLINT
  QString at(int i) const { return QString::fromUtf8(lines[i]); }
};

// Uniform draws in [0, 1). The companion's own come from a generator seeded once per run; tests
// hand in theirs.
using Draw = std::function<double()>;
Draw default_draw();
// A whole number in [0, n) from one draw.
int below(const Draw& draw, int n);

// The name counter: lines formatted since the first name was last put into one.
int said();
void set_said(int value);

// The name the lines call the student by: the first word of the display name after a leading
// title ("Dr", "Dr.", "Pr", "Docteur"), capitalised; "Docteur" when there is none.
QString first_name(const Json& config);

// A line ready to show: the first name put in one line in NAME_EVERY, else taken out with its
// comma and the punctuation tidied.
QString fmt(const QString& tpl, const QString& first);

// Cards due today (none when the state cannot tell) and the streak (0 when it cannot).
std::pair<std::optional<long long>, int> _due_and_streak(const AppState& state);

// The first line after she shows up: a salutation by the local hour with the day's due cards or,
// in one case out of two from three days on, the streak.
QString greeting(const AppState& state, const QDateTime& now, const Draw& draw);
// The same from the hour (0 to 23), the due cards and the streak; with no card at all, a welcome.
QString greeting_for(int h, std::optional<long long> due, int streak, const QString& first, const Draw& draw,
                     bool no_card = false);
// The spontaneous line of the pages: a night line late, else any encouragement.
QString random_line(const AppState& state, const QDateTime& now, const Draw& draw);

// The companion lives on the pages ("chibi_on"), and in review windows ("chibi_review").
bool enabled(const AppState& state);
bool review_enabled(const AppState& state);

// A saved position [x, y] of fractions, or none when absent or not two numbers.
std::optional<std::pair<double, double>> saved_position(const Json& config, const char* key);
// The fraction stored for a place: position over the free travel (at least 1), to four decimals.
double position_fraction(int pos, int free_travel);

// The praise after a session of n cards (n > 0), one of three, formatted.
QString praise(int n, const QString& first, const Draw& draw);

}  // namespace korvane::chibi

#pragma once

// Stand-in for the card translation unit, until it lands: fresh translations kept with the
// cards, the English guess, in-flight marks and live batches run in the background. The service
// that really translates is plugged in with set_backend; without one no key is stored and
// nothing is ever sent.

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

class QTimer;
class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::traduction {

inline constexpr int LIVE_BATCH = 20;
inline constexpr int COOLDOWN = 60;

using FicheIds = std::set<const Fiche*>;
using Done = std::function<void(bool ok, const QString& msg, const FicheIds& got)>;
// Translates the texts of the cards ({"q", "r"} per card) on a worker thread: one entry per card,
// none where no translation came back. Throws on a failed request.
using Backend = std::function<std::vector<std::optional<Json>>(const std::vector<Json>& texts)>;
// Installs the service (empty: no key stored) and returns the previous one.
Backend set_backend(Backend backend);

// The card's own texts to translate, and their digest ("h" of a translation).
Json texts_of(const Fiche& fiche);
std::string digest(const Json& texts);

std::optional<Json> cached(const Fiche& fiche);
bool looks_english(const Fiche& fiche);
bool needs(const Fiche* fiche);
bool inflight(const Fiche* fiche);
// One live batch over the cards that need it, at most LIVE_BATCH; the poll timer, or null when
// no job was started.
QTimer* translate_many(AppState& state, QWidget* parent, const FicheList& fiches, Done on_done,
                       bool quiet = false);

}  // namespace korvane::traduction

#pragma once

// Live translation for the review window: the shown card and the coming ones go in one background
// request; results are stored on the GUI thread into the cards that still exist. Also the key
// lookup, the no-key explanation and the French wording of a failed request, which the module job
// shares.

#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/review/translation.h"
#include "core/storage/fiche.h"

class QTimer;
class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::traduction {

inline constexpr int LIVE_BATCH = 20;
inline constexpr double LIVE_MAX_WAIT = 40;
inline const std::vector<double> LIVE_WAITS = {4, 10};
inline constexpr double COOLDOWN = 60;

// The translated texts of a request, by item "id".
using Results = std::map<std::string, Json>;

// What the translation needs of the AI layer: the student's saved keys (provider -> key, empty when
// none is saved) and the batch translation itself, run on a worker thread.
struct Service {
  std::function<Json()> keys = [] { return Json::object(); };
  std::function<Results(const Json& keys, const std::vector<Json>& items, std::optional<double> max_wait,
                        const std::vector<double>& waits)>
      translate;  // empty: the AI layer's batch translation
};
// Installs the service and returns the previous one.
Service set_service(Service service);
const Service& service();

Json api_key();
// Runs the batch translation with the service (on the calling thread).
Results translate_items_with(const Json& keys, const std::vector<Json>& items, std::optional<double> max_wait,
                             const std::vector<double>& waits);
// Explains that no key is saved; with offer_open, asks whether to open the assistant and runs
// open_ai on Yes.
void ask_key(QWidget* parent, bool offer_open = false, const std::function<void()>& open_ai = {});
QString error_text(const std::exception_ptr& err);

using FicheIds = std::set<const Fiche*>;
using Done = std::function<void(bool ok, const QString& msg, const FicheIds& got)>;

bool inflight(const Fiche* fiche);
// One live request over the cards that need it, at most LIVE_BATCH of them in list order; the poll
// timer, or null when nothing was started. Quiet calls explain nothing and respect the cool-down.
QTimer* translate_many(AppState& state, QWidget* parent, const FicheList& fiches, Done on_done,
                       bool quiet = false);
// One card on its own, with the translation's own long waits.
QTimer* translate_one(AppState& state, QWidget* parent, const FicheRef& fiche,
                      std::function<void(bool ok, const QString& msg)> on_done);

}  // namespace korvane::traduction

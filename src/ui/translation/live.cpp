/*
 * Sends card texts to the translation service in the background and writes the answers back into
 * the cards. A request copies the texts and takes their digest on the calling side, marks the
 * cards as being worked on, and hands run_background a worker step that touches neither card nor
 * state. The completion clears the marks, stores what came back under the digest taken at sending,
 * and reports through on_done. The marks, the cool-down and the installed service are
 * function-local statics shared by all requests.
 */
#include "ui/translation/live.h"

#include <cxxabi.h>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "core/ai/errors.h"
#include "core/ai/translate.h"
#include "core/error.h"
#include "core/state/state.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::traduction {
namespace {

// translate_items_with reads this on the worker thread, so a service has to be installed before
// the requests that are to use it.
Service& installed() {
  static Service s;
  return s;
}

// Keys (mem_key) of the cards in a translate_many request, which keep a second batch from sending
// them again. translate_one does not mark here, so inflight() does not see its cards.
std::set<std::string>& flying() {
  static std::set<std::string> keys;
  return keys;
}

// Requests of translate_one as (mem_key, digest of the texts). With the digest in the pair, a card
// whose texts have changed since can be asked for again at once.
std::set<std::pair<std::string, std::string>>& pending() {
  static std::set<std::pair<std::string, std::string>> pairs;
  return pairs;
}

// Reading of the monotonic clock before which quiet translate_many calls start nothing; a loud
// call goes ahead regardless. A failure at 100 with COOLDOWN 60 blocks quiet calls until 160.
double& cooldown_until() {
  static double until = 0.0;
  return until;
}

const QString FIRST =
    QStringLiteral("La traduction utilise votre clé Gemini gratuite, la même que l'Assistant IA.");

// A card as a request names it: a guarded handle (a deleted card is never written to) and the
// digest of the texts sent, which its translation is stored with.
struct Sent {
  std::weak_ptr<Fiche> card;
  std::string h;
};

// The in-flight marks of one request, released once: by its completion, or when the window that
// owns the request's timer goes before the reply (the completion then never runs).
struct Marks {
  std::vector<std::string> keys;
  bool released = false;
  // Runs twice after a normal completion: from the completion, then from the guard when the timer
  // is destroyed. Without the flag the second run would erase marks that a newer request has since
  // set for the same cards.
  void release() {
    if (released) return;
    released = true;
    for (const auto& k : keys) flying().erase(k);
  }
};

// Made a child of the request's timer, so Qt destroys it with the timer and the marks go even if
// no completion ran. Marks are shared because the completion and the guard may go in either order.
class MarksGuard : public QObject {
 public:
  MarksGuard(std::shared_ptr<Marks> marks, QObject* parent) : QObject(parent), marks_(std::move(marks)) {}
  ~MarksGuard() override { marks_->release(); }

 private:
  std::shared_ptr<Marks> marks_;
};

// Keeps what follows the last colon: "std::runtime_error" gives "runtime_error". With no colon
// lastIndexOf is -1, so the whole name is kept. The demangled buffer comes from malloc, hence
// free.
QString class_name(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  QString out = QString::fromUtf8(status == 0 && name ? name : typeid(e).name());
  std::free(name);
  return out.mid(out.lastIndexOf(':') + 1);
}

}  // namespace

Service set_service(Service s) {
  Service previous = std::move(installed());
  installed() = std::move(s);
  return previous;
}

const Service& service() {
  return installed();
}

// An unset lookup or an answer that is not an object becomes an empty object, so callers need only
// test empty().
Json api_key() {
  Json keys = installed().keys ? installed().keys() : Json::object();
  return keys.is_object() ? keys : Json::object();
}

Results translate_items_with(const Json& keys, const std::vector<Json>& items, std::optional<double> max_wait,
                             const std::vector<double>& waits) {
  if (installed().translate) return installed().translate(keys, items, max_wait, waits);
  return translate_items(keys, items, {}, max_wait, waits);
}

void ask_key(QWidget* parent, bool offer_open, const std::function<void()>& open_ai) {
  if (!offer_open) {
    info(parent, QStringLiteral("Traduire"),
         FIRST + QStringLiteral("\n\nAucune clé n'est encore enregistrée sur ce PC. Ajoutez-la dans 🤖 "
                                "Assistant IA (☰ Menu & outils), puis revenez ici."));
    return;
  }
  if (confirm(
          parent, QStringLiteral("Traduire"),
          FIRST + QStringLiteral("\n\nAucune clé n'est encore enregistrée sur ce PC. Ouvrir l'Assistant IA "
                                 "pour l'ajouter\u00a0?")) &&
      open_ai)
    open_ai();
}

// Rethrows to recover the type, as an exception_ptr cannot be inspected directly. GeminiBusy must
// stay ahead of the general handler to keep its own advice. A null pointer gives an empty text.
QString error_text(const std::exception_ptr& err) {
  if (!err) return {};
  try {
    std::rethrow_exception(err);
  } catch (const GeminiBusy&) {
    return QStringLiteral(
        "Votre clé Gemini gratuite a atteint sa limite de demandes pour le moment (ou Google est "
        "surchargé).\n\nAttendez une minute puis rallumez 🌐 Traduire. Astuce\u00a0: ajoutez une clé gratuite "
        "Groq, Mistral ou OpenRouter dans 🤖 Assistant IA → « IA de secours »\u00a0: Sollvanta "
        "l'utilisera "
        "quand "
        "Gemini sature.");
  } catch (const std::exception& e) {
    const QString text = QString::fromStdString(shown_message(e));
    return text.isEmpty() ? class_name(e) : text;
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

bool inflight(const Fiche* fiche) {
  return fiche && flying().count(mem_key(*fiche)) > 0;
}

// A null return does not mean on_done was called: that happens only for a loud call without a key.
// The cool-down and an empty selection return null silently.
QTimer* translate_many(AppState& state, QWidget* parent, const FicheList& fiches, Done on_done, bool quiet) {
  const Json keys = api_key();
  if (keys.empty()) {
    if (quiet) return nullptr;
    ask_key(parent);
    if (on_done) on_done(false, QString(), {});
    return nullptr;
  }
  if (quiet && state.clock().monotonic() < cooldown_until()) return nullptr;
  FicheList taken;
  for (const auto& f : fiches) {
    if (int(taken.size()) >= LIVE_BATCH) break;
    // is_card comes first because the later tests dereference the card. Skipped cards do not use
    // up the batch: with 30 cards of which 5 are in flight, 20 of the other 25 are taken.
    if (!is_card(f) || !needs(f.get()) || flying().count(mem_key(*f))) continue;
    // Compares the cards, not the pointers, so of two equal cards in the list only the first is
    // sent.
    if (std::any_of(taken.begin(), taken.end(), [&](const FicheRef& t) { return *t == *f; })) continue;
    taken.push_back(f);
  }
  if (taken.empty()) return nullptr;
  auto marks = std::make_shared<Marks>();
  std::vector<Sent> sent;
  std::vector<Json> items;
  for (size_t i = 0; i < taken.size(); ++i) {
    Json item = source_items(*taken[i]);
    // The digest is taken before "id" is added, so it covers the source texts alone.
    sent.push_back({taken[i], digest_of(item)});
    if (!item.empty()) {
      // The id is the position in `sent`, which also has an entry for a card without texts. If the
      // second of three cards is empty, ids "0" and "2" go out and "2" still finds the third.
      item["id"] = std::to_string(i);
      items.push_back(std::move(item));
    }
    marks->keys.push_back(mem_key(*taken[i]));
    flying().insert(marks->keys.back());
  }
  auto work = [keys, items](const Progress&) {
    return translate_items_with(keys, items, LIVE_MAX_WAIT, LIVE_WAITS);
  };
  auto done = [&state, sent, marks, on_done](JobEnd kind, const JobPayload<Results>& payload) {
    // Released before on_done, so a new request started from there can take the same cards.
    marks->release();
    Results results;
    if (kind == JobEnd::ok) results = *payload.value;
    if (kind == JobEnd::ok && !results.empty()) {
      FicheIds got;
      bool changed = false;
      for (const auto& [id, tr] : results) {
        const size_t pos = std::stoul(id);
        if (pos >= sent.size()) continue;
        const FicheRef card = sent[pos].card.lock();
        if (!card) continue;
        // store() stands left of || so that it runs for each result; the other way round, nothing
        // would be stored after the first change.
        changed = store(*card, tr, sent[pos].h) || changed;
        got.insert(card.get());
      }
      if (changed) state.save_data_soon();
      if (on_done) on_done(true, QString(), got);
      return;
    }
    // An empty reply counts as a failure here too.
    cooldown_until() = std::max(cooldown_until(), state.clock().monotonic() + COOLDOWN);
    const QString msg = kind == JobEnd::ok
                            ? QStringLiteral("Gemini n'a pas renvoyé de traduction pour ces fiches.")
                            : error_text(payload.error);
    if (on_done) on_done(false, msg, {});
  };
  QTimer* timer = run_background(parent, work, done);
  if (parent) new MarksGuard(marks, timer);
  return timer;
}

// Does not ask needs() or the cool-down, so a card that already has a translation can be sent
// again. Without a key on_done gets false and an empty message; for a non-card or a request
// already pending it is not called.
QTimer* translate_one(AppState& state, QWidget* parent, const FicheRef& fiche,
                      std::function<void(bool ok, const QString& msg)> on_done) {
  if (!is_card(fiche)) return nullptr;
  const Json keys = api_key();
  if (keys.empty()) {
    ask_key(parent);
    if (on_done) on_done(false, QString());
    return nullptr;
  }
  Json item = source_items(*fiche);
  const std::string mark = digest_of(item);
  const auto entry = std::make_pair(mem_key(*fiche), mark);
  if (pending().count(entry)) return nullptr;
  pending().insert(entry);
  std::vector<Json> items;
  if (!item.empty()) {
    item["id"] = "0";
    items.push_back(std::move(item));
  }
  auto work = [keys, items](const Progress&) -> Results {
    // With no texts nothing is sent, and the completion then reports that no translation came
    // back.
    if (items.empty()) return Results{};
    return translate_items_with(keys, items, std::nullopt, {5, 15, 30, 60});
  };
  std::weak_ptr<Fiche> handle = fiche;
  auto done = [&state, handle, entry, on_done](JobEnd kind, const JobPayload<Results>& payload) {
    const FicheRef card = handle.lock();
    pending().erase(card ? std::make_pair(mem_key(*card), entry.second) : entry);
    const std::string& digest = entry.second;
    Results results;
    if (kind == JobEnd::ok) results = *payload.value;
    auto it = results.find("0");
    // Success needs the card still alive and a non-empty translation under "0", the only id sent.
    if (kind == JobEnd::ok && card && it != results.end() && !it->second.empty()) {
      if (store(*card, it->second, digest)) state.save_data_soon();
      if (on_done) on_done(true, QString());
      return;
    }
    if (on_done)
      on_done(false, kind == JobEnd::ok
                         ? QStringLiteral("Gemini n'a pas renvoyé de traduction pour cette fiche.")
                         : error_text(payload.error));
  };
  return run_background(parent, work, done);
}

}  // namespace korvane::traduction

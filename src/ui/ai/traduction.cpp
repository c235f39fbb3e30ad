/*
 * Finds English-looking cards without an up-to-date French translation and sends their texts to
 * the installed backend in the background. A digest of the source texts is stored with each
 * translation, so editing a card makes its old translation stale. Process-wide statics hold the
 * backend, the cards in flight, the pack translations and the time of the last failure.
 * translate_many marks cards as in flight before the job starts, and its completion handler
 * unmarks them, stores the results and then reports.
 */
#include "ui/ai/traduction.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <any>
#include <map>
#include <memory>
#include <utility>

#include "core/clock/clock.h"
#include "core/review/content.h"
#include "core/state/state.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::traduction {
namespace {

Backend& backend() {
  static Backend b;
  return b;
}

FicheIds& flying() {
  static FicheIds ids;
  return ids;
}

// Translations of pack cards made during this run: the pack's files are never written.
std::map<const Fiche*, Json>& memory() {
  static std::map<const Fiche*, Json> m;
  return m;
}

// The very low starting value lets a first quiet batch pass the cooldown test, whatever the clock
// reads.
double& failed_at() {
  static double t = -1e18;
  return t;
}

bool is_pack(const Fiche& fiche) {
  auto it = fiche.find("_pack");
  return it != fiche.end() && it->is_boolean() && it->get<bool>();
}

// A translation counts only while its "h" equals the digest of the card's present texts; a missing
// "h" reads as empty and does not match.
bool fresh(const Json& trad, const Fiche& fiche) {
  return trad.is_object() && trad.value("h", std::string()) == digest(texts_of(fiche));
}

}  // namespace

Backend set_backend(Backend b) {
  Backend previous = std::move(backend());
  backend() = std::move(b);
  return previous;
}

// Empty fields are left out rather than stored as "", so a card with no text gives an empty
// object.
Json texts_of(const Fiche& fiche) {
  Json texts = Json::object();
  const QString q = content::plain(fiche.value("question", Json()));
  const QString r = content::plain(fiche.value("reponse", Json()));
  if (!q.isEmpty()) texts["q"] = q.toStdString();
  if (!r.isEmpty()) texts["r"] = r.toStdString();
  return texts;
}

// Keeps the first 16 hex digits, 64 bits, of the SHA-256. Stored translations are compared with
// this value, so changing the serialization or the length makes them all stale.
std::string digest(const Json& texts) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(texts.dump()), QCryptographicHash::Sha256);
  return hash.toHex().left(16).toStdString();
}

// Pack cards are looked up by address in the run's memory first; if that gives nothing fresh, the
// translation carried by the card itself is tried.
std::optional<Json> cached(const Fiche& fiche) {
  if (is_pack(fiche)) {
    auto it = memory().find(&fiche);
    if (it != memory().end() && fresh(it->second, fiche)) return it->second;
  }
  auto it = fiche.find("trad_fr");
  if (it != fiche.end() && fresh(*it, fiche)) return *it;
  return std::nullopt;
}

// Counts common words of both languages, and each accented letter as one more French point.
// English needs at least one hit and a strict lead: "What is the role of the heart" scores 5 to 0
// and passes, while a tie or a text without listed words does not.
bool looks_english(const Fiche& fiche) {
  static const QSet<QString> EN = {"the",  "and", "of",  "is",  "are",  "which", "what",
                                   "with", "to",  "in",  "a",   "an",   "this",  "that",
                                   "from", "by",  "for", "how", "does", "not"};
  static const QSet<QString> FR = {"le",   "la",   "les", "et",   "des",    "du",   "est",
                                   "sont", "une",  "un",  "quel", "quelle", "dans", "pour",
                                   "par",  "avec", "qui", "que",  "ne",     "pas"};
  const Json texts = texts_of(fiche);
  QString all;
  for (auto it = texts.begin(); it != texts.end(); ++it)
    all += QString::fromStdString(it->get<std::string>()) + " ";
  int en = 0, fr = 0;
  static const QRegularExpression WORD("[\\p{L}']+", QRegularExpression::UseUnicodePropertiesOption);
  for (auto m = WORD.globalMatch(all.toLower()); m.hasNext();) {
    const QString w = m.next().captured();
    if (EN.contains(w)) ++en;
    if (FR.contains(w)) ++fr;
  }
  static const QRegularExpression ACCENTS("[éèêàùçôîâ]");
  fr += int(all.count(ACCENTS));
  return en > 0 && en > fr;
}

bool needs(const Fiche* fiche) {
  return fiche && !cached(*fiche) && looks_english(*fiche);
}

bool inflight(const Fiche* fiche) {
  return fiche && flying().count(fiche) > 0;
}

// A quiet call without a backend or within the cooldown returns null without calling on_done, and
// so does any call that finds no card to send.
QTimer* translate_many(AppState& state, QWidget* parent, const FicheList& fiches, Done on_done, bool quiet) {
  Backend service = backend();
  if (!service) {
    if (quiet) return nullptr;
    info(parent, "Traduire",
         "La traduction utilise votre clé Gemini gratuite, la même que l'Assistant IA.\n\n"
         "Aucune clé n'est encore enregistrée sur ce PC. Ajoutez-la dans 🤖 Assistant IA (☰ Menu & "
         "outils), "
         "puis revenez ici.");
    if (on_done) on_done(false, QString(), {});
    return nullptr;
  }
  if (quiet && default_clock().monotonic() - failed_at() < COOLDOWN) return nullptr;
  FicheList batch;
  FicheIds taken;
  for (const auto& f : fiches) {
    if (int(batch.size()) >= LIVE_BATCH) break;
    // Skips null cards, cards already in flight and repeats within the list, so none is sent twice
    // at once.
    if (!f || !needs(f.get()) || inflight(f.get()) || taken.count(f.get())) continue;
    taken.insert(f.get());
    batch.push_back(f);
  }
  if (batch.empty()) return nullptr;
  std::vector<Json> texts;
  for (const auto& f : batch) {
    flying().insert(f.get());
    texts.push_back(texts_of(*f));
  }
  auto work = [service, texts](const Progress&) -> std::any { return service(texts); };
  // The handler's copy of batch keeps the cards alive, so the addresses used as keys stay valid
  // until the answer arrives.
  auto done = [&state, batch, texts, on_done](const std::string& kind, const JobPayload& payload) {
    for (const auto& f : batch) flying().erase(f.get());
    FicheIds got;
    bool own_changed = false;
    if (kind == "ok") {
      const auto results = std::any_cast<std::vector<std::optional<Json>>>(payload.value);
      for (size_t i = 0; i < batch.size() && i < results.size(); ++i) {
        if (!results[i] || !results[i]->is_object()) continue;
        Json trad = *results[i];
        // Uses the digest of the texts that were sent, not the current ones: a card edited during
        // the request gets a translation that is already stale.
        trad["h"] = digest(texts[i]);
        if (is_pack(*batch[i])) {
          memory()[batch[i].get()] = trad;
        } else {
          (*batch[i])["trad_fr"] = trad;
          own_changed = true;
        }
        got.insert(batch[i].get());
      }
    }
    if (own_changed) state.save_data_soon();
    if (!got.empty()) {
      if (on_done) on_done(true, QString(), got);
      return;
    }
    // Reached when no card got a translation, even if the request itself succeeded. One usable
    // result is enough to report success and leave the cooldown alone.
    failed_at() = default_clock().monotonic();
    QString msg = kind == "ok" ? QStringLiteral("Gemini n'a pas renvoyé de traduction pour ces fiches.")
                               : payload.message();
    if (on_done) on_done(false, msg, {});
  };
  return run_background(parent, work, done);
}

}  // namespace korvane::traduction

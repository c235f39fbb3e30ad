/*
 * Sends card texts to an AI model in batches and gathers the French versions by item id.
 * translate_items copies the items with their ids as text, slices them, and lets this thread and
 * at most one pooled helper run the batches. Each batch goes through _translate_prompt,
 * ai_complete and _parse_translations, and is tried again after pauses until the waits or the
 * shared deadline run out. Successful batches merge into one map under a mutex; batch errors reach
 * the caller only when nothing at all was translated.
 */
#include "core/ai/translate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "core/ai/cards.h"
#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/ai/failures.h"
#include "core/ai/generate.h"
#include "core/ai/pacing.h"
#include "core/ai/settings.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/threads/stop.h"
#include "core/threads/thread_pool.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

namespace {

// _parse_translations relies on what is asked here: ids sent back unchanged, the same one-letter
// keys, and the choices under 'c' as a list of the same length.
constexpr std::string_view TRANSLATION_INSTRUCTIONS =
    "Tu es traducteur médical. Traduis en FRANÇAIS les textes de ces fiches de révision de médecine (souvent "
    "de "
    "l'anglais).\nRègles :\n- Terminologie médicale et anatomique française officielle (ex. « left atrium » "
    "→ « "
    "oreillette gauche », « inferior vena cava » → « veine cave inférieure »).\n- Garde EXACTEMENT les "
    "marqueurs de "
    "texte à trous {{…}} (et {{mot::indice}}) : traduis seulement ce qu'il y a dedans.\n- Garde les retours "
    "à la "
    "ligne, les puces (•, -), la numérotation et les tableaux (lignes avec |).\n- Un texte déjà en français "
    "est "
    "recopié tel quel. N'ajoute ni explication ni commentaire.\nRéponds STRICTEMENT par un tableau JSON "
    "contenant "
    "les mêmes objets : même 'id', mêmes clés ('q' question, 'r' réponse, 'c' liste des propositions de QCM "
    "dans le "
    "même ordre, 'a' nom de la structure, 'x' informations en plus).\n\n";

// What one batch ended with: its translations, or its failure.
struct Outcome {
  Translations found;
  std::exception_ptr error;
};

}  // namespace

std::string _translate_prompt(const std::vector<Json>& items) {
  return std::string(TRANSLATION_INSTRUCTIONS) + dump_json(Json(items), JsonLayout{true, false});
}

// Keeps only what can be put back on an item that was sent: unknown ids, keys the source lacks and
// blank texts are dropped without an error. For an id given twice, the last usable object wins.
Translations _parse_translations(const std::string& raw, const std::map<std::string, Json>& wanted) {
  Translations out;
  for (const auto& el : _parse_cards_json(raw)) {
    if (!el.is_object() || !el.contains("id")) continue;
    const std::string id = text_form(el["id"]);
    auto source = wanted.find(id);
    if (source == wanted.end()) continue;
    Json t = Json::object();
    for (auto key : TRANSLATE_KEYS) {
      const std::string k(key);
      if (!source->second.contains(k) || !el.contains(k)) continue;
      const Json& v = el[k];
      if (k == "c") {
        const Json& sent = source->second[k];
        // Choices are matched by position, so a list of another length is refused whole: four sent
        // and three returned gives no 'c' at all.
        if (v.is_array() && sent.is_array() && v.size() == sent.size()) {
          Json list = Json::array();
          for (const auto& entry : v) list.push_back(text_form(entry));
          t[k] = list;
        }
      } else if (v.is_string() && !text::is_blank(text::to_u32(v.get<std::string>()))) {
        t[k] = v;
      }
    }
    if (!t.empty()) out[id] = t;
  }
  return out;
}

Translations translate_items(const Json& api_key, const std::vector<Json>& items,
                             const std::function<void(long long, long long)>& progress,
                             std::optional<double> max_wait, const std::vector<double>& waits) {
  const AIKeys keys = _keys_of(api_key);
  DeadSet dead;
  std::vector<Json> copies;
  for (const auto& item : items) {
    if (!item.is_object() || !item.contains("id")) throw ValueError("élément à traduire sans « id »");
    Json c = item;
    c["id"] = text_form(item["id"]);
    copies.push_back(std::move(c));
  }
  std::vector<std::vector<Json>> batches;
  for (size_t i = 0; i < copies.size(); i += TRANSLATE_BATCH)
    batches.emplace_back(copies.begin() + std::ptrdiff_t(i),
                         copies.begin() + std::ptrdiff_t(std::min(copies.size(), i + TRANSLATE_BATCH)));
  // One deadline for the whole call, shared by all batches. It limits the pauses between attempts
  // and is not passed to the request itself.
  const double deadline = _now() + max_wait.value_or(GEMINI_MAX_WAIT);
  std::mutex lock;
  Translations result;
  const auto total = static_cast<long long>(copies.size());
  if (progress) progress(0, total);

  auto one = [&](const std::vector<Json>& batch) -> Translations {
    std::map<std::string, Json> wanted;
    for (const auto& item : batch) wanted[item["id"].get<std::string>()] = item;
    for (size_t attempt = 0;; ++attempt) {
      try {
        const auto reply = ai_complete(keys, _translate_prompt(batch), nullptr, &dead);
        return _parse_translations(reply.first, wanted);
      } catch (const std::exception& e) {
        // A ValueError gets a new request just as a busy service does; any other exception ends
        // the batch at once. With four waits there are at most five attempts.
        const bool retryable = _busy(e) || dynamic_cast<const ValueError*>(&e);
        if (!retryable || attempt >= waits.size()) throw;
        // The longer of the planned wait and the delay the error asks for, plus up to two seconds
        // of jitter: a planned 5 and an asked 12 give 12 to 14 seconds.
        const double pause = std::max(waits[attempt], _retry_after(e).value_or(0.0)) + _uniform(0, 2);
        if (_now() + pause > deadline) throw;
        _sleep(pause);
      }
    }
  };
  auto run = [&](const std::vector<Json>& batch) {
    Outcome outcome;
    try {
      outcome.found = one(batch);
    } catch (...) {
      outcome.error = std::current_exception();
      return outcome;
    }
    // The lock covers the callback as well as the map, so the workers' progress calls do not
    // overlap, though they may come from the helper's thread. The count is of ids translated and
    // can end below total.
    std::lock_guard guard(lock);
    for (const auto& [id, t] : outcome.found) result[id] = t;
    if (progress) progress(static_cast<long long>(result.size()), total);
    return outcome;
  };

  std::vector<Outcome> outcomes;
  if (batches.size() <= 1) {
    for (const auto& batch : batches) outcomes.push_back(run(batch));
  } else {
    // Two workers take the batches in turn; every outcome, failures included, comes back in batch
    // order through its future.
    std::vector<std::promise<Outcome>> promises(batches.size());
    std::atomic<size_t> next{0};
    // The helper answers this thread's stops: a quit ends its waits as it ends ours.
    const auto stops = stop_flags();
    auto worker = [&] {
      StopScope scope(stops);
      for (size_t i = next++; i < batches.size(); i = next++) {
        try {
          promises[i].set_value(run(batches[i]));
        } catch (...) {
          // run keeps the batch's own errors; what lands here, such as a throwing progress
          // callback, is rethrown by get() below.
          promises[i].set_exception(std::current_exception());
        }
      }
    };
    // This thread is the first worker; a pooled helper, when one is free, the second.
    ThreadPool::Helpers second = ThreadPool::shared().lend(1, worker);
    worker();
    // The helper uses this frame's locals by reference, and every promise must be filled before
    // the futures are read.
    second.wait();
    for (auto& p : promises) outcomes.push_back(p.get_future().get());
  }

  std::vector<std::exception_ptr> errors;
  for (const auto& o : outcomes)
    if (o.error) errors.push_back(o.error);
  // Partial success counts as success, and an empty item list returns here too.
  if (!result.empty() || errors.empty()) return result;
  const bool all_busy = std::all_of(errors.begin(), errors.end(), [](const std::exception_ptr& p) {
    try {
      std::rethrow_exception(p);
    } catch (const std::exception& e) {
      return _busy(e);
    } catch (...) {
      return false;
    }
  });
  if (all_busy) throw GeminiBusy(std::string(BUSY_MESSAGE));
  std::rethrow_exception(errors.front());
}

}  // namespace korvane

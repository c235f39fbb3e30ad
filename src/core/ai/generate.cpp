/*
 * Turns a course into cards by working through a plan of jobs, each a slice of the text with a
 * number of cards wanted. Each round takes the first open job, prompts the providers, keeps the
 * cards not seen before and updates the job's counters. Failures lead to a retry, a split of the
 * part, a wait or a pause, according to their type. The plan, the counters and the cards all live
 * in one JSON state, saved after each reply and before each pause, so a later run can resume from
 * it.
 */
#include "core/ai/generate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/ai/cards.h"
#include "core/ai/failures.h"
#include "core/ai/pacing.h"
#include "core/ai/plan.h"
#include "core/ai/settings.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

namespace {

// Lets a message be followed by a colon and the retry note.
std::string without_final_stop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A part whose replies could not be read is not given up: it waits, still to do, for the next run.
constexpr std::string_view UNREADABLE = "réponse illisible";

bool waits_unread(const Json& job) {
  return !job.value("done", false) && job.value("skip", std::string()) == UNREADABLE;
}

// Parts left waiting on unreadable replies are passed over, otherwise the run would ask for them
// without end. The pointer leads into the array itself and may dangle once the array grows, so it
// is fetched anew each round.
Json* first_open(Json& jobs) {
  for (auto& job : jobs)
    if (!job.value("done", false) && !waits_unread(job)) return &job;
  return nullptr;
}

// A new run asks again the parts left waiting on unreadable replies, and those an earlier version
// set aside for that reason.
void reopen_unread(Json& st) {
  for (auto& job : st["jobs"]) {
    if (!job.is_object() || job.value("skip", std::string()) != UNREADABLE) continue;
    if (job.value("done", false)) {
      // A part closed as unreadable had its shortfall counted as skipped; reopening takes it back.
      // With 10 wanted and 4 received, skipped goes down by 6, but never below zero.
      const long long need =
          std::max(0LL, whole_field_or_zero(job, "want") - whole_field_or_zero(job, "got"));
      st["skipped"] = std::max(0LL, whole_field_or_zero(st, "skipped") - need);
    }
    job["done"] = false;
    job["skip"] = "";
    // Clearing the count gives the part two fresh tries before it is split or set aside again.
    job["bad"] = 0;
  }
}

}  // namespace

AIKeys _keys_of(const Json& api_key) {
  AIKeys keys;
  if (api_key.is_object()) {
    for (const auto& [k, v] : api_key.items()) keys[k] = text_form(v);
  } else {
    keys["gemini"] = text_form(api_key);
  }
  return keys;
}

CardBatch ask_ai_cards(const std::string& text_content, const Json& api_key, const Json& count,
                       const std::string& kind, Json* state, const CardRunHooks& hooks) {
  const AIKeys keys = _keys_of(api_key);
  const std::u32string text = text::to_u32(text_content);
  if (text::is_blank(text)) throw ValueError("Impossible d'extraire du texte de ce fichier PDF.");
  Json own = Json::object();
  Json& st = state ? *state : own;
  // A saved plan is resumed only if it has jobs and was made for a text of the same length,
  // counted in code points and not in bytes. Otherwise the jobs' offsets could point at the wrong
  // passages.
  if (!st.is_object() || !st.contains("jobs") || !st["jobs"].is_array() || st["jobs"].empty() ||
      whole_field_or_zero(st, "length") != static_cast<long long>(text.size()))
    st = new_cards_state(text_content, count, kind);
  // Read from the plan, not from the argument, so a resumed run keeps the kind it was started
  // with.
  const std::string plan_kind = text_form(st["kind"]);
  reopen_unread(st);

  std::set<std::string> seen;
  // Filled from the cards already saved, so a resumed run refuses repeats of them too.
  for (const auto& item : st["cards"]) seen.insert(question_key(item));
  DeadSet dead;
  // Moves only when a card is kept; the busy branch measures its patience from here.
  double last_progress = _now();
  std::optional<double> offline_since;

  auto save = [&] {
    if (!hooks.on_save) return;
    try {
      hooks.on_save(st);
    } catch (const std::exception& e) {
      // A failed save is logged and the run goes on, as the state in memory is still complete.
      _ai_log(std::string("Sauvegarde du travail IA impossible : ") + e.what());
    }
  };
  auto report = [&](const std::string& note = {}) {
    if (hooks.progress)
      hooks.progress(static_cast<long long>(st["cards"].size()), whole_field_or_zero(st, "total"), note);
  };
  // Never returns: it saves, then throws, so the code after a call to it does not run.
  auto pause = [&](const std::string& reason, const std::string& message,
                   std::optional<double> resume_at = {}, const std::string& detail = {}) {
    save();
    throw AIPaused(message, detail, reason, resume_at);
  };

  report();
  for (;;) {
    if (hooks.should_stop && hooks.should_stop()) pause("stopped", STOPPED_MESSAGE);
    Json* job = first_open(st["jobs"]);
    if (!job) break;
    const long long need = whole_field_or_zero(*job, "want") - whole_field_or_zero(*job, "got");
    std::vector<std::string> avoid;
    // After a round that came up short, the questions of all cards so far, from every part, are
    // given to the prompt as ones to avoid.
    if (whole_field_or_zero(*job, "topups") > 0)
      for (const auto& item : st["cards"]) avoid.push_back(ProposedCard::read(item).question);
    const auto a = size_t(std::max(0LL, whole_field_or_zero(*job, "a")));
    const auto b = size_t(std::max(0LL, whole_field_or_zero(*job, "b")));
    // The slice runs from a up to b, b excluded, in code points. A start past the end, or an end
    // not after the start, gives an empty part.
    const std::string part =
        a < text.size() ? text::to_utf8(text.substr(a, b > a ? b - a : 0)) : std::string();
    const std::string prompt = _cards_prompt(part, need, plan_kind, avoid);

    std::string prov;
    std::vector<Json> items;
    try {
      // The last argument turns false once this part has met three busy failures since its last
      // readable reply.
      auto [raw, provider] = ai_complete(keys, prompt, nullptr, &dead, whole_field_or_zero(*job, "busy") < 3);
      prov = provider;
      items = _parse_items(raw);
      // A reply that parses but holds no card is handled like one that cannot be read.
      if (items.empty()) throw ValueError("aucune fiche lisible");
    } catch (const AIPaused& e) {
      // A request cut short by a stop: the part is still to do, counted as no failure.
      if (e.reason == "stopped") pause("stopped", STOPPED_MESSAGE);
      throw;
    } catch (const ValueError& e) {
      const long long bad = whole_field_or_zero(*job, "bad") + 1;
      (*job)["bad"] = bad;
      // Cut at 120 code points, not bytes, so an accented letter is never cut in two.
      _ai_log("Réponse illisible (" + std::to_string(bad) +
              ")\u00a0: " + text::to_utf8(text::to_u32(std::string(e.what())).substr(0, 120)));
      // The first unreadable reply is simply asked again. After the second, the part is split if
      // it can be, else marked to wait for the next run without being closed.
      if (bad >= 2) {
        if (_can_split(*job)) {
          _split(st, *job, std::string(UNREADABLE));
        } else {
          (*job)["skip"] = std::string(UNREADABLE);
          _ai_log("Lot gardé pour un nouvel essai (" + std::string(UNREADABLE) +
                  ")\u00a0: " + std::to_string(whole_field_or_zero(*job, "a")) + "-" +
                  std::to_string(whole_field_or_zero(*job, "b")));
        }
      }
      save();
      continue;
    } catch (const AITooLarge&) {
      _split(st, *job, "trop long");
      save();
      continue;
    } catch (const AISafety&) {
      _split(st, *job, "filtre de sécurité");
      save();
      continue;
    } catch (const AIOffline& e) {
      // The clock starts at the first offline failure, and either a busy failure or a readable
      // reply resets it. Past OFFLINE_MAX_WAIT the run pauses instead of trying every 20 s.
      if (!offline_since) offline_since = _now();
      if (_now() - *offline_since > OFFLINE_MAX_WAIT)
        pause("offline", std::string(OFFLINE_MESSAGE), _wall() + 120, e.detail);
      report("Pas d'Internet\u00a0: nouvel essai dans 20 s");
      _sleep(20);
      continue;
    } catch (const DayQuota& e) {
      pause("day", "Quota gratuit du jour atteint.", e.reset_at ? *e.reset_at : _pacific_reset(), e.detail);
    } catch (const AIAuthError& e) {
      pause("auth", e.message().empty() ? std::string(KEY_MESSAGE) : e.message(), std::nullopt, e.detail);
    } catch (const GeminiBusy& e) {
      offline_since.reset();
      const long long busy = whole_field_or_zero(*job, "busy") + 1;
      (*job)["busy"] = busy;
      if (_timeout(e)) {
        const long long slow = whole_field_or_zero(*job, "slow") + 1;
        (*job)["slow"] = slow;
        // From the second timeout on, a smaller part is tried at once. If the split is refused,
        // the usual wait below applies.
        if (slow >= 2 && _split(st, *job, "trop lent")) {
          save();
          continue;
        }
      }
      // Without an advised wait, the delay doubles with each busy failure of the part: 10, 20, 40,
      // then 60, where the cap cuts 80.
      double wait = e.retry_after && *e.retry_after != 0
                        ? *e.retry_after
                        : std::min(60.0, 5.0 * std::pow(2.0, std::min(busy, 4LL)));
      wait = std::max(3.0, wait) + _uniform(0, 2);
      // A failure that is no overload is told as what it is, in the wait's note as in the pause.
      const bool failed = dynamic_cast<const AIServiceFailure*>(&e) != nullptr;
      // Checked before sleeping: if the wait would end more than GEMINI_MAX_WAIT after the last
      // kept card, the run pauses now rather than sleep in vain.
      if (_now() + wait - last_progress > GEMINI_MAX_WAIT)
        pause("busy", failed ? e.message() : "Les IA sont très demandées en ce moment.",
              _wall() + PAUSE_RETRY, e.detail);
      const std::string head = failed ? without_final_stop(e.message()) : "Gemini est très demandé";
      report(head + "\u00a0: nouvel essai dans " + std::to_string(static_cast<long long>(wait)) + " s");
      _sleep(wait);
      continue;
    } catch (const Error& e) {
      // No key at all is no passing failure: asking again would only cut the parts and ruin the plan.
      if (!dynamic_cast<const AIError*>(&e) && std::string(e.what()) == NO_KEY_MESSAGE)
        pause("auth", std::string(KEY_MESSAGE), std::nullopt, e.what());
      // The first two unexpected errors of a part are retried after 10 s, the third splits it. A
      // good reply does not clear this count, unlike busy, slow and bad.
      const long long other = whole_field_or_zero(*job, "other") + 1;
      (*job)["other"] = other;
      _ai_log("Erreur imprévue : " + _short(e));
      if (other >= 3)
        _split(st, *job, "erreur");
      else
        _sleep(10);
      save();
      continue;
    }

    offline_since.reset();
    long long kept = 0;
    Json& cards = st["cards"];
    // Only the first `need` items are looked at, and duplicates use up places. With 5 needed and 8
    // received, two repeats among the first five leave 3 kept.
    for (size_t i = 0; i < items.size() && static_cast<long long>(i) < std::max(0LL, need); ++i) {
      const std::string key = question_key(items[i]);
      if (!seen.insert(key).second) continue;
      cards.push_back(items[i]);
      ++kept;
    }
    (*job)["got"] = whole_field_or_zero(*job, "got") + kept;
    (*job)["busy"] = 0;
    (*job)["slow"] = 0;
    (*job)["bad"] = 0;
    st["last"] = prov;
    // A reply made only of repeats earns the provider no credit and is no progress.
    if (kept > 0) {
      Json& providers = st["providers"];
      providers[prov] = whole_field_or_zero(providers, prov) + 1;
      last_progress = _now();
    }
    if (whole_field_or_zero(*job, "got") >= whole_field_or_zero(*job, "want")) {
      (*job)["done"] = true;
    } else {
      const long long topups = whole_field_or_zero(*job, "topups") + 1;
      (*job)["topups"] = topups;
      // A part still short is asked again for what it lacks, up to TOPUP_ROUNDS more times; then
      // it is closed with the cards it has.
      if (topups > TOPUP_ROUNDS) {
        (*job)["done"] = true;
        (*job)["skip"] = "incomplet";
      }
    }
    save();
    report();
  }

  // No open part is left here, but some may still wait on unreadable replies. The run then pauses,
  // with its cards saved, instead of delivering an incomplete set.
  if (std::any_of(st["jobs"].begin(), st["jobs"].end(), waits_unread))
    pause("error", std::string(UNREADABLE_MESSAGE));
  const Json& cards = st["cards"];
  if (cards.empty()) throw AIError("L'IA n'a proposé aucune fiche utilisable pour ce cours.");
  // Clamped to the number of cards, since the value comes from saved state and serves as an
  // iterator offset below. With 20 cards and 12 delivered, the batch holds the last 8. The count
  // is not advanced here.
  const auto delivered = size_t(
      std::clamp<long long>(whole_field_or_zero(st, "delivered"), 0, static_cast<long long>(cards.size())));
  CardBatch batch(cards.begin() + std::ptrdiff_t(delivered), cards.end());
  // Measured against every card of the plan, including those delivered earlier.
  batch.missing = int(std::max(0LL, whole_field_or_zero(st, "total") - static_cast<long long>(cards.size())));
  for (const auto& [p, n] : st["providers"].items()) batch.providers[p] = int(whole_from_any(n).value_or(0));
  return batch;
}

}  // namespace korvane

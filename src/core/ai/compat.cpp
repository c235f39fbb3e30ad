/*
 * Asks one provider for a completion by trying its models in turn until one gives text that is not
 * blank. _compat_complete takes the models from _models_for, skips those that earlier failures
 * ruled out, sends the prompt through _http_json and reads the reply with _compat_answer. Failures
 * likely to last are remembered under a slot of provider, key id and model, in _gone, _too_big and
 * the cool-downs, so that later calls skip it; _ai_lock guards the first two and the cached
 * listings. A refused key, a lost connection or a pause ends the loop at once.
 */
#include "core/ai/compat.h"

#include <algorithm>

#include "core/ai/errors.h"
#include "core/ai/failures.h"
#include "core/ai/pacing.h"
#include "core/ai/providers.h"
#include "core/ai/settings.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane {

using namespace korvane::text;  // the lenient field readers

namespace {

// The reference points into OPENAI_COMPAT; an unknown name throws, so callers need no check.
const CompatProvider& entry_of(const std::string& provider) {
  for (const auto& e : OPENAI_COMPAT)
    if (e.provider == provider) return e;
  throw Error("fournisseur d'IA inconnu\u00a0: " + provider);
}

double pace_of(const std::string& provider) {
  for (const auto& p : PACE)
    if (p.provider == provider) return p.seconds;
  return 2.0;
}

// The first 600 characters of an error body, invalid bytes replaced.
std::string excerpt(const std::string& body) {
  // Decoding comes before the cut, so the limit counts whole characters and cannot split a
  // two-byte "é".
  const QString text = QString::fromUtf8(body.data(), qsizetype(body.size()));
  return text::to_utf8(text::to_u32(text).substr(0, 600));
}

// A price is free when its text form is "0" or "0.0".
bool free_price(const Json& pricing, const char* which) {
  // A missing price counts as free, so an OpenRouter model without pricing is judged on its id
  // alone.
  if (!pricing.is_object() || !pricing.contains(which)) return true;
  const std::string t = text_form(pricing[which]);
  return t == "0" || t == "0.0";
}

// Counts code points, not UTF-8 bytes: "é" is one. The limits in _too_big use the same unit.
size_t length_of(const std::string& s) {
  return text::to_u32(s).size();
}

}  // namespace

Json _http_json(const std::string& url, const std::string& key, const std::optional<Json>& payload,
                int timeout_ms, const std::string& service) {
  HttpRequest request;
  request.method = payload ? "POST" : "GET";
  request.url = url;
  request.headers = {{"Authorization", "Bearer " + key},
                     {"Content-Type", "application/json"},
                     {"User-Agent", "Korvane/1.0"},
                     {"X-Title", "Sollvanta"}};
  if (payload) request.body = dump_json(*payload, JsonLayout{true, true});
  request.timeout_ms = timeout_ms;
  request.service = service;
  const HttpResult r = http_request(request);
  switch (r.outcome) {
    case HttpOutcome::cancelled:
      throw stopped_pause();
    case HttpOutcome::too_large:
      // Being a kind of GeminiBusy, this failure counts as busy for _busy, and its 60 seconds
      // serve as the wait hint.
      throw AIServiceFailure(r.error, "réponse trop longue", 60.0);
    case HttpOutcome::ok:
      try {
        return parse_json(r.body);
      } catch (const Error& e) {
        throw UnreadableReply(std::string("réponse illisible\u00a0: ") + e.what());
      }
    case HttpOutcome::status: {
      // The body ends up in exception texts and the journal, so pieces of the key are removed
      // before it is used.
      const std::string body = without_secret(excerpt(r.body), key);
      if (r.status == 401 || r.status == 403)
        throw AIAuthError(std::string(KEY_MESSAGE), std::to_string(r.status) + " · clé refusée " + body);
      // The status has to stay in the text: _busy, _too_large and the 404 test below find it
      // there, not in the status field.
      throw StatusFailure(std::to_string(r.status) + " · " + body, r.status);
    }
    default: {
      const std::string what = without_secret(r.error, key);
      const NetworkFailure failure(what, r.outcome);
      if (_offline(failure))
        throw AIOffline(std::string(OFFLINE_MESSAGE), "connexion impossible (" + what + ")");
      // The word TIMEOUT makes _busy accept a refused or cut connection too, so the model gets a
      // cool-down. The outcome travels along so that _failure_text can still tell a real timeout
      // from the rest.
      throw NetworkFailure("TIMEOUT · connexion impossible (" + what + ")", r.outcome);
    }
  }
}

std::vector<std::string> _models_for(const std::string& provider, const std::string& key) {
  const CompatProvider& entry = entry_of(provider);
  if (!entry.models.empty()) return {entry.models.begin(), entry.models.end()};
  {
    // The lock is released before the request, so a slow listing does not block other threads. Two
    // threads may then both ask, and the later result replaces the earlier one. A failed listing
    // throws before anything is stored, so the next call asks again.
    std::lock_guard lock(_ai_lock);
    if (auto it = _compat_models.find(provider); it != _compat_models.end()) return it->second;
  }
  const Json listing = _http_json(ai_base(provider) + "/models", key, std::nullopt, ai_timeouts().listing_ms,
                                  provider_name(provider));
  std::vector<std::string> kept = _listed_models(provider, listing);
  std::lock_guard lock(_ai_lock);
  _compat_models[provider] = kept;
  return kept;
}

std::vector<std::string> _listed_models(const std::string& provider, const Json& listing) {
  const CompatProvider& entry = entry_of(provider);
  if (!listing.is_object()) throw Error("liste des modèles illisible");
  std::vector<std::string> kept;
  if (listing.contains("data") && listing["data"].is_array()) {
    for (const auto& m : listing["data"]) {
      if (!m.is_object()) continue;
      const std::string mid = m.contains("id") ? text_form(m["id"]) : "";
      if (mid.empty()) continue;
      const std::string low = ascii_lower(mid);
      // The id is lower-cased but the words of the table are not, so they must be written in lower
      // case there.
      if (std::any_of(entry.avoid.begin(), entry.avoid.end(),
                      [&](std::string_view w) { return low.find(w) != std::string::npos; }))
        continue;
      if (provider == "openrouter") {
        const Json pricing =
            m.contains("pricing") && m["pricing"].is_object() ? m["pricing"] : Json::object();
        const bool free_id = mid.size() >= 5 && mid.compare(mid.size() - 5, 5, ":free") == 0;
        // The ":free" ending and both prices must agree: an id with the ending but a prompt price
        // of "0.1" is dropped.
        if (!free_id || !free_price(pricing, "prompt") || !free_price(pricing, "completion")) continue;
      }
      kept.push_back(mid);
    }
  }
  // The rank is the position of the first preferred word found in the id; an id with none gets
  // prefer.size() and sorts last.
  auto rank = [&](const std::string& mid) {
    const std::string low = ascii_lower(mid);
    for (size_t i = 0; i < entry.prefer.size(); ++i)
      if (low.find(entry.prefer[i]) != std::string::npos) return i;
    return entry.prefer.size();
  };
  // A stable sort keeps the provider's own order among equal ranks. It must come before the cut to
  // three, or preferred models late in the listing would be lost.
  std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  if (kept.size() > 3) kept.resize(3);
  if (kept.empty()) throw Error("aucun modèle gratuit disponible");
  return kept;
}

// A missing or empty "choices" leaves an empty object, which gives an empty, unfiltered answer;
// only a value of the wrong type throws. Null message or content also counts as empty text.
CompatAnswer _compat_answer(const Json& reply) {
  Json choice = Json::object();
  if (reply.is_object() && reply.contains("choices") && reply["choices"].is_array() &&
      !reply["choices"].empty())
    choice = reply["choices"][0];
  if (!choice.is_object()) throw UnreadableReply("réponse sans choix lisible");
  CompatAnswer answer;
  if (choice.contains("message") && !choice["message"].is_null()) {
    const Json& message = choice["message"];
    if (!message.is_object()) throw UnreadableReply("réponse sans message lisible");
    if (message.contains("content") && !message["content"].is_null()) {
      if (!message["content"].is_string()) throw UnreadableReply("contenu de réponse qui n'est pas un texte");
      answer.text = message["content"].get<std::string>();
    }
  }
  answer.filtered =
      choice.contains("finish_reason") && text_form(choice["finish_reason"]) == "content_filter";
  return answer;
}

std::string _compat_complete(const std::string& provider, const std::string& key, const std::string& prompt,
                             const std::string& kid) {
  const std::string name = provider_name(provider);
  std::vector<std::string> errors;
  std::vector<double> waits, resets;
  bool large = false, safety = false;
  FailureTally tally;
  const auto models = _models_for(provider, key);
  const size_t length = length_of(prompt);
  const double gap = pace_of(provider);
  for (const auto& model : models) {
    // The key id is part of the slot, so a new key does not inherit the cool-downs of the old one.
    const std::string slot = provider + ":" + kid + ":" + model;
    {
      std::lock_guard lock(_ai_lock);
      if (_gone.count(slot)) continue;
    }
    if (auto cool = _cool_get(slot)) {
      // A resting model still counts in the outcome: if all of them rest, the call ends as busy or
      // as a day quota without sending anything.
      if (cool->why == "day") {
        resets.push_back(cool->reset.value_or(_wall()));
      } else {
        waits.push_back(cool->left);
        tally.note_rest(cool->why);
      }
      continue;
    }
    {
      std::lock_guard lock(_ai_lock);
      // The stored value is the shortest length already refused, hence ">=": after a refusal at
      // 5000 characters, 5000 is skipped and 4999 is tried.
      if (auto it = _too_big.find(slot); it != _too_big.end() && length >= size_t(it->second)) {
        large = true;
        continue;
      }
    }
    _pace(slot, gap);
    try {
      Json body = {{"model", model},
                   {"temperature", 0.3},
                   {"messages", Json::array({{{"role", "user"}, {"content", prompt}}})}};
      const Json reply =
          _http_json(ai_base(provider) + "/chat/completions", key, body, ai_timeouts().completion_ms, name);
      const CompatAnswer answer = _compat_answer(reply);
      if (!text::is_blank(text::to_u32(answer.text))) {
        _streak_end(slot);
        return answer.text;
      }
      if (answer.filtered) safety = true;
      // A blank answer sets no cool-down; the next model is simply tried.
      errors.push_back(model + "\u00a0: réponse vide");
    } catch (const AIAuthError&) {
      throw;
    } catch (const AIOffline&) {
      throw;
    } catch (const AIPaused&) {
      throw;
    } catch (const std::exception& e) {
      const std::string brief = _short(e);
      const std::string told = _failure_text(e, name);
      errors.push_back(model + "\u00a0: " + brief);
      _ai_log(name + " " + model + " : " + brief);
      const std::string raw = _raw(e);
      // The order of these tests matters because one text can match several. A 429 saying "limit
      // 6000, used 0, requested 8000" is too large, since no wait would make it fit, and a day
      // quota would otherwise pass for a short overload.
      if (_too_large(e)) {
        std::lock_guard lock(_ai_lock);
        auto it = _too_big.find(slot);
        const long long current = it == _too_big.end() ? 1000000000000LL : it->second;
        // The limit only goes down: the huge default lets the first refusal set it, and a later,
        // longer one leaves it alone.
        _too_big[slot] = int(std::min<long long>(current, static_cast<long long>(length)));
        large = true;
      } else if (_day_quota(e)) {
        const auto hint = _wait_hint(e);
        // Without a usable hint the day quota is retried after an hour. A minute of margin is
        // added: a hint of 600 rests the slot for 660 seconds.
        const double wait = hint && *hint != 0 ? *hint : 3600.0;
        const double reset = _wall() + wait + 60;
        _cool_set(slot, wait + 60, "day", reset);
        resets.push_back(reset);
      } else if (_busy(e)) {
        const auto hint = _wait_hint(e);
        // A hint is capped at 120 seconds plus one: 8 gives 9 and 300 gives 121. Without a hint
        // the pause is at least 30.
        const double pause =
            hint && *hint != 0 ? std::min(*hint, 120.0) + 1 : std::max(30.0, _busy_pause(slot));
        // Only a 429 is about the request rate; a 503 rests the slot but leaves its pace alone.
        if (raw.find("429") != std::string::npos) _slow_down(slot, gap);
        _cool_set(slot, pause, FailureTally::rest_reason(told));
        waits.push_back(pause);
        tally.note(told);
      } else {
        tally.note(told);
        if (raw.find("404") != std::string::npos || raw.find("400") != std::string::npos) {
          std::lock_guard lock(_ai_lock);
          // No cool-down here: the slot is skipped for as long as _gone holds it.
          _gone.insert(slot);
        }
      }
    }
  }
  std::string detail;
  for (const auto& e : errors) detail += (detail.empty() ? "" : " | ") + e;
  // A wait comes first because the same request may succeed after it; with waits of 31 and 121 the
  // caller is told 31. tally.raise does not return, so the tests below run only when no model is
  // waiting.
  if (!waits.empty())
    tally.raise(name + " est surchargé en ce moment.", detail, *std::min_element(waits.begin(), waits.end()));
  if (large) throw AITooLarge(std::string(LARGE_MESSAGE), detail);
  if (!resets.empty())
    throw DayQuota("Quota gratuit de " + name + " atteint pour aujourd'hui.", detail,
                   *std::min_element(resets.begin(), resets.end()));
  if (safety) throw AISafety(std::string(SAFETY_MESSAGE), detail);
  if (!tally.failure.empty()) throw AIServiceFailure(tally.failure, detail, 60.0);
  // Reached when the models gave blank text or were already in _gone; in the latter case alone,
  // detail is empty.
  throw Error(detail.empty() ? "réponse vide" : detail);
}

}  // namespace korvane

/*
 * Puts a prompt to each provider that has a key, in the order of AI_ORDER, and returns the first
 * answer cut down to its JSON. ai_complete delegates to _gemini_generate or _compat_complete and
 * reads the outcome from the exception type. A refused key bars the provider through the dead set,
 * a lost connection or a pause ends the call, and other failures are collected while the next
 * provider is tried. If none answers, what was collected decides the single exception thrown.
 */
#include "core/ai/complete.h"

#include <algorithm>

#include "core/ai/compat.h"
#include "core/ai/errors.h"
#include "core/ai/failures.h"
#include "core/ai/gemini.h"
#include "core/ai/pacing.h"
#include "core/ai/settings.h"

namespace korvane {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

}  // namespace

std::string _extract_json_block(const std::string& answer) {
  std::string t = trimmed(answer);
  if (t.rfind("```", 0) == 0) {
    size_t at = 3;
    // Another language tag is left in place here; the bracket search below drops it.
    if (t.compare(3, 4, "json") == 0) at = 7;
    while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at]))) ++at;
    t = t.substr(at);
  }
  if (t.size() >= 3 && t.compare(t.size() - 3, 3, "```") == 0) {
    t.resize(t.size() - 3);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  }
  // Text that already opens with a bracket is returned as it is, even when its end was cut off, so
  // that the parser can still salvage it.
  if (t.empty() || t[0] == '[' || t[0] == '{') return t;
  // npos is the largest size_t, so the minimum is the bracket that exists when only one kind does.
  const size_t start = std::min(t.find('['), t.find('{'));
  if (start == std::string::npos) return t;
  const size_t a = t.rfind(']'), b = t.rfind('}');
  size_t end = std::string::npos;
  if (a != std::string::npos) end = a;
  // Takes the later closer, keeping npos out of the max. In "Voici [{"a":1}] fin" the start is 6,
  // "}" is at 13 and "]" at 14, so nine characters are kept.
  if (b != std::string::npos) end = end == std::string::npos ? b : std::max(end, b);
  if (end != std::string::npos && end > start) return t.substr(start, end - start + 1);
  return t;
}

std::pair<std::string, std::string> ai_complete(const AIKeys& keys, const std::string& prompt,
                                                std::vector<std::string>* used, DeadSet* dead,
                                                bool prefer_gemini) {
  // Stands in when the caller passes no set, so refusals are then forgotten after this call.
  DeadSet own;
  if (!dead) dead = &own;
  std::vector<std::pair<std::string, std::string>> errors;
  std::vector<double> waits, resets;
  bool large = false, safety = false;
  FailureTally tally;

  std::vector<std::string> have;
  for (auto id : AI_ORDER)
    if (auto it = keys.find(std::string(id)); it != keys.end() && !it->second.empty()) have.emplace_back(id);
  if (have.empty()) throw Error(std::string(NO_KEY_MESSAGE));

  for (const auto& provider : have) {
    if (dead->contains(provider)) {
      errors.emplace_back(provider, "clé refusée");
      continue;
    }
    const std::string& key = keys.at(provider);
    const std::string kid = _key_id(key);
    try {
      std::string answer = provider == "gemini" ? _gemini_generate(_gemini_client(key), prompt, kid)
                                                : _compat_complete(provider, key, prompt, kid);
      if (used) used->push_back(provider);
      return {_extract_json_block(answer), provider};
    } catch (const AIAuthError& e) {
      // A caller that passes the same set again spares this provider a useless request.
      dead->insert(provider);
      errors.emplace_back(provider, e.detail.empty() ? e.message() : e.detail);
      _ai_log(provider_name(provider) + " : clé refusée");
    } catch (const AIOffline&) {
      throw;
    } catch (const AIPaused&) {
      throw;
    } catch (const DayQuota& e) {
      errors.emplace_back(provider, "quota gratuit du jour atteint");
      resets.push_back(e.reset_at ? *e.reset_at : _wall() + 3600);
    } catch (const GeminiBusy& e) {
      errors.emplace_back(provider, _short(e));
      const double wait = e.retry_after ? *e.retry_after : 30.0;
      waits.push_back(wait);
      // An empty note means overload in FailureTally, so only a service failure contributes its
      // own message.
      tally.note(dynamic_cast<const AIServiceFailure*>(&e) ? e.message() : std::string());
      // With prefer_gemini, a short wait is handed to the caller instead of moving on to another
      // provider.
      if (provider == "gemini" && prefer_gemini && wait <= GEMINI_PREFER_WAIT) throw;
    } catch (const AITooLarge& e) {
      errors.emplace_back(provider, _short(e));
      large = true;
    } catch (const AISafety& e) {
      errors.emplace_back(provider, _short(e));
      safety = true;
    } catch (const std::exception& e) {
      const std::string brief = without_secret(_short(e), key);
      errors.emplace_back(provider, brief);
      _ai_log(provider_name(provider) + " : " + brief);
      // An offline failure may arrive as another type, recognised only by its outcome or text;
      // other providers would fail the same way.
      if (_offline(e)) throw AIOffline(std::string(OFFLINE_MESSAGE), brief);
      waits.push_back(60.0);
      tally.note(_failure_text(e, provider_name(provider)));
    }
  }
  std::string detail;
  for (const auto& [provider, text] : errors)
    detail += (detail.empty() ? "• " : "\n• ") + provider_name(provider) + "\u00a0: " + text;
  // A possible retry outranks the rest, and the shortest wait is reported. tally.raise throws, so
  // the later tests assume no waits.
  if (!waits.empty())
    tally.raise(std::string(BUSY_MESSAGE), detail, *std::min_element(waits.begin(), waits.end()));
  if (large) throw AITooLarge(std::string(LARGE_MESSAGE), detail);
  if (safety) throw AISafety(std::string(SAFETY_MESSAGE), detail);
  if (!resets.empty())
    throw DayQuota(std::string(BUSY_DAY), detail, *std::min_element(resets.begin(), resets.end()));
  // The other handlers that carry on each fill a list or set a flag, so only refused keys, now or
  // earlier, lead here.
  throw AIAuthError(std::string(KEY_MESSAGE), detail);
}

}  // namespace korvane

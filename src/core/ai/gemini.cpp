/*
 * Sends prompts and model listings to Gemini over REST and turns whatever comes back into parsed
 * JSON, reply text or a typed failure. A generation goes through the fixed models, then possibly
 * one found in the listing, skipping slots at rest and pacing the key and the model before each
 * request. A failure either lowers the request settings, ends the run, or is noted while the next
 * model is tried; what was noted decides the final exception. The dropped models, the settings
 * level that worked and the extra model are shared between calls and are touched under _ai_lock.
 */
#include "core/ai/gemini.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <array>

#include "core/ai/errors.h"
#include "core/ai/failures.h"
#include "core/ai/pacing.h"
#include "core/ai/providers.h"
#include "core/ai/settings.h"
#include "core/storage/json_format.h"

namespace korvane {

namespace {

constexpr double GEMINI_PACE = 6.5;
// Looked for inside the upper-cased finish reason, not compared whole, so "PROHIBITED" also
// catches "PROHIBITED_CONTENT".
constexpr std::array<std::string_view, 5> BLOCKING = {"SAFETY", "RECITATION", "PROHIBITED", "BLOCKLIST",
                                                      "SPII"};

// Follows Python's choice of quotes: single ones, unless the text holds a single quote and no
// double quote. So l'IA is written "l'IA", while a text with both kinds keeps single quotes
// outside and escapes the ones inside.
std::string quoted(const std::string& s) {
  const char q = s.find('\'') != std::string::npos && s.find('"') == std::string::npos ? '"' : '\'';
  std::string out(1, q);
  for (char c : s) {
    if (c == q || c == '\\') out += '\\';
    // A line break becomes a backslash and an n, which keeps a quoted text on one line.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  out += q;
  return out;
}

// Takes _ai_lock itself, so callers here use it with the lock released.
bool in_gone(const std::string& model) {
  std::lock_guard lock(_ai_lock);
  return _gone.count(model) > 0;
}

}  // namespace

std::string py_repr(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "None";
    case Json::value_t::boolean:
      return v.get<bool>() ? "True" : "False";
    case Json::value_t::string:
      return quoted(v.get_ref<const std::string&>());
    case Json::value_t::array: {
      std::string out = "[";
      // A length above 1 means something already follows the opening bracket, so the comma goes
      // between items only: [1, true] gives "[1, True]".
      for (const auto& item : v) out += (out.size() > 1 ? ", " : "") + py_repr(item);
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      for (const auto& [k, item] : v.items())
        out += (out.size() > 1 ? ", " : "") + quoted(k) + ": " + py_repr(item);
      return out + "}";
    }
    default:
      return dump_json(v);
  }
}

// Returns only for an answered request whose body parses as JSON; every other outcome leaves as an
// exception. The cancelled and too-long outcomes are taken out first, since whatever reaches the
// end is reported as a network failure.
Json GeminiClient::call(const std::string& method, const std::string& path, const std::string& body) const {
  HttpRequest request;
  request.method = method;
  request.url = ai_base("gemini") + path;
  request.headers = {
      {"x-goog-api-key", key_}, {"Content-Type", "application/json"}, {"User-Agent", "Korvane/1.0"}};
  request.body = body;
  request.timeout_ms = timeout_ms_;
  request.service = "Gemini";
  const HttpResult r = http_request(request);
  if (r.outcome == HttpOutcome::cancelled) throw stopped_pause();
  if (r.outcome == HttpOutcome::too_large) throw AIServiceFailure(r.error, "réponse trop longue", 60.0);
  if (r.outcome == HttpOutcome::ok) {
    try {
      return parse_json(r.body);
    } catch (const Error& e) {
      throw UnreadableReply(std::string("réponse illisible\u00a0: ") + e.what());
    }
  }
  if (r.outcome == HttpOutcome::status) {
    std::string text = std::to_string(r.status);
    try {
      const Json error = parse_json(r.body);
      // Google wraps its errors as {"error": {...}}; a body without that wrapper is read directly.
      // The status name goes right after the code, as in "429 RESOURCE_EXHAUSTED. {'error': ...}".
      const Json& inner = error.is_object() && error.contains("error") ? error["error"] : error;
      if (inner.is_object() && inner.contains("status") && inner["status"].is_string())
        text += " " + inner["status"].get<std::string>();
      // The whole body is written, not just the message, because the failure readers search this
      // text for their clues.
      text += ". " + py_repr(error);
    } catch (const Error&) {
      // A body that is not JSON, such as a proxy's HTML page, is quoted up to 600 bytes.
      text += ". " + r.body.substr(0, 600);
    }
    throw StatusFailure(without_secret(text, key_), r.status);
  }
  std::string what = r.outcome == HttpOutcome::timeout
                         ? "Gemini\u00a0: the request timed out (" + r.error + ")"
                         : "connexion impossible (" + r.error + ")";
  throw NetworkFailure(without_secret(what, key_), r.outcome);
}

Json GeminiClient::list_models() const {
  Json all = Json::array();
  std::string token;
  // Stops at the first page without a next token. The bound of 50 pages keeps a listing whose
  // token never ends from looping forever.
  for (int page = 0; page < 50; ++page) {
    std::string path = "/models?pageSize=1000";
    // The token is percent-encoded because a character such as & or + would change the meaning of
    // the query.
    if (!token.empty())
      path += "&pageToken=" + QUrl::toPercentEncoding(QString::fromStdString(token)).toStdString();
    const Json reply = call("GET", path, {});
    if (reply.is_object() && reply.contains("models") && reply["models"].is_array())
      for (const auto& m : reply["models"]) all.push_back(m);
    token = reply.is_object() && reply.contains("nextPageToken") && reply["nextPageToken"].is_string()
                ? reply["nextPageToken"].get<std::string>()
                : std::string();
    if (token.empty()) break;
  }
  return all;
}

Json GeminiClient::generate(const std::string& model, const std::string& prompt, const Json& settings) const {
  Json body = {{"contents", Json::array({{{"role", "user"}, {"parts", Json::array({{{"text", prompt}}})}}})}};
  // Settings land at the top level of the body beside "contents", so a setting of that name would
  // replace the prompt.
  for (const auto& [k, v] : settings.items()) body[k] = v;
  return call("POST", "/models/" + model + ":generateContent", dump_json(body));
}

GeminiClient _gemini_client(const std::string& key) {
  // The limit is always applied: a stuck connection must not hold a whole generation.
  return GeminiClient(key, ai_timeouts().gemini_ms);
}

// Keeps the flash model with the highest first number in its id, leaving out the image, tts and
// live variants. "models/gemini-2.5-flash" is cut to "gemini-2.5-flash" and counts as 2.5, which a
// "gemini-3-flash" at 3.0 would beat.
std::optional<std::string> _latest_flash(const GeminiClient& client) {
  try {
    const Json models = client.list_models();
    std::optional<std::string> best;
    double best_version = -1;
    thread_local const QRegularExpression number(R"(\d+(?:\.\d+)?)");
    for (const auto& m : models) {
      std::string id =
          m.is_object() && m.contains("name") && m["name"].is_string() ? m["name"].get<std::string>() : "";
      if (auto slash = id.rfind('/'); slash != std::string::npos) id = id.substr(slash + 1);
      Json methods = m.is_object() && m.contains("supportedGenerationMethods")
                         ? m["supportedGenerationMethods"]
                         : Json();
      // An entry that does not list its methods is taken as able to generate; only an explicit
      // list without generateContent rules a model out.
      if (!methods.is_array() || methods.empty()) methods = Json::array({"generateContent"});
      const bool generates =
          std::find(methods.begin(), methods.end(), Json("generateContent")) != methods.end();
      if (id.find("flash") == std::string::npos || !generates || id.find("image") != std::string::npos ||
          id.find("tts") != std::string::npos || id.find("live") != std::string::npos)
        continue;
      const auto match = number.match(QString::fromStdString(id));
      const double version = match.hasMatch() ? match.captured(0).toDouble() : 0.0;
      // Strictly greater, so the first listed wins a tie. The start at -1 lets an id without a
      // number, counted as 0, be chosen when nothing better exists.
      if (version > best_version) {
        best_version = version;
        best = id;
      }
    }
    return best;
  } catch (...) {  // NOLINT: any failure of the listing means no extra model
    return std::nullopt;
  }
}

Json _gemini_config(int level) {
  Json generation = {{"temperature", 0.3}};
  Json config = Json::object();
  if (level <= 1) generation["responseMimeType"] = "application/json";
  if (level == 0) generation["thinkingConfig"] = {{"thinkingBudget", 0}};
  // This copies the object, so each generation entry must be set before this line to reach the
  // request.
  config["generationConfig"] = generation;
  if (level <= 1) {
    Json safety = Json::array();
    for (auto cat : SAFETY_CATS)
      safety.push_back({{"category", std::string(cat)}, {"threshold", "BLOCK_NONE"}});
    config["safetySettings"] = safety;
  }
  return config;
}

// Joins the text parts of the first candidate. The block reasons are read only when that text is
// empty or all white space, so a reply with usable text is returned whatever its finish reason.
std::string _gemini_text(const Json& response) {
  std::string text;
  const Json* candidate = nullptr;
  if (response.is_object() && response.contains("candidates") && response["candidates"].is_array() &&
      !response["candidates"].empty())
    candidate = &response["candidates"][0];
  try {
    if (candidate && candidate->contains("content"))
      for (const auto& part : (*candidate)["content"].at("parts"))
        if (part.contains("text") && part["text"].is_string()) text += part["text"].get<std::string>();
  } catch (const std::exception&) {
    // A candidate without well-formed parts counts as empty, and text already gathered from it is
    // dropped, so that the block check below still runs.
    text.clear();
  }
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); })) return text;
  std::string block;
  if (response.is_object() && response.contains("promptFeedback") && response["promptFeedback"].is_object()) {
    const Json& fb = response["promptFeedback"];
    if (fb.contains("blockReason") && fb["blockReason"].is_string())
      block = fb["blockReason"].get<std::string>();
  }
  std::string reason;
  if (candidate && candidate->is_object() && candidate->contains("finishReason") &&
      (*candidate)["finishReason"].is_string())
    reason = (*candidate)["finishReason"].get<std::string>();
  std::string up = reason;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  const bool blocked = std::any_of(BLOCKING.begin(), BLOCKING.end(),
                                   [&](std::string_view b) { return up.find(b) != std::string::npos; });
  // Either sign is enough: a block reason on the prompt, or a blocking finish reason on the
  // candidate. The prompt's reason is the one reported when both exist.
  if (!block.empty() || blocked)
    throw AISafety(std::string(SAFETY_MESSAGE), "Gemini\u00a0: " + (block.empty() ? reason : block));
  // An empty reply without a block reason is returned as an empty text, not thrown.
  return {};
}

// Tries the models one after the other and returns the first reply. Failures that concern one
// model are gathered in waits, resets, large, other and the tally; only when no model has answered
// do these choose the exception.
std::string _gemini_generate(const GeminiClient& client, const std::string& prompt, const std::string& kid) {
  std::vector<std::pair<std::string, std::string>> errors;
  // waits holds durations from now, resets holds moments on the _wall clock; the two are never
  // compared with each other.
  std::vector<double> waits, resets;
  bool large = false, other = false;
  FailureTally tally;

  std::vector<std::string> models;
  for (auto m : GEMINI_MODELS)
    if (!in_gone(std::string(m))) models.emplace_back(m);
  bool look_up = false;
  {
    std::lock_guard lock(_ai_lock);
    // The listing is asked for only when a fixed model has been dropped and no search result is
    // stored yet. An empty text is stored when nothing is found, so a fruitless search is not
    // repeated at each call.
    look_up = models.size() < GEMINI_MODELS.size() && !_gemini_extra;
  }
  if (look_up) {
    // No lock across the listing: two calls may both look, the last one stored wins.
    const auto found = _latest_flash(client);
    std::lock_guard lock(_ai_lock);
    _gemini_extra = found.value_or("");
  }
  std::string extra;
  {
    std::lock_guard lock(_ai_lock);
    extra = _gemini_extra.value_or("");
  }
  // The extra model goes last, after the fixed ones, and is left out when it is already in the
  // list or was itself dropped.
  if (!extra.empty() && std::find(models.begin(), models.end(), extra) == models.end() && !in_gone(extra))
    models.push_back(extra);

  const std::string key_slot = "gemini:" + kid;
  for (const auto& model : models) {
    const std::string slot = "gemini:" + kid + ":" + model;
    // A resting slot is not asked, but its rest still counts in the final verdict: a spent day
    // goes to resets, any other reason to waits.
    if (auto cool = _cool_get(slot)) {
      if (cool->why == "day") {
        resets.push_back(cool->reset.value_or(_wall()));
      } else {
        waits.push_back(cool->left);
        tally.note_rest(cool->why);
      }
      continue;
    }
    int level = 0;
    {
      std::lock_guard lock(_ai_lock);
      // Starts from the level that last worked for this model, which spares the refused attempts
      // before it.
      if (auto it = _cfg_level.find(model); it != _cfg_level.end()) level = it->second;
    }
    // Only a lowered settings level comes round again; every other path returns, throws or breaks
    // to the next model.
    for (;;) {
      // The key is paced as well as the model: moving on to the next model after a failure waits
      // its turn like a retry, instead of sending the prompt to every model in the same second.
      _pace(key_slot, GEMINI_PACE);
      _pace(slot, GEMINI_PACE);
      try {
        const std::string text = _gemini_text(client.generate(model, prompt, _gemini_config(level)));
        {
          std::lock_guard lock(_ai_lock);
          _cfg_level[model] = level;
        }
        _streak_end(slot);
        return text;
      } catch (const AISafety&) {
        // A blocked prompt or a pause ends the whole call; no other model is tried.
        throw;
      } catch (const AIPaused&) {
        throw;
      } catch (const std::exception& e) {
        std::string low = _raw(e);
        std::transform(low.begin(), low.end(), low.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // A refused argument, or an error text that mentions thinking, is first blamed on the
        // settings: level 0 goes to 1, then 2. This comes before the failure is recorded, so these
        // attempts do not show in the detail. At level 2 a refused argument falls through and
        // drops the model.
        if (level < 2 && (low.find("thinking") != std::string::npos || _bad_argument(e))) {
          ++level;
          continue;
        }
        const std::string brief = _short(e);
        const std::string told = _failure_text(e, "Gemini");
        errors.emplace_back(model, brief);
        _ai_log("Gemini " + model + " : " + brief);
        // No connection and a refused key would fail the same way for each remaining model, so
        // both end the call here.
        if (_offline(e)) throw AIOffline(std::string(OFFLINE_MESSAGE), brief);
        if (_bad_key(e)) throw AIAuthError(std::string(KEY_MESSAGE), "Gemini\u00a0: " + brief);
        if (_model_gone(e) || _no_quota(e) || _bad_argument(e)) {
          std::lock_guard lock(_ai_lock);
          _gone.insert(model);
        } else if (_day_quota(e)) {
          const double reset = _pacific_reset();
          // The slot rests until the quota's reset; the moment itself is kept too, so that later
          // calls can report it without asking.
          _cool_set(slot, reset - _wall(), "day", reset);
          resets.push_back(reset);
        } else if (_too_large(e)) {
          // No rest for the slot: the prompt is at fault, not the model, and the next model may
          // accept it.
          large = true;
        } else if (!_busy(e)) {
          other = true;
          tally.note(told);
        } else {
          tally.note(told);
          const auto hint = _wait_hint(e);
          const std::string raw = _raw(e);
          double pause = 0;
          // A quota answer slows both the key's slot and the model's. The pause is the advised
          // wait, capped at 120, plus 1: 30 gives 31, 500 gives 121, and no advice or zero gives
          // 60.
          if (raw.find("429") != std::string::npos || raw.find("RESOURCE_EXHAUSTED") != std::string::npos) {
            _slow_down(slot, GEMINI_PACE);
            _slow_down(key_slot, GEMINI_PACE);
            pause = hint && *hint != 0 ? std::min(*hint, 120.0) + 1 : 60.0;
          } else {
            // For any other overload, the longer of the advised wait and the slot's own busy
            // pause.
            pause = std::max(hint.value_or(0.0), _busy_pause(slot));
          }
          _cool_set(slot, pause, FailureTally::rest_reason(told));
          waits.push_back(pause);
        }
        break;
      }
    }
  }
  std::string detail;
  for (const auto& [model, text] : errors)
    detail += (detail.empty() ? "• " : "\n• ") + model + "\u00a0: " + text;
  // The order of these checks is the priority. A model that will be free again after a pause comes
  // first, with the shortest pause: 31 and 60 give 31.
  if (!waits.empty())
    tally.raise(std::string(BUSY_MESSAGE), detail, *std::min_element(waits.begin(), waits.end()));
  if (large) throw AITooLarge(std::string(LARGE_MESSAGE), detail);
  // The earliest reset is given, as one model with quota is enough to go on.
  if (!resets.empty())
    throw DayQuota(std::string(BUSY_DAY), detail, *std::min_element(resets.begin(), resets.end()));
  if (other) throw AIServiceFailure(tally.failure, detail, 60.0);
  // Reached when no model is left to try, or when each one tried was dropped during this call.
  throw AIAuthError(
      "Aucun modèle Gemini n'est accessible avec cette clé pour le moment.\nVérifiez la clé (bouton « "
      "Obtenir une clé "
      "gratuite »).",
      detail);
}

}  // namespace korvane

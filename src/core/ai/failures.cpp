/*
 * Sorts a caught exception into a kind of failure, by its type where that is telling and otherwise
 * by markers in its text. The text tests search what _raw returns, because a status or a quota's
 * wording may sit in the message or in the detail. The kinds overlap, so the order of the tests
 * counts, both inside these functions and in their callers. _short and _failure_text word the
 * failure for the journal and for the student, FailureTally settles what to report after several,
 * and without_secret removes a key from a text.
 */
#include "core/ai/failures.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/ai/errors.h"
#include "core/ai/settings.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"

namespace korvane {

namespace {

std::string upper(std::string s) {
  // The unsigned char parameter is needed: toupper is undefined for the negative values that bytes
  // of "é" can take as plain char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

template <size_t N>
bool contains_any(const std::string& text, const std::array<std::string_view, N>& markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [&](std::string_view m) { return text.find(m) != std::string::npos; });
}

// Derived classes match too: is<GeminiBusy> is true for an AIServiceFailure.
template <class T>
bool is(const std::exception& err) {
  return dynamic_cast<const T*>(&err) != nullptr;
}

// Patterns are compiled once per thread: the readers run on several threads at once.
QRegularExpressionMatch find(const char* pattern, const std::string& text, bool ignore_case = false) {
  // The key is the pointer, not the text, so patterns must be string literals that outlive the
  // cache. The options are fixed at a pattern's first use, so one literal must not be searched
  // both with and without case.
  thread_local std::map<const char*, QRegularExpression> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignore_case) options |= QRegularExpression::CaseInsensitiveOption;
    it = cache.emplace(pattern, QRegularExpression(QString::fromLatin1(pattern), options)).first;
  }
  return it->second.match(text::qstr(text));
}

}  // namespace

std::string _raw(const std::exception& err) {
  std::string text = err.what();
  // The space keeps the last word of the message from running into the detail and hiding or
  // forming a marker.
  text += ' ';
  if (const auto* ai = dynamic_cast<const AIError*>(&err)) text += ai->detail;
  return text;
}

bool _model_gone(const std::exception& err) {
  return contains_any(_raw(err), std::array<std::string_view, 3>{"404", "NOT_FOUND", "no longer available"});
}

bool _no_quota(const std::exception& err) {
  return contains_any(text::ascii_lower(_raw(err)), std::array<std::string_view, 2>{"limit: 0", "limit:0"});
}

bool _day_quota(const std::exception& err) {
  if (is<DayQuota>(err)) return true;
  std::string t = text::ascii_lower(_raw(err));
  // Without spaces, "per day" and "PerDay" both become "perday", so one marker covers both
  // spellings.
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  return contains_any(t, std::array<std::string_view, 6>{"perday", "requestsperday", "tokensperday",
                                                         "dailylimit", "(tpd)", "(rpd)"});
}

bool _timeout(const std::exception& err) {
  return contains_any(text::ascii_lower(_raw(err)),
                      std::array<std::string_view, 4>{"504", "deadline", "timed out", "timeout"});
}

bool _too_large(const std::exception& err) {
  if (is<AITooLarge>(err)) return true;
  const std::string t = text::ascii_lower(_raw(err));
  if (contains_any(t, std::array<std::string_view, 6>{"413", "too large", "context_length", "context length",
                                                      "maximum context", "exceeds the maximum"}))
    return true;
  // Compares the request with the limit itself, not with what remains: "limit 6000, used 5500,
  // requested 8000" can never fit and is too large, while "requested 700" is not and only has to
  // wait.
  const auto m = find(R"(limit (\d+), used \d+, requested (\d+))", t);
  return m.hasMatch() && m.captured(2).toLongLong() > m.captured(1).toLongLong();
}

bool _offline(const std::exception& err) {
  if (is<AIOffline>(err)) return true;
  if (const auto* net = dynamic_cast<const NetworkFailure*>(&err))
    if (net->outcome == HttpOutcome::host_lookup || net->outcome == HttpOutcome::unreachable) return true;
  return contains_any(text::ascii_lower(_raw(err)),
                      std::array<std::string_view, 11>{"getaddrinfo", "errno 11001", "errno 11002",
                                                       "name or service not known", "nodename nor servname",
                                                       "temporary failure in name resolution",
                                                       "failed to resolve", "network is unreachable",
                                                       "no route to host", "errno 10051", "errno 10065"});
}

bool _bad_key(const std::exception& err) {
  if (is<AIAuthError>(err)) return true;
  const std::string t = _raw(err);
  if (contains_any(text::ascii_lower(t),
                   std::array<std::string_view, 5>{"api_key_invalid", "api key not valid", "api key expired",
                                                   "permission_denied", "unauthenticated"}))
    return true;
  // The word boundaries keep a longer number such as 14013 from passing for a 401.
  return find(R"(\b(401|403)\b)", t).hasMatch();
}

bool _bad_argument(const std::exception& err) {
  const std::string t = _raw(err);
  // A bad key can also come back as a 400 with INVALID_ARGUMENT, so _bad_key is checked to keep
  // the two apart.
  return contains_any(t, std::array<std::string_view, 2>{"400", "INVALID_ARGUMENT"}) &&
         text::ascii_lower(t).find("invalid argument") != std::string::npos && !_bad_key(err);
}

bool _busy(const std::exception& err) {
  if (is<GeminiBusy>(err)) return true;
  if (is<DayQuota>(err) || is<AIOffline>(err) || is<AIAuthError>(err) || is<AITooLarge>(err) ||
      is<AISafety>(err))
    return false;
  // A day quota often arrives as a 429, which the pattern below would take for an overload that
  // passes in seconds.
  if (_day_quota(err)) return false;
  const std::string t = upper(_raw(err));
  if (find(R"(\b(429|500|502|503|504)\b)", t).hasMatch()) return true;
  return contains_any(t, std::array<std::string_view, 6>{"UNAVAILABLE", "OVERLOADED", "RESOURCE_EXHAUSTED",
                                                         "DEADLINE_EXCEEDED", "TIMED OUT", "TIMEOUT"});
}

std::optional<double> _wait_hint(const std::exception& err) {
  // A stored delay wins over the text; a zero counts as no delay and lets the text be read.
  if (const auto* ai = dynamic_cast<const AIError*>(&err))
    if (ai->retry_after && *ai->retry_after != 0) return *ai->retry_after;
  const std::string t = _raw(err);
  if (auto m = find(R"(retryDelay['"]?\s*[:=]\s*['"]?(\d+(?:\.\d+)?)s)", t); m.hasMatch())
    return m.captured(1).toDouble();
  // Milliseconds are read first, since the general pattern below finds no part in them: "try again
  // in 250ms" gives 0.25.
  if (auto m = find(R"((?:retry|try again) in\s+(\d+(?:\.\d+)?)ms)", t, true); m.hasMatch())
    return m.captured(1).toDouble() / 1000.0;
  // "try again in 1h2m3.5s" gives 3600 + 120 + 3.5 = 3723.5 seconds. The (?!s) keeps the "m" of
  // "ms" from being read as minutes.
  auto m =
      find(R"((?:retry|try again) in\s+(?:(\d+)h)?\s*(?:(\d+)m(?!s))?\s*(?:(\d+(?:\.\d+)?)s)?)", t, true);
  // Each part is optional, so the words "retry in " alone match; without a captured number there
  // is no hint.
  if (!m.hasMatch() || (!m.hasCaptured(1) && !m.hasCaptured(2) && !m.hasCaptured(3))) return std::nullopt;
  auto part = [&](int i) { return m.hasCaptured(i) ? m.captured(i).toDouble() : 0.0; };
  return part(1) * 3600 + part(2) * 60 + part(3);
}

std::optional<double> _retry_after(const std::exception& err) {
  const auto hint = _wait_hint(err);
  if (!hint || *hint == 0) return std::nullopt;
  // Long hints are capped: 300 gives 90, while 37 stays 37.
  return std::min(90.0, *hint);
}

std::string _short(const std::exception& err) {
  // Folding line breaks and runs of spaces keeps the result on one journal line.
  QString folded = text::qstr(_raw(err)).simplified();
  const std::string flat = folded.toStdString();
  const auto message = find(R"('message':\s*'([^']{0,180}))", flat);
  const auto code = find(R"(\b(400|401|403|404|413|429|500|503|504)\b)", flat);
  std::string line;
  if (code.hasMatch()) line = code.captured(1).toStdString() + " · ";
  // Only a message in single quotes is picked out; a body in standard JSON uses double quotes and
  // falls back to its first 180 characters.
  line += message.hasMatch() ? message.captured(1).toStdString()
                             : text::to_utf8(text::to_u32(folded).substr(0, 180));
  return line;
}

// An empty result means plain overload, and FailureTally::note relies on that. The order matters:
// a NetworkFailure whose text holds TIMEOUT also satisfies _busy, so it must be worded before that
// test or its cause would be lost.
std::string _failure_text(const std::exception& err, const std::string& name) {
  if (const auto* told = dynamic_cast<const AIServiceFailure*>(&err)) return told->message();
  if (_offline(err)) return std::string(OFFLINE_MESSAGE);
  if (_bad_key(err)) return name + " refuse la clé (clé invalide, expirée ou désactivée).";
  if (is<UnreadableReply>(err)) return "La réponse de " + name + " est illisible.";
  if (const auto* net = dynamic_cast<const NetworkFailure*>(&err))
    return net->outcome == HttpOutcome::timeout ? name + " n'a pas répondu à temps."
                                                : name + " est injoignable (connexion refusée ou coupée).";
  if (const auto* status = dynamic_cast<const StatusFailure*>(&err)) {
    // Narrower than _busy: a 500 is retried like an overload, yet the student is told "erreur
    // 500".
    const bool overload =
        status->status == 429 || status->status == 503 ||
        contains_any(upper(_raw(err)),
                     std::array<std::string_view, 3>{"RESOURCE_EXHAUSTED", "UNAVAILABLE", "OVERLOADED"});
    if (overload) return {};
    return "Le service " + name + " a échoué (erreur " + std::to_string(status->status) + ").";
  }
  if (_busy(err)) return {};
  return "Le service " + name + " a échoué.";
}

// Only the first explained failure is kept; later ones do not replace it.
void FailureTally::note(const std::string& told) {
  if (told.empty())
    overloaded = true;
  else if (failure.empty())
    failure = told;
}

void FailureTally::raise(const std::string& busy_message, const std::string& detail, double wait) const {
  // A single overload outweighs any explained failure, and an empty tally also counts as busy.
  // Either way this throws.
  if (!overloaded && !failure.empty()) throw AIServiceFailure(failure, detail, wait);
  throw GeminiBusy(busy_message, detail, wait);
}

std::string without_secret(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  // Every run of the text that is a piece of the key at least this long goes: a reply that echoes
  // most of a key gives it away as surely as the whole key.
  const size_t shortest = std::min(SECRET_PIECE, secret.size());
  // run[j]: how long the text's bytes up to the current one match the key's up to its j-th.
  std::vector<size_t> run(secret.size() + 1, 0), before(secret.size() + 1, 0);
  // Bytes are marked first and dropped at the end, so overlapping pieces are all found in the
  // unchanged text.
  std::vector<bool> masked(text.size(), false);
  for (size_t i = 0; i < text.size(); ++i) {
    // The row of the previous byte moves to "before" and the old one is overwritten. Index 0 stays
    // 0 in both, which starts each new match.
    std::swap(run, before);
    size_t longest = 0;
    for (size_t j = 1; j <= secret.size(); ++j) {
      // With key "abcd" and text "xbcd", the last byte gives run[4] = before[3] + 1 = 3, so the
      // match covers positions 1 to 3; they are masked if 3 reaches the shortest length.
      run[j] = text[i] == secret[j - 1] ? before[j - 1] + 1 : 0;
      longest = std::max(longest, run[j]);
    }
    if (longest >= shortest)
      for (size_t k = i + 1 - longest; k <= i; ++k) masked[k] = true;
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!masked[i]) out += text[i];
  return out;
}

}  // namespace korvane

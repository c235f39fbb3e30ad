/*
 * Pins how a failure is classified, how long it asks to wait, and how it is shortened and stripped
 * of secrets for display. The readers take any std::exception and look at its kind first, then at
 * the text that _raw() builds from message and detail. The tests follow that order of concern:
 * plain errors that only text can classify, then typed ones, then wait hints, short lines, secret
 * removal and the log hook.
 */
#include "core/ai/failures.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/ai/errors.h"
#include "core/ai/settings.h"

namespace korvane {
namespace {

using Reader = std::function<bool(const std::exception&)>;

// One text put to one reader; the name serves only to label a failed expectation.
struct Case {
  const char* reader;
  Reader read;
  std::string text;
  bool yes;
};

TEST(FailureReaders, AnswerFromTheFullText) {
  const std::vector<Case> cases = {
      {"model_gone", _model_gone, "404 models/x is not found", true},
      {"model_gone", _model_gone, "error 14041", true},
      {"model_gone", _model_gone, "status not_found", false},
      {"model_gone", _model_gone, "model is no longer available", true},
      {"no_quota", _no_quota, "429 ... Limit: 0, model x", true},
      {"no_quota", _no_quota, "limit:0", true},
      {"no_quota", _no_quota, "limit: 10", false},
      {"day_quota", _day_quota, "429 Quota exceeded: Tokens Per Day", true},
      {"day_quota", _day_quota, "GenerateRequestsPerDayPerProjectPerModel-FreeTier", true},
      {"day_quota", _day_quota, "limit per-day reached", false},
      {"too_large", _too_large, "Limit 6000, Used 0, Requested 7000", true},
      {"too_large", _too_large, "limit 6000, used 5900, requested 200", false},
      {"too_large", _too_large, "limit 6000, used 0, requested 6000", false},
      {"too_large", _too_large, "413 · Request Entity Too Large", true},
      {"offline", _offline, "getaddrinfo failed", true},
      {"offline", _offline, "[Errno 11001] lookup", true},
      {"offline", _offline, "TIMEOUT · connexion impossible (Connection refused)", false},
      {"bad_key", _bad_key, "401 · Unauthorized", true},
      {"bad_key", _bad_key, "403 PERMISSION_DENIED", true},
      {"bad_key", _bad_key, "code 4031", false},
      {"bad_argument", _bad_argument, "400 INVALID_ARGUMENT. {'message': 'Invalid argument x'}", true},
      {"bad_argument", _bad_argument, "400 INVALID_ARGUMENT. Invalid argument API_KEY_INVALID", false},
      {"bad_argument", _bad_argument, "INVALID_ARGUMENT only", false},
      {"bad_argument", _bad_argument, "invalid argument without code", false},
      {"timeout", _timeout, "Deadline expired", true},
      {"timeout", _timeout, "ReadTimeout", true},
      {"busy", _busy, "429 RESOURCE_EXHAUSTED perday", false},
      {"busy", _busy, "429 quota limit: 0", true},
      {"busy", _busy, "502 Bad Gateway", true},
      {"busy", _busy, "503 UNAVAILABLE", true},
      {"busy", _busy, "code 5000", false},
      {"busy", _busy, "Gemini\u00a0: the request timed out", true},
  };
  // Wrapping the text in a plain Error leaves no kind to go by, so the wording alone decides the
  // answer.
  for (const auto& c : cases) EXPECT_EQ(c.read(Error(c.text)), c.yes) << c.reader << " of " << c.text;
}

TEST(FailureReaders, KindsDecideBeforeText) {
  EXPECT_TRUE(_day_quota(DayQuota("x")));
  // The text "429" would suggest an overload, but a spent day quota must not be taken for one, so
  // the kind wins.
  EXPECT_FALSE(_busy(DayQuota("429")));
  EXPECT_TRUE(_busy(GeminiBusy("")));
  EXPECT_TRUE(_offline(AIOffline("")));
  EXPECT_TRUE(_offline(NetworkFailure("lookup", HttpOutcome::host_lookup)));
  EXPECT_FALSE(_offline(NetworkFailure("refused", HttpOutcome::refused)));
  EXPECT_TRUE(_bad_key(AIAuthError("")));
  EXPECT_TRUE(_too_large(AITooLarge("")));
  // The detail counts as part of the text.
  EXPECT_TRUE(_model_gone(AIError("message", "404")));
  // Message and detail are joined by one space even when the detail is empty, which is why an
  // empty error gives a single space and not an empty string.
  EXPECT_EQ(_raw(AIError("M")), "M ");
  EXPECT_EQ(_raw(AIError("M", "D")), "M D");
  const Error empty("");
  EXPECT_EQ(_raw(empty), " ");
  EXPECT_EQ(_short(empty), "");
  EXPECT_FALSE(_busy(empty) || _offline(empty) || _wait_hint(empty) || _retry_after(empty));
}

// _wait_hint() adds up hours, minutes and seconds: 1h2m3.5s is 3600 + 120 + 3.5 = 3723.5. A zero
// is still a hint here, whereas wording without a number gives none.
TEST(FailureReaders, WaitHints) {
  const std::vector<std::pair<std::string, std::optional<double>>> hints = {
      {"'retryDelay': '37s'", 37.0}, {"Please retry in 37.2s", 37.2},   {"retry in 250ms", 0.25},
      {"try again in 2h", 7200.0},   {"try again in 1h2m3.5s", 3723.5}, {"try again in 1m26s", 86.0},
      {"retry in 0s", 0.0},          {"retry in soon", std::nullopt},   {"nothing here", std::nullopt},
  };
  for (const auto& [text, hint] : hints) EXPECT_EQ(_wait_hint(Error(text)), hint) << text;
  // A positive retry_after field beats the text; a zero field counts as absent and the text's 5 s
  // is used.
  EXPECT_EQ(_wait_hint(GeminiBusy("retry in 5s", "", 12.0)), 12.0);
  EXPECT_EQ(_wait_hint(GeminiBusy("retry in 5s", "", 0.0)), 5.0);
  EXPECT_EQ(_retry_after(Error("Please retry in 37.2s")), 37.2);
  // _retry_after() narrows the hint to a usable pause: 7200 s is capped at 90, and 0 becomes no
  // value at all.
  EXPECT_EQ(_retry_after(Error("try again in 2h")), 90.0);
  EXPECT_EQ(_retry_after(Error("retry in 0s")), std::nullopt);
}

TEST(FailureReaders, ShortLine) {
  EXPECT_EQ(_short(Error("429 RESOURCE_EXHAUSTED. {'error': {'message': 'Quota exceeded', 'code': 429}}")),
            "429 · Quota exceeded");
  // The line is cut at 180 characters, whether it comes from the quoted message, as here, or from
  // the whole text, as in the last check (201 characters).
  EXPECT_EQ(_short(Error("'message': '" + std::string(250, 'a') + "'")), std::string(180, 'a'));
  EXPECT_EQ(_short(Error("502 Bad\n\n  Gateway")), "502 Bad Gateway");
  // With no quoted message the whole text follows the code, so 429 appears twice; of two codes the
  // first one leads.
  EXPECT_EQ(_short(Error("429 then 404")), "429 · 429 then 404");
  EXPECT_EQ(_short(Error("404 'message': ''")), "404 · ");
  EXPECT_EQ(_short(Error(std::string(100, 'b') + " " + std::string(100, 'c'))).size(), 180u);
}

TEST(FailureReaders, SecretsAreRemoved) {
  // The key has 28 characters, and services may echo only part of it. Pieces of 9 or more are
  // removed below wherever they start in the key, while a piece of 7 stays, so that ordinary words
  // sharing a few letters survive. In the overlap case the first "sk-or-" is left because the
  // longer match begins after it.
  const std::string key = "sk-or-v1-0123456789abcdefXYZ";
  const struct {
    std::string text, secret, left;
  } cases[] = {
      {"key=SECRET and SECRET again", "SECRET", "key= and  again"},
      {"nothing", "", "nothing"},
      {"Incorrect API key: " + key.substr(0, 20) + "... check it", key, "Incorrect API key: ... check it"},
      {"tail " + key.substr(12) + " end", key, "tail  end"},
      {"two pieces " + key.substr(0, 9) + "|" + key.substr(15, 10) + ".", key, "two pieces |."},
      {"seven " + key.substr(3, 7) + " stays", key, "seven " + key.substr(3, 7) + " stays"},
      {"overlap sk-or-sk-or-v1-01234 x", key, "overlap sk-or- x"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_secret(c.text, c.secret), c.left) << c.text;
}

TEST(AIJournal, NeverFails) {
  _ai_log("dropped");  // no writer installed
  std::vector<std::string> lines;
  AI_LOG = [&](const std::string& line) {
    lines.push_back(line);
    // Throwing after the line is recorded shows both that the writer was called and that _ai_log()
    // keeps its failure from the caller.
    throw std::runtime_error("disk full");
  };
  _ai_log("one line");
  // The writer holds a reference to the local list, so it must be removed before the test returns.
  AI_LOG = nullptr;
  EXPECT_EQ(lines, std::vector<std::string>{"one line"});
}

}  // namespace
}  // namespace korvane

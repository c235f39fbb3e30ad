/*
 * Runs the provider clients against scripted local HTTP servers and checks what they send, what
 * they remember and which exception reaches the caller. A request goes from ai_complete, or
 * straight from one provider's function, to a model; each failure rests or rules out a slot, and
 * when nothing answers the failures are reduced to one error. Rests, rejected models and size
 * limits are global, so each test opens an AIScope and calls reset_ai_state where an earlier step
 * would disturb the next. Times come from the scope's clock, which lets waits be checked exactly.
 */
#include <gtest/gtest.h>

#include <QTcpServer>

#include "../server/loopback.h"
#include "ai_double.h"
#include "core/ai/compat.h"
#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/ai/failures.h"
#include "core/ai/gemini.h"
#include "core/ai/pacing.h"

namespace korvane {
namespace {

// These helpers build replies in the shape each kind of service uses: candidates with parts for
// Gemini, choices with a message for the OpenAI-compatible ones.
std::string gemini_reply(const std::string& text) {
  return dump_json(
      Json{{"candidates", Json::array({{{"content", {{"parts", Json::array({{{"text", text}}})}}},
                                        {"finishReason", "STOP"}}})}});
}
// The details array is where a quota error can carry its retry delay or the name of the exhausted
// quota; by default it is empty.
std::string gemini_error(int code, const std::string& status, const std::string& message,
                         Json details = Json::array()) {
  return dump_json(
      Json{{"error", {{"code", code}, {"message", message}, {"status", status}, {"details", details}}}});
}
std::string completion(const std::string& text, const std::string& finish = "stop") {
  return dump_json(
      Json{{"choices", Json::array({{{"message", {{"content", text}}}, {"finish_reason", finish}}})}});
}
std::string listing(const std::vector<std::string>& ids) {
  Json data = Json::array();
  for (const auto& id : ids) data.push_back({{"id", id}});
  return dump_json(Json{{"data", data}});
}

// Tells a generation request from a model listing, which goes to the same Gemini host.
bool is_generate(const Seen& r) {
  return r.path.find(":generateContent") != std::string::npos;
}

TEST(HostSettings, OnlyHttpsOrLoopback) {
  AIScope ai;
  EXPECT_TRUE(set_ai_host("groq", "https://proxy.example.org"));
  EXPECT_EQ(ai_base("groq"), "https://proxy.example.org/openai/v1");
  // The final slash is dropped, or the base would contain two in a row.
  EXPECT_TRUE(set_ai_host("gemini", "http://127.0.0.1:8080/"));
  EXPECT_EQ(ai_base("gemini"), "http://127.0.0.1:8080/v1beta");
  for (const char* refused : {"http://example.org", "http://localhost:80", "ftp://x.org", "https://u:p@x.org",
                              "https://x.org/path"})
    EXPECT_FALSE(set_ai_host("mistral", refused)) << refused;
  // A refused host changes nothing, so the default address is still in use.
  EXPECT_EQ(ai_base("mistral"), "https://api.mistral.ai/v1");
  // An empty host removes the setting and brings the default back.
  set_ai_host("groq", "");
  EXPECT_EQ(ai_base("groq"), "https://api.groq.com/openai/v1");
}

TEST(GeminiProvider, KeyInHeaderSettingsAndStepDown) {
  AIScope ai;
  // The counter, not the model, chooses the reply: the first request fails over one setting and
  // the repeat succeeds.
  AIDouble server([](const Seen&, int call) -> Scripted {
    // The first model refuses the thinking setting once, then answers.
    if (call == 0) return {400, gemini_error(400, "INVALID_ARGUMENT", "thinking budget is not supported")};
    return {200, gemini_reply("[{\"question\": \"Q\"}]")};
  });
  server.route_all();
  // Calls take this short id next to the key, and it is the id that appears in slot names.
  const std::string kid = _key_id("SECRET-KEY");
  const auto text =
      run_client([&] { return _gemini_generate(_gemini_client("SECRET-KEY"), "prompt é", kid); });
  EXPECT_EQ(text, "[{\"question\": \"Q\"}]");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.headers.at("x-goog-api-key"), "SECRET-KEY");
    // The key travels in a header; the path must not hold it, since addresses tend to end up in
    // logs.
    EXPECT_EQ(r.path.find("SECRET"), std::string::npos);
    // Both requests go to the first model: a refused setting is a reason to ask again more simply,
    // not to change model.
    EXPECT_EQ(r.model(), GEMINI_MODELS[0]);
  }
  const Json first = parse_json(seen[0].body), second = parse_json(seen[1].body);
  EXPECT_EQ(first["contents"][0]["parts"][0]["text"], "prompt é");
  EXPECT_EQ(first["generationConfig"]["thinkingConfig"]["thinkingBudget"], 0);
  EXPECT_EQ(first["safetySettings"].size(), 4u);
  EXPECT_FALSE(second["generationConfig"].contains("thinkingConfig"));
  // The lower level is remembered for the model, so later calls can start without the setting it
  // refused.
  EXPECT_EQ(_cfg_level[std::string(GEMINI_MODELS[0])], 1);
  EXPECT_EQ(ai.time->sleeps(), std::vector<double>{6.5});  // the step down waits its turn again
}

// One call passes over all five models, each failing in its own way, and the state left behind is
// then read slot by slot. Two more calls show how that state steers which models are asked.
TEST(GeminiProvider, FailuresRestModelsAndRaiseByPrecedence) {
  AIScope ai;
  ai.time->freeze();  // the rests are read as they were set: the pacing between models moves no clock
  // Model 1 withdrawn, model 2 per-minute quota with a delay, model 3 day quota, 4 and 5 overloaded;
  // the listing offers a newer flash model that answers nothing usable either (500).
  AIDouble server([](const Seen& r, int) -> Scripted {
    // The listing has to be recognised first, as its path names no single model to compare with
    // the list.
    if (r.path.find("/models?") != std::string::npos)
      return {200,
              R"({"models": [{"name": "models/gemini-9-flash"}, {"name": "models/gemini-9-flash-tts"}]})"};
    const std::string m = r.model();
    if (m == GEMINI_MODELS[0]) return {404, gemini_error(404, "NOT_FOUND", "model is no longer available")};
    if (m == GEMINI_MODELS[1])
      return {429, gemini_error(429, "RESOURCE_EXHAUSTED", "Quota exceeded",
                                Json::array({{{"@type", "type.googleapis.com/google.rpc.RetryInfo"},
                                              {"retryDelay", "30s"}}}))};
    if (m == GEMINI_MODELS[2])
      return {429, gemini_error(
                       429, "RESOURCE_EXHAUSTED", "Quota exceeded",
                       Json::array({{{"quotaId", "GenerateRequestsPerDayPerProjectPerModel-FreeTier"}}}))};
    return {503, gemini_error(503, "UNAVAILABLE", "The model is overloaded")};
  });
  server.route_all();
  const std::string kid = _key_id("k");
  try {
    run_client([&] { return _gemini_generate(_gemini_client("k"), "p", kid); });
    FAIL() << "no error";
  } catch (const GeminiBusy& e) {
    EXPECT_EQ(e.message(), BUSY_MESSAGE);
    EXPECT_EQ(e.retry_after, 20.0);  // the shortest: the first overload rest
    EXPECT_NE(e.detail.find("• gemini-2.5-flash\u00a0: 429 · Quota exceeded"), std::string::npos) << e.detail;
  }
  // All five fixed models were usable when the call began: no listing yet.
  EXPECT_EQ(server.count("/models?"), 0u);
  EXPECT_FALSE(_gemini_extra);
  EXPECT_TRUE(_gone.count(std::string(GEMINI_MODELS[0])));
  // Rebuilds the slot name that the client uses for its rests: provider, key id and model.
  auto slot = [&](std::string_view m) { return "gemini:" + kid + ":" + std::string(m); };
  // The reply asked for 30 seconds and the rest is one second longer.
  EXPECT_DOUBLE_EQ(_cool_get(slot(GEMINI_MODELS[1]))->left, 31.0);
  EXPECT_EQ(_cool_get(slot(GEMINI_MODELS[2]))->why, "day");
  // A daily quota rests until the Pacific reset, computed from the same frozen time as in the
  // client.
  EXPECT_EQ(_cool_get(slot(GEMINI_MODELS[2]))->reset, _pacific_reset(ai.time->wall()));
  EXPECT_DOUBLE_EQ(_cool_get(slot(GEMINI_MODELS[4]))->left, 20.0);  // a first overload on its own slot
  // One model is gone now: the newest flash model is looked up, the tts one left out, and it is the
  // only one asked, the others resting.
  size_t before = server.requests().size();
  try {
    run_client([&] { return _gemini_generate(_gemini_client("k"), "p", kid); });
  } catch (const GeminiBusy& e) {
    EXPECT_EQ(e.detail, "• gemini-9-flash\u00a0: 503 · The model is overloaded");
  }
  EXPECT_EQ(_gemini_extra, "gemini-9-flash");
  // The two requests are the listing and one generation with the model found there.
  EXPECT_EQ(server.requests().size(), before + 2);
  // Everything rests: no request at all, the listing not asked again.
  before = server.requests().size();
  try {
    run_client([&] { return _gemini_generate(_gemini_client("k"), "p", kid); });
  } catch (const GeminiBusy& e) {
    // The detail lists what was asked during this call, so it is empty when every slot rests.
    EXPECT_EQ(e.detail, "");
  }
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(server.count("/models?"), 1u);
}

// What reaches the student says what happened: an overload, a failed service with its code, a reply
// that cannot be read, a service that cannot be reached.
TEST(Fallback, FailuresAreToldAsWhatHappened) {
  // The overload flag separates a plain GeminiBusy, for 429 and 503, from its subclass
  // AIServiceFailure, which names the service and what went wrong.
  struct Case {
    const char* provider;
    Scripted reply;
    std::string told;
    bool overload;
  };
  const std::vector<Case> cases = {
      {"gemini",
       {500, gemini_error(500, "INTERNAL", "Internal error")},
       "Le service Gemini a échoué (erreur 500).",
       false},
      {"gemini", {200, "<html>pas du JSON</html>"}, "La réponse de Gemini est illisible.", false},
      {"gemini",
       {429, gemini_error(429, "RESOURCE_EXHAUSTED", "Quota exceeded")},
       std::string(BUSY_MESSAGE),
       true},
      {"gemini",
       {503, gemini_error(503, "UNAVAILABLE", "The model is overloaded")},
       std::string(BUSY_MESSAGE),
       true},
      {"groq", {502, "<html>Bad gateway</html>"}, "Le service Groq a échoué (erreur 502).", false},
      {"groq", {200, "pas du JSON"}, "La réponse de Groq est illisible.", false},
  };
  for (const auto& c : cases) {
    // A new scope for each case, since the rest left by one failure would keep the next case from
    // sending anything.
    AIScope ai;
    AIDouble server([&](const Seen& r, int) -> Scripted {
      // Groq is asked for its models first. That listing must succeed, or the case would fail
      // before reaching the reply under test.
      if (r.path == "/openai/v1/models") return {200, listing({"llama-3.3-70b"})};
      return c.reply;
    });
    server.route_all();
    try {
      run_client([&] { return ai_complete({{c.provider, "k"}}, "p"); });
      // ADD_FAILURE records the problem and goes on with the next case, where FAIL would leave the
      // test.
      ADD_FAILURE() << c.told;
    } catch (const GeminiBusy& e) {
      EXPECT_EQ(e.message(), c.told);
      // Both kinds arrive as GeminiBusy, so the cast is what tells them apart.
      EXPECT_EQ(dynamic_cast<const AIServiceFailure*>(&e) == nullptr, c.overload) << c.told;
    }
  }
  AIScope ai;
  QTcpServer closed;
  // Listening on port 0 gets a free port from the system. Once it is closed again, a connection to
  // it is refused at once.
  closed.listen(QHostAddress::LocalHost, 0);
  set_ai_host("gemini", "http://127.0.0.1:" + std::to_string(closed.serverPort()));
  closed.close();
  try {
    run_client([&] { return ai_complete({{"gemini", "k"}}, "p"); });
    FAIL();
  } catch (const AIServiceFailure& e) {
    EXPECT_EQ(e.message(), "Gemini est injoignable (connexion refusée ou coupée).");
  }
}

// A 429 on every model: the models after the first are paced like retries, never asked all at once.
TEST(GeminiProvider, FallbackModelsArePacedAfterA429) {
  AIScope ai;
  std::vector<double> sent;
  AIDouble server([&](const Seen&, int) -> Scripted {
    // Notes the scope's time and not the real one, so the spacing can be checked without waiting.
    sent.push_back(ai.time->now());
    return {429, gemini_error(429, "RESOURCE_EXHAUSTED", "Quota exceeded",
                              Json::array({{{"@type", "type.googleapis.com/google.rpc.RetryInfo"},
                                            {"retryDelay", "20s"}}}))};
  });
  server.route_all();
  for (int round = 0; round < 2; ++round) {
    EXPECT_THROW(run_client([&] { return _gemini_generate(_gemini_client("k"), "p", "kid"); }), GeminiBusy);
    // A delay of 20 seconds gives a rest of 21, so after this step every model may be asked again
    // and the second round sends as many requests as the first.
    ai.time->advance(21);
  }
  ASSERT_EQ(sent.size(), 2 * GEMINI_MODELS.size());
  // The comparison also spans the two rounds: the first request of the second is measured against
  // the last of the first.
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i] - sent[i - 1], 6.5) << "request " << i;
}

TEST(GeminiProvider, SafetyBlockAndOffline) {
  AIScope ai;
  AIDouble server([](const Seen&, int) -> Scripted {
    return {200, dump_json(Json{{"promptFeedback", {{"blockReason", "PROHIBITED_CONTENT"}}}})};
  });
  server.route_all();
  try {
    run_client([&] { return _gemini_generate(_gemini_client("k"), "p", "id"); });
    FAIL();
  } catch (const AISafety& e) {
    EXPECT_EQ(e.detail, "Gemini\u00a0: PROHIBITED_CONTENT");
  }
  // A blocked prompt ends the call at the first model, without trying the others.
  EXPECT_EQ(server.requests().size(), 1u);
  // A block must not be taken for a refused setting, which would have recorded a lower level.
  EXPECT_TRUE(_cfg_level.empty());

  // The .invalid domain is reserved and never resolves, so the failed name lookup stands for a
  // machine without a network.
  set_ai_host("gemini", "https://ai.invalid");
  std::vector<std::string> journal;
  AI_LOG = [&](const std::string& l) { journal.push_back(l); };
  EXPECT_THROW(run_client([&] { return _gemini_generate(_gemini_client("k"), "p", "id2"); }), AIOffline);
  AI_LOG = nullptr;
  // A single line shows that being offline ends the call, instead of being logged again for each
  // model.
  EXPECT_EQ(journal.size(), 1u);
}

TEST(GeminiProvider, TimeOutSaysTimedOut) {
  AIScope ai;
  // The reply is valid but comes after 5000 ms, far beyond the 150 ms set below, so only the time
  // limit can make the call fail.
  AIDouble server([](const Seen&, int) -> Scripted { return {200, gemini_reply("late"), 5000}; });
  server.route_all();
  set_ai_timeouts({150, 150, 150});
  try {
    run_client([&] { return _gemini_generate(_gemini_client("k"), "p", "id"); });
    FAIL();
  } catch (const GeminiBusy& e) {
    EXPECT_NE(e.detail.find("timed out"), std::string::npos) << e.detail;
    // _timeout has to recognise the failure from the exception that finally arrives, after it has
    // passed through the summary of all models.
    EXPECT_TRUE(_timeout(e));
  }
}

TEST(CompatProviders, ListingRankedOnceAndBodiesEscaped) {
  AIScope ai;
  AIDouble server([](const Seen& r, int) -> Scripted {
    if (r.path == "/openai/v1/models")
      return {200, listing({"llama-3.1-8b-instant", "whisper-large-v3", "llama-3.3-70b-versatile",
                            "openai/gpt-oss-20b"})};
    return {200, completion("  [1]  ")};
  });
  server.route_all();
  // The speech model is dropped and the rest are ordered, here from 70b down to 8b, whatever their
  // order in the listing.
  EXPECT_EQ(
      run_client([] { return _models_for("groq", "gk"); }),
      (std::vector<std::string>{"llama-3.3-70b-versatile", "openai/gpt-oss-20b", "llama-3.1-8b-instant"}));
  // The text comes back with its spaces: trimming is not done at this level.
  EXPECT_EQ(run_client([] { return _compat_complete("groq", "gk", "été ✓", "kid"); }), "  [1]  ");
  // The completion reused the models found by the call before it, so the listing was fetched once.
  EXPECT_EQ(server.count("/models"), 1u);
  const Seen post = server.requests().back();
  EXPECT_EQ(post.headers.at("authorization"), "Bearer gk");
  EXPECT_EQ(post.headers.at("x-title"), "Sollvanta");
  EXPECT_EQ(
      post.body,
      "{\"model\": \"llama-3.3-70b-versatile\", \"temperature\": 0.3, \"messages\": [{\"role\": \"user\", "
      "\"content\": \"\\u00e9t\\u00e9 \\u2713\"}]}");
  EXPECT_EQ(run_client([] { return _models_for("mistral", "mk"); }).size(), 4u);
  EXPECT_EQ(server.requests().size(), 2u);  // the fixed list asks nothing
}

// A model needs the :free ending and, where prices are given, two that read as zero, as number or
// as text. So b goes for its null price and c for its name, although c costs nothing. The one
// without prices is kept and ranked first.
TEST(CompatProviders, OpenRouterKeepsOnlyFreeModels) {
  AIScope ai;
  AIDouble server([](const Seen&, int) -> Scripted {
    Json data = Json::array({
        {{"id", "a:free"}, {"pricing", {{"prompt", 0}, {"completion", "0.0"}}}},
        {{"id", "b:free"}, {"pricing", {{"prompt", "0"}, {"completion", nullptr}}}},
        {{"id", "c"}, {"pricing", {{"prompt", "0"}, {"completion", "0"}}}},
        {{"id", "deepseek:free"}},
    });
    return {200, dump_json(Json{{"data", data}})};
  });
  server.route_all();
  EXPECT_EQ(run_client([] { return _models_for("openrouter", "k"); }),
            (std::vector<std::string>{"deepseek:free", "a:free"}));
}

TEST(CompatProviders, FailuresPerModel) {
  AIScope ai;
  // The server's function refers to this variable, so changing it switches the replies without a
  // new server.
  std::string mode;
  AIDouble server([&](const Seen& r, int) -> Scripted {
    const std::string m = r.model();
    if (mode == "large") return {413, "{\"error\": \"Request too large\"}"};
    if (mode == "auth")
      return m == "mistral-small-latest" ? Scripted{401, "{\"error\": \"bad key mk\"}"} : Scripted{503, "{}"};
    if (mode == "day") return {429, "{\"error\": \"Rate limit reached for tokens per day (TPD)\"}"};
    return {200, completion(" \n ", "content_filter")};
  });
  server.route_all();
  const std::string prompt(100, 'x');
  mode = "large";
  EXPECT_THROW(run_client([&] { return _compat_complete("mistral", "mk", prompt, "k"); }), AITooLarge);
  // The size that failed is kept for each slot, here the 100 characters of the prompt.
  EXPECT_EQ(_too_big["mistral:k:mistral-medium-latest"], 100);
  const size_t asked = server.requests().size();
  try {
    run_client([&] { return _compat_complete("mistral", "mk", prompt, "k"); });
  } catch (const AITooLarge& e) {
    EXPECT_EQ(e.detail, "");
  }
  EXPECT_EQ(server.requests().size(), asked);  // every slot known too small: nothing sent
  // Clears the sizes and rests, or the next mode would find slots that are not asked at all.
  reset_ai_state();

  // One model rejects the key while the others are overloaded. The refusal must win, because
  // waiting does not help with a bad key.
  mode = "auth";
  try {
    run_client([&] { return _compat_complete("mistral", "mk", "p", "k"); });
    FAIL();
  } catch (const AIAuthError& e) {
    // The scripted error repeats the key, as a service may do, and the text has to be cleaned
    // before it goes into the detail.
    EXPECT_EQ(e.detail.find("mk"), std::string::npos) << "the key stays out of the detail";
    // A search with rfind at position 0 tests whether the text starts with these words.
    EXPECT_EQ(e.detail.rfind("401 · clé refusée ", 0), 0u) << e.detail;
  }
  // The rest on this other model shows that its 503 was handled too, although the final error is
  // about the key.
  EXPECT_EQ(_cool_get("mistral:k:mistral-medium-latest")->why, "busy");
  reset_ai_state();

  mode = "day";
  try {
    run_client([&] { return _compat_complete("mistral", "mk", "p", "k"); });
    FAIL();
  } catch (const DayQuota& e) {
    // The reply gives no time for the quota's return, so the expected one is 3660 seconds ahead.
    EXPECT_EQ(e.reset_at, ai.time->wall() + 3660);
  }
  reset_ai_state();

  // No branch of the server knows this mode, so it falls through to the last reply: blank text
  // with a content_filter finish, which is a safety block and not an empty answer.
  mode = "filter";
  EXPECT_THROW(run_client([&] { return _compat_complete("mistral", "mk", "p", "k"); }), AISafety);
}

// A refused connection means that one service is down and may be asked again; a name that does not
// resolve means there is no network. The two need different exceptions because the user is told
// different things.
TEST(CompatProviders, ConnectionFailuresAreToldApart) {
  AIScope ai;
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const std::string origin = "http://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  set_ai_host("mistral", origin);
  try {
    run_client([] { return _http_json(ai_base("mistral") + "/models", "k", std::nullopt, 2000); });
    // The more specific type is caught first, since AIOffline is also an Error and would be
    // swallowed by the handler below.
    FAIL();
  } catch (const AIOffline&) {
    FAIL() << "a refused connection is not offline";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("TIMEOUT · connexion impossible (", 0), 0u) << e.what();
    // The failure must still count as busy, so callers treat it as something to retry.
    EXPECT_TRUE(_busy(e));
  }
  set_ai_host("mistral", "https://ai.invalid");
  EXPECT_THROW(run_client([] { return _http_json(ai_base("mistral") + "/models", "k", std::nullopt, 2000); }),
               AIOffline);
}

// A provider that streams without end: the reply is refused at the cap rather than gathered, and
// the student reads which provider sent it, for Gemini as for the OpenAI-compatible ones.
TEST(EndlessReply, IsRefusedAtTheCapNamingTheProvider) {
  // 4 GiB. The cast comes before the shift, as the result does not fit in a 32-bit int.
  constexpr qint64 ENDLESS = qint64(4) << 30;
  struct Case {
    const char* provider;
    const char* name;
    std::function<void()> ask;
  } cases[] = {
      {"mistral", "Mistral",
       [] { _http_json(ai_base("mistral") + "/chat/completions", "k", Json::object(), 60000, "Mistral"); }},
      {"gemini", "Gemini", [] { GeminiClient("k", 60000).generate("gemini-x", "p", Json::object()); }},
  };
  for (const auto& c : cases) {
    AIScope ai;
    // The header announces the full length and the body is nothing but spaces, so the reply never
    // becomes complete or readable JSON before the cap.
    LoopbackServer server(LoopbackServer::head("200 OK", ENDLESS),
                          LoopbackServer::Body{{}, ' ', ENDLESS, {}});
    std::string origin = server.url();
    // Drops the last character of the address, which leaves the bare origin.
    origin.pop_back();
    set_ai_host(c.provider, origin);
    try {
      // The request functions are stored without a result, so the lambda returns 0 to give
      // run_client a value.
      run_client([&] {
        c.ask();
        return 0;
      });
      ADD_FAILURE() << c.provider << ": an endless reply was taken";
    } catch (const AIServiceFailure& e) {
      EXPECT_EQ(_failure_text(e, c.name), too_long_text(c.name, HTTP_REPLY_MAX_BYTES));
      EXPECT_TRUE(_busy(e)) << "asked again later, like any failed service";
    }
    // Counts what the server managed to send: under 256 MiB out of 4 GiB means the client stopped
    // reading early. It is checked only where the constant says such bounds hold.
    if (TRANSFER_BOUNDS_HOLD) EXPECT_LT(server.body_sent(), 256 * 1048576) << c.provider;
  }
}

// A reply that points elsewhere gets the key only when elsewhere is the very origin it was sent to
// (another port on the same machine is another origin).
TEST(Redirects, TheKeyFollowsOnlyToItsOwnOrigin) {
  AIScope ai;
  AIDouble elsewhere([](const Seen&, int) -> Scripted { return {200, listing({"volé"})}; });
  // Three redirects: /ailleurs and the Gemini paths lead to the other server, while /ici gives a
  // relative address and so stays on the same origin.
  AIDouble server([&elsewhere](const Seen& r, int) -> Scripted {
    if (r.path.find("/ailleurs") != std::string::npos)
      return {307, "", 0, "Location: " + elsewhere.origin() + "/v1/models\r\n"};
    if (r.path.find("/ici") != std::string::npos) return {307, "", 0, "Location: /v1/models\r\n"};
    if (r.path.find("/v1beta/") != std::string::npos)
      return {308, "", 0, "Location: " + elsewhere.origin() + r.path + "\r\n"};
    return {200, listing({"m"})};
  });
  server.route_all();
  const std::string key = "sk-secret-0123456789";
  EXPECT_THROW(run_client([&] { return _http_json(server.origin() + "/ailleurs", key, std::nullopt, 5000); }),
               Error);
  EXPECT_THROW(run_client([&] { return GeminiClient(key, 5000).list_models(); }), Error);
  // No request arrived at all, so the client gives up before contacting the other origin, not
  // merely leaving out the key.
  EXPECT_TRUE(elsewhere.requests().empty());

  const Json same = run_client([&] { return _http_json(server.origin() + "/ici", key, std::nullopt, 5000); });
  EXPECT_EQ(same, parse_json(listing({"m"})));
  const auto seen = server.requests();
  ASSERT_FALSE(seen.empty());
  // The last request is the one after the redirect, and it carries the key because the origin did
  // not change.
  EXPECT_EQ(seen.back().path, "/v1/models");
  EXPECT_EQ(seen.back().headers.at("authorization"), "Bearer " + key);
}

TEST(Fallback, OrderDeadAndPreferGemini) {
  AIScope ai;
  int gemini_wait = 20;
  AIDouble server([&](const Seen& r, int) -> Scripted {
    // Gemini's delay is given only in the message text here, so this also checks that it is read
    // from there.
    if (is_generate(r))
      return {429, gemini_error(429, "RESOURCE_EXHAUSTED",
                                "Please retry in " + std::to_string(gemini_wait) + "s")};
    if (r.path == "/openai/v1/models") return {200, listing({"llama-3.3-70b"})};
    return {200, completion("Voici\u00a0: ```json\n[{\"q\": 1}]\n``` Bonne révision.")};
  });
  server.route_all();
  const AIKeys keys = {{"gemini", "g"}, {"groq", "q"}};
  // With Gemini preferred, a short wait is reported to the caller as busy, while a long one hands
  // the prompt to Groq. At 20 seconds the call throws and used stays empty; at 46 the answer comes
  // from Groq.
  for (int wait : {20, 46}) {
    reset_ai_state();
    gemini_wait = wait;
    std::vector<std::string> used;
    try {
      const auto [text, provider] = run_client([&] { return ai_complete(keys, "p", &used, nullptr, true); });
      EXPECT_EQ(wait, 46);
      // The reply wraps the array in a sentence and a code fence, and only the array is returned.
      EXPECT_EQ(text, "[{\"q\": 1}]");
      EXPECT_EQ(provider, "groq");
      EXPECT_EQ(used, std::vector<std::string>{"groq"});
    } catch (const GeminiBusy& e) {
      EXPECT_EQ(wait, 20);
      EXPECT_TRUE(used.empty());
    }
  }
  // Providers in this set have already refused their key. With both in it there is nobody left to
  // ask, so the error comes without any request.
  DeadSet dead;
  dead.insert("gemini");
  dead.insert("groq");
  const size_t before = server.requests().size();
  try {
    run_client([&] { return ai_complete(keys, "p", nullptr, &dead); });
    FAIL();
  } catch (const AIAuthError& e) {
    EXPECT_EQ(e.message(), KEY_MESSAGE);
    EXPECT_EQ(e.detail, "• Gemini\u00a0: clé refusée\n• Groq\u00a0: clé refusée");
  }
  EXPECT_EQ(server.requests().size(), before);
  try {
    // Called without run_client, as an empty key leaves nothing to send. The result must be a
    // plain Error, which is why AIError is caught first and counted as a failure.
    ai_complete({{"gemini", ""}}, "p");
    FAIL();
  } catch (const AIError&) {
    FAIL() << "no key is a plain error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), NO_KEY_MESSAGE);
  }
}

// Two providers fail in chosen ways, and the type of the single error that comes out shows which
// failure takes precedence.
TEST(Fallback, FinalErrorPrecedence) {
  AIScope ai;
  std::string gemini, groq;
  AIDouble server([&](const Seen& r, int) -> Scripted {
    auto pick = [](const std::string& how) -> Scripted {
      if (how == "busy") return {503, gemini_error(503, "UNAVAILABLE", "overloaded")};
      if (how == "day") return {429, gemini_error(429, "RESOURCE_EXHAUSTED", "tokens per day")};
      if (how == "large") return {413, gemini_error(413, "X", "too large")};
      if (how == "auth") return {401, gemini_error(401, "UNAUTHENTICATED", "no")};
      return {400, "{\"oops\": 1}"};
    };
    if (is_generate(r)) return pick(gemini);
    if (r.path == "/openai/v1/models") return {200, listing({"llama"})};
    // Only Groq can be given a safety block; for Gemini the word would fall through to the
    // unexpected 400.
    if (groq == "safety") return {200, completion("", "content_filter")};
    return pick(groq);
  });
  server.route_all();
  const AIKeys keys = {{"gemini", "g"}, {"groq", "q"}};
  // Turns the final exception into a short word, with the whole seconds to wait for a busy one.
  // Every branch returns a std::string, since the lambda's return type is deduced and must be the
  // same throughout.
  auto outcome = [&](const std::string& g, const std::string& q) {
    // Rests from the previous pair would otherwise keep a provider from being asked.
    reset_ai_state();
    gemini = g;
    groq = q;
    try {
      run_client([&] { return ai_complete(keys, "p"); });
    } catch (const GeminiBusy& e) {
      return "busy " + std::to_string(int(e.retry_after.value_or(-1)));
    } catch (const AITooLarge&) {
      return std::string("large");
    } catch (const AISafety&) {
      return std::string("safety");
    } catch (const DayQuota&) {
      return std::string("day");
    } catch (const AIAuthError&) {
      return std::string("auth");
    }
    return std::string("answer");
  };
  // A prompt that is too large wins over a safety block.
  EXPECT_EQ(outcome("large", "safety"), "large");
  // The day error comes out when both providers are out for the day. If one of them may answer
  // sooner, as in the last two lines, the result is busy with the shorter wait.
  EXPECT_EQ(outcome("day", "day"), "day");
  EXPECT_EQ(outcome("auth", "auth"), "auth");
  EXPECT_EQ(outcome("day", "other"), "busy 60");  // an unexpected failure counts as a minute's wait
  EXPECT_EQ(outcome("busy", "day"), "busy 20");
}

}  // namespace
}  // namespace korvane

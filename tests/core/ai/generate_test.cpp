/*
 * Runs card generation, PDF text extraction, the conversion of cards to records and batch
 * translation against scripted replies and small local inputs. Where replies are needed, a test
 * opens an AIScope, starts an AIDouble, calls route_all() and makes the blocking call through
 * run_client(). The double's lambda answers each request, so the replies steer the run. The
 * results are then read from the returned batch, the Json state that carries a run across pauses,
 * and the requests the double has counted. Waits go through the scope's clock, which records them,
 * except where a test puts the real one back.
 */
#include "core/ai/generate.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "../server/loopback.h"
#include "ai_double.h"
#include "core/ai/pdf.h"
#include "core/ai/plan.h"
#include "core/ai/translate.h"
#include "core/threads/stop.h"

namespace korvane {
namespace {

// The 10000 characters and 40 cards are planned as two parts of 20, hence two requests for a full
// run. The second half of the test stops between those parts and resumes from the same state.
TEST(GenerationRun, WholeCourseStopAndResume) {
  AIScope ai;
  int calls = 0;
  AIDouble server([&](const Seen&, int) -> Scripted { return {200, cards_reply(calls++)}; });
  server.route_all();
  const std::string course(10000, 'c');

  const CardBatch all = run_client([&] { return ask_ai_cards(course, "gk", 40); });
  EXPECT_EQ(all.size(), 40u);
  EXPECT_EQ(all.missing, 0);
  EXPECT_EQ(all.providers, (std::map<std::string, int>{{"gemini", 2}}));

  // Stopped after the first part: the plan is saved and the run pauses.
  Json state = Json::object();
  int saves = 0;
  CardRunHooks hooks;
  hooks.on_save = [&](const Json& st) {
    ++saves;
    // Comparing addresses shows that the hook is handed the caller's own state and not a copy.
    EXPECT_EQ(&st, &state);
  };
  // The first save comes with the first good reply, so the stop takes effect before the second
  // part is asked.
  hooks.should_stop = [&] { return saves >= 1; };
  const size_t before = server.count(":generateContent");
  try {
    run_client([&] { return ask_ai_cards(course, "gk", 40, "qr", &state, hooks); });
    FAIL();
  } catch (const AIPaused& e) {
    EXPECT_EQ(e.reason, "stopped");
    EXPECT_EQ(e.message(), "Génération mise en pause.");
    EXPECT_FALSE(e.resume_at);
  }
  EXPECT_EQ(saves, 2);  // after the good reply, and in the pause
  EXPECT_EQ(state["cards"].size(), 20u);
  EXPECT_EQ(state["jobs"][0]["done"], true);
  // Marks the first 20 cards as already handed over: the resumed run then returns only the 20 new
  // ones, although the state holds all 40.
  state["delivered"] = 20;

  // Resumed with another count: the plan rules, only the second part is asked.
  hooks.should_stop = nullptr;
  const CardBatch rest = run_client([&] { return ask_ai_cards(course, "gk", 5, "qcm", &state, hooks); });
  // One request before the pause and one after it; a finished part asked again would make three.
  EXPECT_EQ(server.count(":generateContent") - before, 2u);
  EXPECT_EQ(rest.size(), 20u);
  EXPECT_EQ(state["cards"].size(), 40u);
  EXPECT_EQ(state["kind"], "qr");
}

// A part that comes back short is asked again for just the missing number, with the questions
// already held listed in the prompt. Here 10 are wanted: 6 arrive, then 2 usable out of 3, then
// the last 2, which makes two top-ups.
TEST(GenerationRun, ShortRepliesAreToppedUpWithoutRepeats) {
  AIScope ai;
  std::vector<std::string> prompts;
  AIDouble server([&](const Seen& r, int call) -> Scripted {
    prompts.push_back(parse_json(r.body)["contents"][0]["parts"][0]["text"]);
    // 6 new cards, then a repeat of an earlier one with 2 new ones, then 1.
    if (call == 0) return {200, cards_reply(0, 6)};
    if (call == 1)
      return {
          // " q0 " repeats Q0 despite its spaces and lower case, so only N1 and N2 count and 2
          // cards are still wanted.
          200,
          gemini_reply(
              R"([{"type":"qr","question":" q0 ","reponse":"R"},{"type":"qr","question":"N1","reponse":"R"},{"type":"qr","question":"N2","reponse":"R"}])")};
    return {
        200,
        gemini_reply(
            R"([{"type":"qr","question":"N3","reponse":"R"},{"type":"qr","question":"N4","reponse":"R"}])")};
  });
  server.route_all();
  Json state = Json::object();
  const CardBatch batch = run_client([&] { return ask_ai_cards("cours court", "gk", 10, "qr", &state); });
  EXPECT_EQ(batch.size(), 10u);  // 6, then 2 new, then the 2 still wanted
  EXPECT_EQ(batch.missing, 0);
  // Stops the test here if a prompt is missing, since the checks below index the list.
  ASSERT_EQ(prompts.size(), 3u);
  // The first request has no earlier cards to exclude, so the list of existing questions must be
  // absent.
  EXPECT_EQ(prompts[0].find("DÉJÀ"), std::string::npos);
  EXPECT_NE(prompts[1].find("génère exactement 4 flashcards"), std::string::npos);
  EXPECT_NE(prompts[2].find("génère exactement 2 flashcards"), std::string::npos);
  EXPECT_NE(prompts[2].find("- Q0\n- Q1"), std::string::npos);
  EXPECT_NE(prompts[2].find("- N2"), std::string::npos);
  EXPECT_EQ(state["jobs"][0]["topups"], 2);
  EXPECT_EQ(state["jobs"][0]["skip"], "");
}

TEST(GenerationRun, NoKeyPausesForTheKey) {
  AIScope ai;
  Json state = Json::object();
  bool saved = false;
  CardRunHooks hooks;
  hooks.on_save = [&](const Json&) { saved = true; };
  try {
    // An empty key object means no provider can be asked, so the run pauses before any request,
    // and no double is needed. The plan is saved all the same, letting the user add a key and
    // resume.
    ask_ai_cards(std::string(12000, 'c'), Json::object(), 40, "qr", &state, hooks);
    FAIL();
  } catch (const AIPaused& e) {
    EXPECT_EQ(e.reason, "auth");
    EXPECT_EQ(e.message(), KEY_MESSAGE);
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(state["jobs"].size(), 2u);  // nothing cut, nothing counted against the part
  EXPECT_EQ(state["jobs"][0]["other"], 0);
  EXPECT_TRUE(ai.time->sleeps().empty());
  // A course of blanks only is a caller's mistake and is refused with ValueError, not turned into
  // a pause.
  EXPECT_THROW(ask_ai_cards(" \n ", "k"), ValueError);
}

// An overload and a failed service both wait and then pause, each announced as what it is.
TEST(GenerationRun, BusyWaitsGrowThenPause) {
  struct Case {
    Scripted reply;
    std::string note, message;
  };
  const std::vector<Case> cases = {
      {{503, "{\"error\": {\"status\": \"UNAVAILABLE\"}}"},
       "Gemini est très demandé\u00a0: nouvel essai dans 20 s",  // Gemini's own shortest rest
       "Les IA sont très demandées en ce moment."},
      {{500, "{\"error\": {\"status\": \"INTERNAL\"}}"},
       "Le service Gemini a échoué (erreur 500)\u00a0: nouvel essai dans 20 s",
       "Le service Gemini a échoué (erreur 500)."},
  };
  for (const auto& c : cases) {
    // A new scope for each case keeps the rests and paces learnt from one failure out of the next.
    AIScope ai;
    AIDouble server([&](const Seen&, int) -> Scripted { return c.reply; });
    server.route_all();
    std::vector<std::string> notes;
    CardRunHooks hooks;
    hooks.progress = [&](long long, long long, const std::string& note) {
      // Progress is also reported without a note; only the announcements matter here.
      if (!note.empty()) notes.push_back(note);
    };
    try {
      run_client([&] { return ask_ai_cards("cours", "gk", 5, "qr", nullptr, hooks); });
      FAIL();
    } catch (const AIPaused& e) {
      EXPECT_EQ(e.reason, "busy");
      EXPECT_EQ(e.message(), c.message);
      // The waits only move the scope's clock, so the resume time can be compared exactly: 600 s
      // after the moment of the pause.
      EXPECT_EQ(e.resume_at, ai.time->wall() + 600);
    }
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], c.note);
  }
}

// A generation on a worker that answers `stop`: the stop is raised once the double holds a
// request. Gives how the run ended, and whether it ended within a few seconds of the stop, far
// sooner than any rest or held reply below would let it.
struct StoppedRun {
  std::optional<AIPaused> pause;
  bool at_once = false;
};
// Runs the generation on its own thread while this one keeps Qt's events turning, then raises the
// stop and measures how soon the run ends. The caller may read the state afterwards, because the
// worker has been joined by then.
StoppedRun stop_midway(AIDouble& server, Json& state) {
  std::atomic<bool> stop{false};
  std::promise<std::optional<AIPaused>> promise;
  auto ended = promise.get_future();
  std::thread worker([&] {
    // Ties the stop flag to this worker thread, so waits deep inside the run can see it, while the
    // should_stop hook covers the checks between steps.
    StopScope scope(stop);
    CardRunHooks hooks;
    hooks.should_stop = [&] { return stop.load(); };
    try {
      ask_ai_cards(std::string(3000, 'c'), "gk", 10, "qr", &state, hooks);
      promise.set_value(std::nullopt);
    } catch (const AIPaused& e) {
      promise.set_value(e);
    } catch (...) {
      // Every way out of the run must fill the promise: it outlives the worker, so an unfilled one
      // would leave get() below waiting forever.
      promise.set_exception(std::current_exception());
    }
  });
  while (server.requests().empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  stop = true;
  StoppedRun run;
  // Each turn waits up to 10 ms for the result, so 500 turns give the run at least about 5 s
  // before it counts as late.
  for (int turn = 0; turn < 500 && !run.at_once; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    run.at_once = ended.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
  }
  // The join must come before get(), which rethrows whatever the worker stored: leaving the
  // function with a joinable thread would terminate the process.
  worker.join();
  run.pause = ended.get();
  return run;
}

// A stop ends the run's waits at once, in real time: the rest before asking again after a failed
// service, and a reply the service holds back. The part it cut counts no failure.
TEST(GenerationRun, AStopEndsTheRestsAndTheRequestAtOnce) {
  for (const auto& c : long_waits()) {
    AIScope ai;
    set_ai_time(nullptr);  // the real waits: the point is that they end
    AIDouble server([&](const Seen&, int) -> Scripted { return c.reply; });
    server.route_all();
    Json state = Json::object();
    const StoppedRun run = stop_midway(server, state);
    EXPECT_TRUE(run.at_once) << c.what;
    ASSERT_TRUE(run.pause) << c.what;
    EXPECT_EQ(run.pause->reason, "stopped") << c.what;
    const Json& part = state["jobs"][0];
    EXPECT_EQ(part["done"], false) << c.what;
    EXPECT_EQ(part["other"], 0) << c.what << ": the stop was counted as a failure";
  }
}

// A part set aside on unreadable replies by an earlier version is asked again by the next run.
TEST(GenerationRun, APartSetAsideOnUnreadableRepliesIsAskedAgain) {
  AIScope ai;
  AIDouble server([](const Seen&, int call) -> Scripted { return {200, cards_reply(call, 10)}; });
  server.route_all();
  const std::string course = "cours court";
  // Starts from a real plan for the same course, then marks its single part as finished but set
  // aside, with its 10 cards counted as skipped.
  Json state = new_cards_state(course, 10, "qr");
  state["jobs"][0]["done"] = true;
  state["jobs"][0]["skip"] = "réponse illisible";
  state["jobs"][0]["bad"] = 2;
  state["skipped"] = 10;
  const CardBatch batch = run_client([&] { return ask_ai_cards(course, "gk", 10, "qr", &state); });
  EXPECT_EQ(batch.size(), 10u);
  EXPECT_EQ(server.count(":generateContent"), 1u);
  EXPECT_EQ(state["jobs"][0]["skip"], "");
  // Reopening the part must also take its 10 cards back out of the skipped total, or they would
  // count both as made and as skipped.
  EXPECT_EQ(state["skipped"], 0);
}

TEST(CoursePdf, PagesWithTextJoinedByLineFeeds) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cours.pdf");
  {
    // The inner block matters: the painter and then the writer are destroyed at its end, which
    // completes the file before it is read.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(40);
    painter.setFont(font);
    painter.drawText(QPointF(500, 1000), "Alpha");
    writer.newPage();
    // Two page breaks in a row leave the second page blank, between Alpha and Gamma.
    writer.newPage();
    painter.drawText(QPointF(500, 1000), "Gamma");
  }
  const std::string text = extract_pdf_text(path.toStdString());
  EXPECT_NE(text.find("Alpha"), std::string::npos) << text;
  EXPECT_LT(text.find("Alpha"), text.find("Gamma"));
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "the blank page leaves no line";

  // Runs of tabs and spaces shrink to one space, while line feeds and no-break spaces are kept.
  EXPECT_EQ(normalise_page_text("a\t\tb   c\n  d\u00a0e"), "a b c\n d\u00a0e");
  EXPECT_THROW(extract_pdf_text(dir.filePath("absent.pdf").toStdString()), Error);
  QFile junk(dir.filePath("junk.pdf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("%PDF-1.4 not really");
  junk.close();
  EXPECT_THROW(extract_pdf_text(junk.fileName().toStdString()), Error);
}

// Seven items go in and four records come out. Dropped are the choice question without a correct
// answer, the unclosed gap with an empty answer, and the item whose question is 0 and answer null.
// An unclosed gap that has an answer becomes a standard card, and a closed gap needs no answer.
TEST(CardsToFiches, RecordsFromKeptItems) {
  const std::vector<Json> items = {
      {{"type", "qcm"}, {"question", "Q"}, {"choices", {"A", " ", "C", "D"}}, {"correct", {2}}},
      {{"type", "qcm"}, {"question", "Q"}, {"choices", {"A", "B"}}, {"correct", Json::array()}},
      {{"type", "trous"}, {"question", "Le {{x}}"}, {"reponse", " "}},
      {{"type", "trous"}, {"question", "Le {{x"}, {"reponse", "R"}},
      {{"type", "trous"}, {"question", "Le {{x"}, {"reponse", ""}},
      {{"question", 12}, {"reponse", "douze"}},
      {{"question", 0}, {"reponse", nullptr}},
  };
  const auto fiches = cards_to_fiches(items);
  ASSERT_EQ(fiches.size(), 4u);
  EXPECT_EQ((*fiches[0])["type"], "qcm");
  // The blank choice is removed, but "correct" still refers to the original positions: index 2 is
  // C, which now stands second.
  EXPECT_EQ((*fiches[0])["choices"], (Json::array({{{"text", "A"}, {"correct", false}},
                                                   {{"text", "C"}, {"correct", true}},
                                                   {{"text", "D"}, {"correct", false}}})));
  EXPECT_EQ((*fiches[1])["type"], "cloze");
  EXPECT_EQ((*fiches[1])["reponse"], (Json{{"text", ""}, {"styles", Json::array()}}));
  EXPECT_EQ((*fiches[2])["type"], "standard");
  EXPECT_EQ((*fiches[3])["question"]["text"], "12");
  // The order of the keys is checked as well as their names, so a new field has to take a
  // deliberate place.
  std::vector<std::string> keys;
  for (const auto& [k, v] : fiches[3]->items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "question", "reponse", "interval", "repetition", "ease",
                                            "due_date"}));
}

// 41 items make batches of 20, 20 and 1, so three completions. The double counts how many are open
// at once and must see two, never three.
TEST(BatchTranslation, ByTwentyTwoAtATime) {
  AIScope ai;
  int inflight = 0, most = 0, completions = 0;
  AIDouble server([&](const Seen& r, int) -> Scripted {
    if (r.path == "/openai/v1/models") return {200, "{\"data\": [{\"id\": \"llama\"}]}"};
    ++completions;
    most = std::max(most, ++inflight);
    const std::string prompt = parse_json(r.body)["messages"][0]["content"];
    // The items are the JSON array at the end of the prompt; adding 2 skips the blank line and
    // lands on its opening bracket.
    const Json sent = parse_json(prompt.substr(prompt.find("\n\n[") + 2));
    Json back = Json::array();
    for (const auto& item : sent)
      back.push_back({{"id", item["id"]}, {"q", "FR " + item["q"].get<std::string>()}});
    Json reply = {{"choices", Json::array({{{"message", {{"content", dump_json(back)}}}}})}};
    // The request counts as open for as long as its reply is held, 200 ms, which gives a second
    // batch time to overlap with it.
    QTimer::singleShot(200, QCoreApplication::instance(), [&] { --inflight; });
    return {200, dump_json(reply), 200};
  });
  server.route_all();
  std::vector<Json> items;
  for (int i = 0; i < 41; ++i) items.push_back({{"id", i}, {"q", "word " + std::to_string(i)}});
  std::vector<long long> progress;
  std::mutex progress_lock;
  const Translations t = run_client([&] {
    return translate_items(Json{{"groq", "qk"}}, items, [&](long long done, long long) {
      // Batches run side by side, so the callback guards the list against two reports at the same
      // time.
      std::lock_guard lock(progress_lock);
      progress.push_back(done);
    });
  });
  EXPECT_EQ(t.size(), 41u);
  // Ids sent as numbers come back as string keys.
  EXPECT_EQ(t.at("40"), (Json{{"q", "FR word 40"}}));
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(most, 2);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 41);
}

TEST(BatchTranslation, RetriesWithinTheDeadline) {
  AIScope ai;
  AIDouble server([](const Seen& r, int) -> Scripted {
    if (r.path == "/openai/v1/models") return {200, "{\"data\": [{\"id\": \"llama\"}]}"};
    return {503, "{\"error\": \"overloaded\"}"};
  });
  server.route_all();
  const std::vector<Json> items = {{{"id", "a"}, {"q", "word"}}};
  try {
    run_client([&] { return translate_items(Json{{"groq", "qk"}}, items, {}, 100.0); });
    FAIL();
  } catch (const GeminiBusy& e) {
    EXPECT_EQ(e.message(), BUSY_MESSAGE);
  }
  // Each pause is the longer of the planned one and the provider's rest (30 s, then 40 s); the third
  // (80 s) would end past the 100 s allowed.
  EXPECT_EQ(ai.time->sleeps(), (std::vector<double>{30, 40}));
  // Asked at 0 s, at 30 s and at 70 s; after the third failure the run gives up with the overload
  // error instead of waiting again.
  EXPECT_EQ(server.count("/chat/completions"), 3u);
}

TEST(BatchTranslation, RepliesReadPerKey) {
  const std::map<std::string, Json> wanted = {
      {"3", {{"id", "3"}, {"q", "a"}, {"c", {"x", "y"}}}},
      {"4", {{"id", "4"}, {"q", "b"}, {"r", "c"}}},
  };
  // The numeric id 3 matches the wanted "3", and its later, complete answer replaces the first,
  // which had one choice for two. The unrequested key "a" and the unknown id 9 are ignored. Item 4
  // gets no entry at all, since its "q" is blank and its "r" is not text.
  const auto t = _parse_translations(
      R"([{"id": 3, "q": "A", "c": ["X"], "a": "extra"}, {"id": "9", "q": "Z"}, {"id": "4", "q": "  ", "r": 5}, {"id": 3, "q": "A2", "c": ["X", "Y"]}])",
      wanted);
  EXPECT_EQ(t, (Translations{{"3", {{"q", "A2"}, {"c", {"X", "Y"}}}}}));
  const std::string prompt = _translate_prompt({{{"id", "1"}, {"q", "é"}}});
  EXPECT_EQ(prompt.rfind("Tu es traducteur médical.", 0), 0u);
  // Accented letters are sent as they are, not as escapes.
  EXPECT_EQ(prompt.substr(prompt.rfind("\n\n") + 2), "[{\"id\": \"1\", \"q\": \"é\"}]");
  // With no items there is nothing to ask, so the call returns an empty result without needing a
  // server.
  EXPECT_TRUE(translate_items("k", {}).empty());
}

}  // namespace
}  // namespace korvane

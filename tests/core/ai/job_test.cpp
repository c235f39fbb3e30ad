/*
 * Pins down the life of a card generation that can be paused and resumed: what a KeyJob writes to
 * disk, what restore_plan makes of that record, and what the user reads meanwhile. The fixture
 * gives each test its own temporary folder and builds jobs over a small hand-made plan. Tests
 * drive a job by setting its public fields or by calling methods such as write, save_from_worker,
 * on_paused and close, then compare the results with exact values. The plan is shared between a
 * worker that saves and a GUI that reads, which the last test exercises with a real thread.
 */
#include "core/ai/job.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ai_double.h"
#include "core/ai/pacing.h"
#include "core/clock/clock.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Builds a half-finished plan: the span 0 to 4 is done with 20 of 20 cards and the span 4 to 10
// has 3 of 20, so 17 are still owed. The number of stored cards is chosen by the caller and need
// not match the got values of the spans.
Json plan_with(int cards, int delivered = 0) {
  Json p = {{"v", 1},
            {"kind", "qr"},
            {"count", 40},
            {"length", 10},
            {"total", 40},
            {"jobs", Json::array({{{"a", 0}, {"b", 4}, {"want", 20}, {"got", 20}, {"done", true}},
                                  {{"a", 4}, {"b", 10}, {"want", 20}, {"got", 3}}})},
            {"cards", Json::array()},
            {"providers", {{"gemini", 1}, {"groq", 2}}},
            {"last", "groq"},
            {"delivered", delivered},
            {"skipped", 0}};
  // Questions are numbered from Q0, so a test can tell from the text which cards were skipped.
  for (int i = 0; i < cards; ++i)
    p["cards"].push_back({{"type", "qr"}, {"question", "Q" + std::to_string(i)}, {"reponse", "R"}});
  return p;
}

// The temporary folder goes away with the fixture, so no record survives from one test to the
// next.
class JobTest : public ::testing::Test {
 protected:
  std::string file() const { return dir.path().toStdString() + "/ia_travail_en_cours.json"; }
  // The course text has ten characters but eleven bytes, since é takes two in UTF-8, which shows
  // whether spans are cut by character. The default key starts with AIza so that a test can search
  // the written bytes for it.
  KeyJob job(Json plan = Json::object(),
             std::map<std::string, std::string> keys = {{"gemini", "AIza-typed"}}) {
    return KeyJob("abcdéfghij", std::move(keys), 40, "qr", "Anatomie > Cœur", "cours.pdf", std::move(plan),
                  file());
  }
  QTemporaryDir dir;
};

TEST_F(JobTest, RecordKeepsItsKeyOrderAndNeverAKey) {
  KeyJob j = job(plan_with(2));
  j.reason = "busy";
  j.resume_at = 1767225600.5;
  j.write("paused");
  // The raw bytes are searched before any parsing, so a key would be found wherever it sat in the
  // file, not just in the expected fields.
  const std::string bytes = [&] {
    std::ifstream in(file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_EQ(bytes.find("AIza"), std::string::npos);
  const Json rec = parse_json(bytes);
  std::vector<std::string> keys;
  for (const auto& [k, v] : rec.items()) keys.push_back(k);
  // The expected order is not alphabetical, so this holds only while the writer and the Json type
  // both keep insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "status", "text", "count", "kind", "dest", "source",
                                            "reason", "resume_at", "state"}));
  EXPECT_EQ(rec["status"], "paused");
  EXPECT_EQ(rec["reason"], "busy");
  EXPECT_EQ(rec["resume_at"], 1767225600.5);
  EXPECT_EQ(rec["state"], plan_with(2));
  // A running or ready record carries neither reason nor resume time.
  EXPECT_EQ(j.record("running")["reason"], "");
  EXPECT_TRUE(j.record("ready")["resume_at"].is_null());
}

// After close, the closed state must win over a worker that has not yet seen stop: whatever it
// still sends is dropped, on disk and in memory.
TEST_F(JobTest, AClosedJobIsNeverWrittenAgain) {
  KeyJob j = job();
  j.write("running");
  ASSERT_TRUE(fs::exists(file()));
  j.close();
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(j.stop);
  // This late save carries three cards, yet plan() is still the empty object at the end and no
  // file comes back.
  j.save_from_worker(plan_with(3));
  j.write("paused");
  j.close();  // twice: harmless
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(j.plan(), Json::object());
}

// Keys typed for the job are merged with the stored ones. For gemini both exist and the stored one
// wins, groq exists only as typed and stays, cerebras comes from the store, and the empty mistral
// key is dropped.
TEST_F(JobTest, StoredKeysWinAndEmptyKeysGo) {
  KeyJob j = job({}, {{"gemini", "typed"}, {"groq", "typed-groq"}, {"mistral", ""}});
  EXPECT_EQ(
      j.all_keys({{"gemini", "stored"}, {"cerebras", "cb"}}),
      (std::map<std::string, std::string>{{"cerebras", "cb"}, {"gemini", "stored"}, {"groq", "typed-groq"}}));
  EXPECT_TRUE(job({}, {}).all_keys({}).empty());
}

// A record is usable only if it parses as an object with a non-empty text and a state that is not
// null. Its status and reason then choose the step: ready is shown, a day or auth pause stays a
// pause, and the other pauses tried, like a running or missing status, run again.
TEST_F(JobTest, RestoreReadsEveryRecordKind) {
  struct Case {
    std::string content;
    RestoreStep step;
  };
  const Json st = plan_with(1);
  // Starts from a minimal valid record and lays the case's own fields over it, so each row shows
  // just what decides its step.
  auto rec = [&](Json extra) {
    Json r = {{"v", 1}, {"text", "cours"}, {"state", st}};
    r.update(extra);
    return dump_json(r);
  };
  // The day pause has a resume time of 5 seconds after the epoch, long past, and still restores as
  // a pause: restoring does not start it by itself.
  const std::vector<Case> cases = {
      {"", RestoreStep::none},  // no file
      {"pas du json", RestoreStep::none},
      {"[1, 2]", RestoreStep::none},
      {dump_json(Json{{"text", ""}, {"state", st}}), RestoreStep::none},
      {dump_json(Json{{"text", "cours"}, {"state", nullptr}}), RestoreStep::none},
      {rec({{"status", "ready"}}), RestoreStep::ready},
      {rec({{"status", "paused"}, {"reason", "day"}, {"resume_at", 5.0}}), RestoreStep::pause},
      {rec({{"status", "paused"}, {"reason", "auth"}}), RestoreStep::pause},
      {rec({{"status", "paused"}, {"reason", "busy"}}), RestoreStep::run},
      {rec({{"status", "paused"}, {"reason", "error"}}), RestoreStep::run},
      {rec({{"status", "running"}}), RestoreStep::run},
      {rec(Json::object()), RestoreStep::run},
  };
  for (const auto& c : cases) {
    // The file of the previous case must go first, or the case with empty content would find it
    // instead of no file.
    fs::remove(file());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before restore_plan opens it.
    if (!c.content.empty()) std::ofstream(file(), std::ios::binary) << c.content;
    const RestorePlan p = restore_plan(file());
    EXPECT_EQ(p.step, c.step) << c.content;
    if (!c.content.empty()) {
      std::ifstream in(file(), std::ios::binary);
      // Restoring only reads: even a record that is rejected must keep its exact bytes.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
    }
  }
  // This record has no count, kind, dest or source of its own, so the checks below show what fills
  // the gaps. The state has no dest either, which makes "Fiches IA" a default.
  fs::remove(file());
  std::ofstream(file(), std::ios::binary)
      << rec({{"status", "paused"}, {"reason", "day"}, {"resume_at", 5.5}});
  const RestorePlan p = restore_plan(file());
  EXPECT_EQ(p.count, 40);
  EXPECT_EQ(p.kind, "qr");
  EXPECT_EQ(p.dest, "Fiches IA");
  EXPECT_TRUE(p.source.is_null());
  EXPECT_EQ(p.resume_at, 5.5);
  EXPECT_EQ(p.state, st);
}

// Covers the pill for each state, with the clock fixed at 8:00 on 15 January 2026 so that today
// and tomorrow have a definite meaning.
TEST_F(JobTest, PillFollowsEveryState) {
  ManualClock* clock = new ManualClock(QDateTime(QDate(2026, 1, 15), QTime(8, 0)));
  DefaultClockScope scope{ClockRef(clock)};
  // Both times are built in local time, like the clock's own, so they fall on the same day and on
  // the next one in whatever zone the test runs.
  const double at905 = double(QDateTime(QDate(2026, 1, 15), QTime(9, 5)).toSecsSinceEpoch());
  const double tomorrow = double(QDateTime(QDate(2026, 1, 16), QTime(7, 0)).toSecsSinceEpoch());
  struct Case {
    std::string state, reason, note, provider;
    std::optional<double> at;
    std::string text, background;
  };
  const std::string violet = "rgba(124, 58, 237, 235)", amber = "rgba(217, 119, 6, 240)";
  // The plan below has 3 cards with 1 delivered, which gives "3 / 40" for progress but "2 fiches
  // prêtes" for the day pause. An unknown provider adds no name, a waiting note takes the
  // provider's place, and an unknown reason reads like an ordinary pause.
  const std::vector<Case> cases = {
      {"running", "", "", "", {}, "🤖  Fiches IA… 3 / 40", violet},
      {"running", "", "", "nobody", {}, "🤖  Fiches IA… 3 / 40", violet},
      {"running", "", "", "groq", {}, "🤖  Fiches IA… 3 / 40 · Groq", violet},
      {"running", "", "attente", "groq", {}, "⏳  Fiches IA… 3 / 40 · patience", violet},
      {"paused", "day", "", "", {}, "🌙  2 fiches prêtes — Voir · Gemini a fini pour aujourd'hui", amber},
      {"paused", "offline", "", "", {}, "📶  Fiches IA 3 / 40 · en attente d'Internet", amber},
      {"paused", "auth", "", "", {}, "🔑  Fiches IA 3 / 40 · clé à vérifier", amber},
      {"paused", "busy", "", "", {}, "⏸  Fiches IA 3 / 40 · en pause", amber},
      {"paused", "busy", "", "", at905, "⏸  Fiches IA 3 / 40 · reprise vers 9 h 05", amber},
      {"paused", "busy", "", "", tomorrow, "⏸  Fiches IA 3 / 40 · reprise demain vers 7 h 00", amber},
      {"paused", "stopped", "", "", {}, "⏸  Fiches IA 3 / 40 · en pause", amber},
      {"paused", "weird", "", "", {}, "⏸  Fiches IA 3 / 40 · en pause", amber},
  };
  for (const auto& c : cases) {
    KeyJob j = job(plan_with(3, 1));
    j.state = c.state;
    j.reason = c.reason;
    j.note = c.note;
    j.provider = c.provider;
    j.resume_at = c.at;
    const PillLook look = pill_look(j);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.background, c.background) << c.text;
    // A paused pill uses the short form of the pause text as its tip, so the two must change
    // together.
    if (c.state == "paused") {
      EXPECT_EQ(look.tooltip, pause_text(j, true)) << c.text;
    }
  }
  KeyJob ready = job(plan_with(3));
  ready.state = "ready";
  // The ready pill is checked with result filled from undelivered(), as state alone does not
  // supply the cards to count.
  ready.result = ready.undelivered();
  EXPECT_EQ(pill_look(ready).text, "✅  3 fiches prêtes — Voir");
  EXPECT_EQ(pill_look(ready).background, "rgba(22, 163, 74, 240)");
}

// The ready count agrees with its number and groups its digits, in the pill and in its tip.
TEST_F(JobTest, ReadyCountsAgreeAndGroupTheirDigits) {
  // One card checks the singular, two the plural of noun and adjective, and 12345 the grouping.
  // The group separator is U+202F, a narrow no-break space, and the tip has a no-break space
  // before its colon; an ordinary space would fail the comparison.
  struct Case {
    int cards;
    std::string ready, day, tip;
  };
  const std::vector<Case> cases = {
      {1, "✅  1 fiche prête — Voir", "🌙  1 fiche prête — Voir · Gemini a fini pour aujourd'hui",
       "Gemini a fini son quota gratuit du jour\u00a0: 1 fiche prête à relire."},
      {2, "✅  2 fiches prêtes — Voir", "🌙  2 fiches prêtes — Voir · Gemini a fini pour aujourd'hui",
       "Gemini a fini son quota gratuit du jour\u00a0: 2 fiches prêtes à relire."},
      {12345, "✅  12\u202f345 fiches prêtes — Voir",
       "🌙  12\u202f345 fiches prêtes — Voir · Gemini a fini pour aujourd'hui",
       "Gemini a fini son quota gratuit du jour\u00a0: 12\u202f345 fiches prêtes à relire."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    // The same number goes through two paths: a ready job counts its result, while a day pause
    // counts the undelivered cards of its plan.
    KeyJob ready = job(plan_with(c.cards));
    ready.state = "ready";
    ready.result = ready.undelivered();
    EXPECT_EQ(pill_look(ready).text, c.ready);
    KeyJob day = job(plan_with(c.cards));
    day.state = "paused";
    day.reason = "day";
    EXPECT_EQ(pill_look(day).text, c.day);
    EXPECT_EQ(pill_look(day).tooltip, c.tip);
  }
}

// With true as second argument pause_text gives the short form; without it, the reason may add
// what happens next or what the user can do. For "stopped" both forms are the same sentence.
TEST_F(JobTest, PauseTextsAreCalm) {
  KeyJob j = job(plan_with(0));
  j.got = 0;
  j.reason = "day";
  EXPECT_TRUE(pause_text(j).starts_with(
      "Gemini a utilisé tout son quota gratuit d'aujourd'hui (0 / 40 fiches rédigées). Rien n'est perdu."));
  EXPECT_TRUE(pause_text(j).ends_with("(Gemini revient demain.)"));
  j.reason = "busy";
  EXPECT_EQ(pause_text(j),
            "Les IA sont très demandées en ce moment. Rien n'est perdu.\nLa génération reprend toute seule "
            "bientôt. Vous pouvez aussi relire tout de suite les fiches prêtes.");
  j.got = 12;
  j.reason = "stopped";
  EXPECT_EQ(pause_text(j), "Génération en pause. Vos 12 fiches déjà rédigées sont gardées.");
  EXPECT_EQ(pause_text(j, true), pause_text(j));
  j.reason = "error";
  j.error = AIPaused("Un souci est survenu.", {}, "error");
  EXPECT_EQ(pause_text(j, true), "Un souci est survenu.");
  EXPECT_EQ(pause_text(j),
            "Un souci est survenu.\nVos 12 fiches déjà rédigées sont gardées.\nVous pouvez réessayer, ou "
            "finir sans clé avec ChatGPT.");
  // An error pause without a stored error falls back on a general sentence instead of an empty
  // one.
  j.error.reset();
  EXPECT_EQ(pause_text(j, true), "La génération n'a pas abouti.");

  // error_text keeps the message of AIPaused and AIError, which are already written for the user.
  // The raw text of GeminiBusy and of a standard exception is replaced, so "brut 503" and "x"
  // never appear.
  EXPECT_EQ(error_text(std::make_exception_ptr(AIPaused("Pause.", {}, "day"))), "Pause.");
  EXPECT_TRUE(error_text(std::make_exception_ptr(GeminiBusy("brut 503")))
                  .starts_with("Les IA sont toutes très demandées"));
  EXPECT_EQ(error_text(std::make_exception_ptr(AIError("Clé ?"))), "Clé ?");
  EXPECT_EQ(error_text(std::make_exception_ptr(std::runtime_error("x"))),
            "La génération n'a pas abouti. Réessayez dans quelques minutes.");
}

TEST_F(JobTest, RemainingCourseAndUndeliveredCards) {
  KeyJob j = job(plan_with(5, 2));
  // Only the unfinished span is left, characters 4 to 10, and it owes 20 - 3 = 17 cards. Cutting
  // by bytes would lose the last letter, because of é.
  EXPECT_EQ(j.remaining_text(), (std::pair<std::string, long long>{"éfghij", 17}));
  Json two = plan_with(0);
  two["jobs"][0]["done"] = false;
  two["jobs"][0]["got"] = 25;  // more than wanted: owes nothing
  // With both spans open their texts are joined by a line break. The first one owes 20 - 25,
  // counted as 0 and not as -5, so the total stays 17.
  EXPECT_EQ(job(two).remaining_text(), (std::pair<std::string, long long>{"abcd\néfghij", 17}));
  EXPECT_EQ(job(Json{{"cards", Json::array()}}).remaining_text(), (std::pair<std::string, long long>{"", 0}));

  // Delivered cards are counted from the front of the list: with 5 cards and 2 delivered, Q2 to Q4
  // remain.
  const CardBatch rest = j.undelivered();
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest[0]["question"], "Q2");
  EXPECT_EQ(rest.providers, (std::map<std::string, int>{{"gemini", 1}, {"groq", 2}}));
  // A delivered count of 9 for 2 cards gives an empty batch instead of reading past the end, and
  // the batch still names its providers.
  const CardBatch none = job(plan_with(2, 9)).undelivered();
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.providers.size(), 2u);

  // Settling the two cards that were shown leaves the third, which arrived later, ready.
  KeyJob k = job(plan_with(2));
  k.save_from_worker(plan_with(3));
  // The argument is the number of cards that were shown, not the current size of the plan: 3 - 2
  // leaves 1.
  k.mark_delivered(2);
  EXPECT_EQ(k.plan()["delivered"], 2);
  EXPECT_EQ(k.undelivered().size(), 1u);
}

TEST_F(JobTest, FailuresBecomePausesAndTheClockResumesOnlyWhatMay) {
  // The scope supplies a controlled time, which the exact comparison with _wall() + 600 needs:
  // both sides must read the same instant.
  AIScope ai;
  KeyJob j = job(plan_with(0));
  j.got = 0;
  // With no card written, an unexpected failure becomes an error pause without a resume time. An
  // empty exception text is replaced by a sentence.
  AIPaused p = j.pause_for(std::make_exception_ptr(std::runtime_error("")));
  EXPECT_EQ(p.reason, "error");
  EXPECT_EQ(p.message(), "Un souci est survenu.");
  EXPECT_FALSE(p.resume_at);
  j.got = 12;
  // With 12 cards written, the unexpected failure becomes a busy pause that may resume after 600
  // seconds. An AIPaused, next, passes through with its own reason and time.
  p = j.pause_for(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_EQ(p.reason, "busy");
  EXPECT_EQ(p.resume_at, _wall() + 600);
  p = j.pause_for(std::make_exception_ptr(AIPaused("Quota.", {}, "day", 77.0)));
  EXPECT_EQ(p.reason, "day");
  EXPECT_EQ(p.resume_at, 77.0);

  // The journal names the failure's kind in words, never a compiler's type name.
  std::vector<std::string> journal;
  AI_LOG = [&](const std::string& line) { journal.push_back(line); };
  j.pause_for(std::make_exception_ptr(AIError("Aucune fiche.", "• Gemini\u00a0: 500 · Internal")));
  j.pause_for(std::make_exception_ptr(std::runtime_error("boom")));
  // The hook is global and refers to the local journal, so it must be cleared before that vector
  // goes out of scope.
  AI_LOG = nullptr;
  EXPECT_EQ(journal,
            (std::vector<std::string>{
                "Génération IA\u00a0: erreur de l'IA\u00a0: Aucune fiche. (• Gemini\u00a0: 500 · Internal)",
                "Génération IA\u00a0: erreur interne\u00a0: boom"}));

  struct Case {
    std::string reason;
    std::optional<double> at;
    double now;
    bool due;
  };
  // The resume time itself already counts as due: 99 is too early for 100, while 100 is enough. A
  // missing time or a time of 0 never becomes due, and neither do the auth and error reasons,
  // whatever their time.
  for (const Case& c : std::vector<Case>{{"busy", 100, 99, false},
                                         {"busy", 100, 100, true},
                                         {"offline", 100, 500, true},
                                         {"day", 100, 500, true},
                                         {"day", {}, 500, false},
                                         {"busy", 0, 500, false},
                                         {"auth", 100, 500, false},
                                         {"error", 100, 500, false}}) {
    j.on_paused(AIPaused({}, {}, c.reason, c.at));
    EXPECT_EQ(j.due(c.now), c.due) << c.reason << " " << c.now;
  }
  // on_paused left a resume time behind; once the job runs, that time must no longer matter.
  j.state = "running";
  EXPECT_FALSE(j.due(1e12));
}

// The job starts with a plan that has both fields, and each saved plan has them too, so a read
// that lacked one would mean the plan was seen halfway through a change.
TEST_F(JobTest, TheGuiReadsWholePlansWhileTheWorkerSaves) {
  KeyJob j = job(plan_with(0));
  std::thread worker([&] {
    for (int i = 1; i <= 60; ++i) j.save_from_worker(plan_with(i));
  });
  for (int i = 0; i < 200; ++i) {
    // Both checks look at one local copy, so a save that lands between them cannot mix two plans.
    const Json p = j.plan();
    ASSERT_TRUE(p.contains("cards"));
    ASSERT_EQ(p["jobs"].size(), 2u);
  }
  worker.join();
  // After the join no save is left to come, so memory and file must both hold the sixtieth plan.
  EXPECT_EQ(j.plan()["cards"].size(), 60u);
  EXPECT_EQ(parse_json([&] {
              std::ifstream in(file(), std::ios::binary);
              return std::string(std::istreambuf_iterator<char>(in), {});
            }())["state"]["cards"]
                .size(),
            60u);
}

}  // namespace
}  // namespace korvane

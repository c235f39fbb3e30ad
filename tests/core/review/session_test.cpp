#include "core/review/session.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../support/revlog_size.h"
#include "../state/state_fixture.h"
#include "core/clock/clock.h"
#include "core/srs/srs.h"
#include "core/srs/srs_stats.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "core/storage/review_log.h"

namespace korvane::testing {
namespace {

using srs::Grade;

// The session's counts, in the order of the grades.
std::array<int, 4> counted(const ReviewSession& s) {
  std::array<int, 4> out{};
  for (size_t i = 0; i < srs::GRADES.size(); ++i) out[i] = s.count(srs::GRADES[i].grade);
  return out;
}

// A card already learned, last seen on `last` with the given stability, due today (2026-01-15).
FicheRef learned(const std::string& q, const std::string& last, double stability) {
  return card({{"question", q},
               {"interval", 5},
               {"repetition", 2},
               {"fsrs", {{"s", stability}, {"d", 5.0}, {"last", last}, {"reps", 2}}},
               {"revlog", Json::array({Json::array({last, 3, 0})})}});
}

FicheRef card_asking(const std::string& q, Json fields = Json::object()) {
  fields["question"] = q;
  return card(std::move(fields));
}

// Whole sessions over a real state in a folder of its own, with the steady clock moved by hand.
struct Session : StateTest {
  ManualClock steady{QDateTime(QDate(2026, 1, 15), QTime(10, 30)), 1000.0};
  std::unique_ptr<AppState> st = make();

  FicheListRef module(const std::string& name, FicheList cards) {
    st->data[name] = make_fiche_list(std::move(cards));
    return st->data.get(name);
  }
  // What the window does for one grade: the answer, the grade, then on to the next card.
  void grade(ReviewSession& s, Grade g) {
    s.reveal();
    ASSERT_TRUE(s.rate(g));
    s.move_on();
    s.settle();
  }
  int reviews_today() const {
    st->finish_writes();  // the history is written on the state's background writer
    if (!exists("historique_revisions.json")) return 0;
    return read_json("historique_revisions.json").value("2026-01-15", 0);
  }
};

TEST_F(Session, OrderCountsAndATimedReturn) {
  // Cards seen today first, then the weakest memory, then new cards in the caller's order;
  // entries that are no cards are left out.
  FicheRef fresh = card_asking("new1"), weak = learned("weak", "2026-01-05", 2.0),
           strong = learned("strong", "2026-01-12", 30.0), today = learned("today", "2026-01-15", 3.0),
           fresh2 = card_asking("new2");
  module("Anatomie", {fresh, weak, make_fiche(Json("texte")), strong, today, fresh2});
  ReviewSession s(*st, steady, "Anatomie", *st->fiches("Anatomie"));
  EXPECT_EQ(s.queue(), (FicheList{today, weak, strong, fresh, fresh2}));
  EXPECT_EQ(counted(s), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(s.settle(), today);
  EXPECT_EQ(s.total(), 5);
  EXPECT_EQ(s.left(), 5);

  // A grade before the answer is ignored entirely.
  EXPECT_FALSE(s.rate(Grade::good));
  EXPECT_EQ(revlog_size(*today), 1u);
  EXPECT_EQ(reviews_today(), 0);

  // The answer twice is shown once; previews are the engine's with the module's load.
  EXPECT_TRUE(s.reveal());
  EXPECT_FALSE(s.reveal());
  const srs::DueLoad load = srs::due_load(*st->data.get("Anatomie"), "2026-01-15");
  EXPECT_EQ(s.preview_days(Grade::easy), srs::preview_days(*today, "easy", st->config, "2026-01-15", &load));

  // "again": the card waits its ten minutes; history at once, the cards file later.
  const auto graded = s.rate(Grade::again);
  ASSERT_TRUE(graded);
  EXPECT_EQ(graded->card, today);
  EXPECT_EQ(graded->module, "Anatomie");
  EXPECT_FALSE(s.answered());
  EXPECT_FALSE(s.rate(Grade::again));
  ASSERT_EQ(s.waiting().size(), 1u);
  EXPECT_EQ(s.waiting()[0], std::make_pair(1000.0 + 600, today));
  EXPECT_EQ(reviews_today(), 1);
  EXPECT_TRUE(st->save_pending());
  EXPECT_FALSE(exists("modules_fiches.json"));
  s.move_on();
  EXPECT_EQ(s.settle(), weak);
  EXPECT_EQ(s.total(), 6);
  EXPECT_EQ(s.left(), 5);

  grade(s, Grade::good);
  // Ten minutes on, the forgotten card's time has come: it comes right at the current position.
  steady.advance(600);
  grade(s, Grade::easy);
  EXPECT_EQ(s.current(), today);
  EXPECT_EQ(s.queue(), (FicheList{today, weak, strong, today, fresh, fresh2}));
  EXPECT_TRUE(s.waiting().empty());
  EXPECT_EQ(s.upcoming(3), (FicheList{today, fresh, fresh2}));
  EXPECT_EQ(counted(s), (std::array<int, 4>{1, 0, 1, 1}));
  EXPECT_EQ(reviews_today(), 3);
}

TEST_F(Session, ReturnsComeBackInTimeOrderAtTheCurrentPosition) {
  FicheRef a = card_asking("a"), b = card_asking("b"), x = card_asking("x"), y = card_asking("y");
  module("Anatomie", {a, b, x, y});
  ReviewSession s(*st, steady, "Anatomie", {a, b, x, y});
  grade(s, Grade::again);  // a back at +600
  steady.advance(100);
  grade(s, Grade::again);  // b back at +700
  EXPECT_EQ(s.current(), x);
  // Neither is due yet: x is followed by y.
  steady.advance(550);
  grade(s, Grade::easy);
  EXPECT_EQ(s.current(), a);
  EXPECT_EQ(s.waiting().size(), 1u);
  steady.advance(1000);
  grade(s, Grade::easy);  // a leaves; b's time has come: it comes before y
  EXPECT_EQ(s.current(), b);
  EXPECT_EQ(s.queue(), (FicheList{a, b, x, a, b, y}));

  // Several returns ready at once come earliest first, whatever order they were graded in.
  FicheRef p = card_asking("p"), q = card_asking("q"), r = card_asking("r"), z = card_asking("z");
  module("Rein", {p, q, r, z});
  ReviewSession t(*st, steady, "Rein", {p, q, r, z});
  grade(t, Grade::hard);   // p back after 15 minutes
  grade(t, Grade::again);  // q back after 10 minutes, so before p
  steady.advance(1000);
  grade(t, Grade::easy);
  EXPECT_EQ(t.queue(), (FicheList{p, q, r, q, p, z}));
}

TEST_F(Session, TheQueueNeverWaitsForATimedReturn) {
  FicheRef a = card_asking("a"), b = card_asking("b");
  module("Anatomie", {a, b});
  ReviewSession s(*st, steady, "Anatomie", {a, b});
  grade(s, Grade::again);
  steady.advance(5);
  grade(s, Grade::again);
  // Both wait; the earlier comes at once, then the other.
  EXPECT_EQ(s.current(), a);
  EXPECT_EQ(s.waiting().size(), 1u);
  grade(s, Grade::easy);
  EXPECT_EQ(s.current(), b);
  // The last card graded "again" comes back at once; undo then leaves it once, on its question.
  grade(s, Grade::again);
  EXPECT_EQ(s.current(), b);
  EXPECT_EQ(s.queue().size(), 5u);
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.queue().size(), 4u);
  EXPECT_EQ(s.settle(), b);
  EXPECT_EQ(s.position(), 3);
  EXPECT_TRUE(s.waiting().empty());
  grade(s, Grade::easy);
  EXPECT_EQ(s.settle(), nullptr);
  EXPECT_TRUE(s.finish());
  EXPECT_FALSE(s.finish());
  // A closed session takes nothing back.
  EXPECT_FALSE(s.undo());
}

TEST_F(Session, UndoPutsTheWholeEarlierRecordBackIntoTheSameCard) {
  FicheRef a = card_asking("a"), b = card_asking("b"), c = card_asking("c");
  module("Anatomie", {a, b, c});
  ReviewSession s(*st, steady, "Anatomie", {a, b, c});
  const Fiche a_before = *a;
  grade(s, Grade::easy);
  const Fiche b_before = *b;
  grade(s, Grade::hard);
  ASSERT_EQ(s.waiting().size(), 1u);
  EXPECT_EQ(reviews_today(), 2);
  // A change made since (a star) goes too: the record is the snapshot again, in the same object.
  (*b)["favori"] = true;
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(*b, b_before);
  EXPECT_EQ(st->data.get("Anatomie")->at(1), b);
  EXPECT_TRUE(s.waiting().empty());
  EXPECT_EQ(s.current(), b);
  EXPECT_FALSE(s.answered());
  EXPECT_EQ(s.count(Grade::hard), 0);
  EXPECT_EQ(reviews_today(), 1);
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(*a, a_before);
  EXPECT_EQ(s.current(), a);
  EXPECT_EQ(counted(s), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(reviews_today(), 0);
  // Nothing left to undo: nothing happens.
  EXPECT_FALSE(s.undo());
  EXPECT_EQ(s.position(), 0);
}

TEST_F(Session, LeechesAreCountedAndUndone) {
  FicheRef a = card_asking("a", {{"interval", 12},
                                 {"repetition", 6},
                                 {"lapses", 7},
                                 {"fsrs", {{"s", 12.0}, {"d", 7.0}, {"last", "2026-01-03"}, {"reps", 6}}}});
  FicheRef b = card_asking("b");
  module("Anatomie", {a, b});
  ReviewSession s(*st, steady, "Anatomie", {a, b});
  grade(s, Grade::again);
  EXPECT_EQ((*a)["leech"], true);
  EXPECT_EQ(s.leeches(), 1);
  EXPECT_EQ(s.record(std::nullopt)["leeches"], 1);
  s.undo();
  EXPECT_EQ(s.leeches(), 0);
  EXPECT_FALSE(a->contains("leech"));
  EXPECT_EQ((*a)["lapses"], 7);
}

TEST_F(Session, PauseHintOnceAtTwentyFiveMinutesWhenSwitchedOnThen) {
  FicheRef a = card_asking("a");
  module("Anatomie", {a});
  ReviewSession s(*st, steady, "Anatomie", {a});
  steady.advance(1499);
  EXPECT_FALSE(s.take_pause_hint());
  steady.advance(1);
  EXPECT_TRUE(s.take_pause_hint());
  EXPECT_FALSE(s.take_pause_hint());

  // Switched off at that moment: never in this session, even once switched on again.
  st->config["pause_hint"] = false;
  ReviewSession quiet(*st, steady, "Anatomie", {a});
  steady.advance(2000);
  EXPECT_FALSE(quiet.take_pause_hint());
  EXPECT_TRUE(quiet.pause_hinted());
  st->config["pause_hint"] = true;
  EXPECT_FALSE(quiet.take_pause_hint());
}

TEST_F(Session, TheRecordOfTheSession) {
  FicheRef a = card_asking("a", {{"favori", true}}), b = card_asking("b"), later = card_asking("later");
  module("Anatomie > Cœur", {a, b, later});
  ReviewSession s(*st, steady, "Anatomie > Cœur", {a, b}, QString("os"));
  grade(s, Grade::easy);
  grade(s, Grade::again);
  s.add_badges({"b1", "b2", "b1"});
  steady.advance(90.5);
  const Json record = s.record(QString("🐱  Mimi"));
  EXPECT_EQ(record, Json({{"counts", {{"again", 1}, {"hard", 0}, {"good", 0}, {"easy", 1}}},
                          {"seconds", 90.5},
                          {"leeches", 0},
                          {"streak", 1},
                          {"badges", {"b1", "b2"}},
                          {"pet", "🐱  Mimi"},
                          {"module", "Anatomie > Cœur"},
                          {"module_name", "Cœur"},
                          {"scope", "Cœur  ·  mot-clé « os »"},
                          {"remaining", 2}}));
  EXPECT_TRUE(s.record(std::nullopt)["pet"].is_null());

  struct Case {
    std::string module;
    std::optional<QString> label;
    std::string name, scope;
  };
  for (const Case& c : std::vector<Case>{
           {"Anatomie > Cœur", std::nullopt, "Cœur", "Cœur"},
           {"Anatomie > Cœur", QString(), "Cœur", "Cœur"},
           {"Anatomie > Cœur", QString("⏩ en avance (3 j)"), "Cœur", "Cœur  ·  ⏩ en avance (3 j)"},
           {FAV_KEY, std::nullopt, "⭐ Favoris", "⭐ Favoris"},
       }) {
    const Json r = ReviewSession(*st, steady, c.module, {a}, c.label).record(std::nullopt);
    EXPECT_EQ(r["module_name"], c.name) << c.module;
    EXPECT_EQ(r["scope"], c.scope) << c.module;
  }
}

TEST_F(Session, FavouritesAreCountedForTheirOwnModule) {
  FicheRef a = card_asking("a", {{"favori", true}});
  module("Anatomie > Cœur", {a});
  ReviewSession s(*st, steady, FAV_KEY, {a});
  s.reveal();
  const auto graded = s.rate(Grade::easy);
  ASSERT_TRUE(graded);
  EXPECT_EQ(graded->module, "Anatomie > Cœur");
  EXPECT_EQ(st->history().last_module(), "Anatomie > Cœur");
}

// The module a starred card is graded under, and the load its previews use, follow the card when it
// moves to another module or leaves them all, whether the session was told of the change (as the
// window tells it after an edit) or not.
TEST_F(Session, TheModuleOfACardFollowsItWhenItMovesOrGoes) {
  using Lists = std::pair<FicheListRef, FicheListRef>;
  struct Case {
    const char* change;
    std::function<void(const Lists&, const FicheRef&)> act;
    std::optional<std::string> module;
  } cases[] = {
      {"moved to the next module",
       [](const Lists& l, const FicheRef& x) {
         std::erase(*l.first, x);
         l.second->push_back(x);
       },
       "Rein"},
      {"put in place of another card of the next module",
       [](const Lists& l, const FicheRef& x) {
         std::swap((*l.first)[1], (*l.second)[1]);
         (void)x;
       },
       "Rein"},
      {"an earlier card of its module deleted",
       [](const Lists& l, const FicheRef&) { l.first->erase(l.first->begin()); }, "Anatomie"},
      {"deleted", [](const Lists& l, const FicheRef& x) { std::erase(*l.first, x); }, std::nullopt},
  };
  for (const Case& c : cases)
    for (const bool told : {true, false}) {
      const std::string what = std::string(c.change) + (told ? ", told" : ", untold");
      FicheRef x = card_asking("x", {{"favori", true}}), y = card_asking("y", {{"favori", true}});
      const Lists lists{module("Anatomie", {card_asking("a0"), x, y}),
                        module("Rein", {card_asking("r0"), card_asking("r1")})};
      ReviewSession s(*st, steady, FAV_KEY, {x, y});
      ASSERT_EQ(s.current(), x) << what;
      s.reveal();
      ASSERT_TRUE(s.answer_load()) << what;
      c.act(lists, x);
      if (told) {
        s.cards_changed();
        const std::optional<srs::DueLoad> count = s.module_load(x);
        if (c.module)
          EXPECT_EQ(s.answer_load() ? *s.answer_load() : srs::DueLoad{}, *count) << what;
        else
          EXPECT_EQ(s.answer_load(), nullptr) << what;
      }
      const auto graded = s.rate(Grade::good);
      ASSERT_TRUE(graded) << what;
      EXPECT_EQ(graded->module, c.module) << what;
      EXPECT_EQ(st->module_of(x), c.module) << what;
    }
}

TEST_F(Session, CardsGoneFromTheCollectionLeaveTheQueue) {
  FicheRef a = card_asking("a"), b = card_asking("b"), c = card_asking("c");
  FicheListRef list = module("Anatomie", {a, b, c});
  ReviewSession s(*st, steady, "Anatomie", {a, b, c});
  grade(s, Grade::again);
  grade(s, Grade::easy);
  grade(s, Grade::easy);
  // a came back and stands twice in the queue, once already presented.
  ASSERT_EQ(s.current(), a);
  ASSERT_EQ(s.position(), 3);
  std::erase(*list, a);
  s.forget_undo(a);
  s.keep_alive({b.get(), c.get()});
  EXPECT_EQ(s.queue(), (FicheList{b, c}));
  EXPECT_EQ(s.position(), 2);
  EXPECT_EQ(s.undo_steps().size(), 2u);
  EXPECT_EQ(s.settle(), nullptr);

  // A card waiting for its time goes too.
  ReviewSession t(*st, steady, "Anatomie", {b, c});
  grade(t, Grade::again);
  ASSERT_EQ(t.waiting().size(), 1u);
  t.keep_alive({c.get()});
  EXPECT_TRUE(t.waiting().empty());
  EXPECT_EQ(t.queue(), FicheList{c});
  EXPECT_EQ(t.current(), c);
}

TEST_F(Session, TheKeptLoadsStayANewCountThroughGradesUndosEditsAndDeletions) {
  // Two modules with cards due over the coming days, so that grades are balanced against them; the
  // session takes cards of both (as the starred one does), among them one studied ahead, already
  // counted on its later day.
  auto spread = [](const std::string& prefix, int n, int first_day) {
    FicheList out;
    for (int i = 0; i < n; ++i)
      out.push_back(card_asking(
          prefix + std::to_string(i),
          {{"due_date", QDate(2026, 1, first_day + i % 12).toString(Qt::ISODate).toStdString()}}));
    return out;
  };
  FicheRef a1 = learned("a1", "2026-01-05", 8.0), a2 = learned("a2", "2026-01-10", 4.0);
  FicheRef ahead = learned("ahead", "2026-01-12", 9.0);
  (*ahead)["due_date"] = "2026-01-20";
  FicheRef a3 = learned("a3", "2026-01-01", 20.0), b1 = learned("b1", "2026-01-08", 6.0),
           b2 = learned("b2", "2026-01-11", 3.0), fresh = card_asking("fresh");
  FicheList anatomie = spread("ana", 30, 16), rein = spread("rein", 20, 17);
  const FicheRef background = anatomie[3];
  anatomie.insert(anatomie.end(), {a1, a2, a3, ahead, fresh});
  rein.insert(rein.end(), {b1, b2});
  FicheListRef ana = module("Anatomie", anatomie);
  module("Rein", rein);
  ReviewSession s(*st, steady, FAV_KEY, {a1, b1, ahead, a2, b2, a3, fresh});

  // The answer on screen is graded against exactly what a count over its whole module gives now.
  auto shown_load_is_a_new_count = [&](const std::string& step) {
    ASSERT_TRUE(s.settle()) << step;
    s.reveal();
    const std::optional<srs::DueLoad> fresh_count = s.module_load(s.current());
    ASSERT_TRUE(fresh_count) << step;
    EXPECT_EQ(s.answer_load() ? *s.answer_load() : srs::DueLoad{}, *fresh_count) << step;
    for (const auto& g : srs::GRADES)
      EXPECT_EQ(s.preview_days(g.grade),
                srs::preview_days(*s.current(), g.name, st->config, st->today(), &*fresh_count))
          << step << " " << g.name;
  };
  auto step = [&](const std::string& name, const std::function<void()>& act) {
    act();
    shown_load_is_a_new_count(name);
  };
  // Every card of the session is graded once at least: both modules, and the card studied ahead
  // leaving its later day.
  step("start", [] {});
  step("first grade", [&] { grade(s, Grade::good); });
  step("second grade", [&] { grade(s, Grade::easy); });
  step("third grade", [&] { grade(s, Grade::hard); });
  step("undo", [&] { ASSERT_TRUE(s.undo()); });
  step("second undo", [&] { ASSERT_TRUE(s.undo()); });
  step("graded again", [&] { grade(s, Grade::good); });
  step("graded again, then on", [&] { grade(s, Grade::hard); });
  step("an edit moves a card the session does not hold", [&] {
    (*background)["due_date"] = "2026-01-25";
    s.cards_changed();
  });
  step("an edit moves the card on screen", [&] {
    (*s.current())["due_date"] = "2026-01-18";
    s.cards_changed();
  });
  step("a deletion", [&] {
    std::erase(*ana, anatomie[5]);
    FicheIds alive;
    for (const auto& [name, list] : st->data)
      for (const auto& f : *list) alive.insert(f.get());
    s.keep_alive(alive);
  });
  step("graded after the edits", [&] { grade(s, Grade::easy); });
  step("graded across midnight", [&] {
    steady.advance(15 * 3600.0);
    grade(s, Grade::good);
  });
  step("graded on the new day", [&] { grade(s, Grade::again); });
}

// Cards read from the cards file keep their review logs compact in memory. The same cards held as
// plain lists, in a state of their own, go through the same session: the readers of the logs, the
// grades, the undo and the saves give byte for byte the same file.
TEST_F(StateTest, CompactReviewLogsGradeUndoAndSaveAsPlainLists) {
  ManualClock steady{QDateTime(QDate(2026, 1, 15), QTime(10, 30)), 1000.0};
  const auto cards = [] {
    FicheRef long_log = learned("a", "2026-01-05", 2.0);
    (*long_log)["revlog"] = parse_json(R"([["2025-12-20",3,-1],["2025-12-28",1,8],["2026-01-05",3,8]])");
    FicheList out{long_log, learned("b", "2026-01-12", 30.0), card_asking("c"),
                  learned("d", "2026-01-10", 1.0)};
    for (size_t i = 0; i < out.size(); ++i) (*out[i])["uid"] = "00000000000000a" + std::to_string(i);
    return out;
  };
  ModuleCollection on_disk;
  on_disk.set("Anatomie", make_fiche_list(cards()));
  const std::string text = dump_json(on_disk);
  write("modules_fiches.json", text);
  std::unique_ptr<AppState> read = make();
  ASSERT_TRUE(is_compact_log((*read->data.get("Anatomie")->front())["revlog"]));

  QTemporaryDir other_dir;
  AppStateOptions other = options();
  other.data_dir = other_dir.path().toStdString();
  auto plain = std::make_unique<AppState>(other);
  plain->data.set("Anatomie", make_fiche_list(cards()));
  ASSERT_TRUE((*plain->data.get("Anatomie")->front())["revlog"].is_array());

  const auto saved = [](AppState& st, const std::string& folder) {
    st.save_data();
    st.finish_writes();
    std::ifstream in(fs::path(folder) / "modules_fiches.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Saved unchanged, the file is what was read.
  EXPECT_EQ(saved(*read, dir.path().toStdString()), text);

  for (AppState* st : {read.get(), plain.get()}) {
    const FicheList& list = *st->data.get("Anatomie");
    for (size_t i = 0; i < list.size(); ++i) {
      const FicheRef& twin = (st == read.get() ? plain : read)->data.get("Anatomie")->at(i);
      EXPECT_EQ(srs::full_history(*list[i]), srs::full_history(*twin)) << i;
      EXPECT_EQ(srs::replay(*list[i], srs::DEFAULT_WEIGHTS), srs::replay(*twin, srs::DEFAULT_WEIGHTS)) << i;
      EXPECT_EQ(srs::is_new(*list[i]), srs::is_new(*twin)) << i;
    }
    EXPECT_EQ(srs_stats::true_retention(st->data, "2026-01-15").windows,
              srs_stats::true_retention(plain->data, "2026-01-15").windows);
  }

  for (AppState* st : {read.get(), plain.get()}) {
    ReviewSession s(*st, steady, "Anatomie", *st->fiches("Anatomie"));
    for (const Grade g : {Grade::good, Grade::again, Grade::easy, Grade::hard}) {
      s.reveal();
      ASSERT_TRUE(s.rate(g));
      s.move_on();
      s.settle();
    }
    ASSERT_TRUE(s.undo());
  }
  EXPECT_EQ(saved(*read, dir.path().toStdString()), saved(*plain, other.data_dir));
}

}  // namespace
}  // namespace korvane::testing

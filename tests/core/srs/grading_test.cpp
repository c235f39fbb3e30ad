/*
 * Grades cards with apply and checks the intervals, due dates, leech flags and stored records it
 * produces, alongside the intervals preview_days announces beforehand. Two kinds of test share the
 * work: long scenarios, where run replays a list of steps on one card and compares the whole JSON
 * text after each grade, and short tests aimed at a single rule. Since apply changes the card in
 * place and each step starts from the previous result, the steps must stay in order and previews
 * must be taken before grading. Many short tests start from the card built by graduated, and
 * NO_FUZZ serves where an exact interval is wanted. The last test covers due_load, which counts
 * the cards due on later days.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

// One grading of a scenario: the grade, the day, the four previewed intervals before grading,
// whether the grade flagged a leech, and the whole card afterwards.
struct Step {
  const char* grade;
  const char* day;
  IntervalMap preview;
  bool leech;
  const char* card;
};

// Runs the steps on one card, checking the previews, the result and the exact record after each.
void run(Json card, const Json& config, const std::vector<Step>& steps, const DueLoad* load = nullptr) {
  // The card was passed by value, so the caller's copy is untouched, and it carries its state from
  // one step to the next. A wrong record at one step therefore usually makes the later steps fail
  // too; read the first failure first.
  for (const Step& s : steps) {
    IntervalMap shown{};
    // All four previews come before apply, which rewrites the card they are computed from. The
    // index i links GRADES to IntervalMap, so both must keep the order again, hard, good, easy.
    for (size_t i = 0; i < 4; ++i) shown[i] = preview_days(card, GRADES[i].name, config, s.day, load);
    EXPECT_EQ(shown, s.preview) << s.grade << " " << s.day;
    EXPECT_EQ(apply(card, s.grade, config, s.day, load), s.leech) << s.grade << " " << s.day;
    // The comparison is on text, so the order of the keys and the rounding of the numbers count as
    // much as the values. A key added by a grade lands at the end, as "lapses" does after the
    // first lapse.
    EXPECT_EQ(card.dump(), s.card) << s.grade << " " << s.day;
  }
}

// The expected records were computed outside the program by an independent model of the
// scheduler, with the reference generator for the fuzz draws.
TEST(Grading, FsrsCardThroughStepsGraduationAndALapse) {
  // Two "good" grades on the same day take the new card through the steps: the first leaves
  // "learn" at 1 with interval 0, the second removes "learn" and gives 4 days. Elapsed days run
  // from the last review, not the due date: the card due on 2024-03-05 and graded on 2024-03-06
  // logs 5. The lapse on 2024-04-05 raises "reps" to 4 but leaves "repetition" at 3, and the
  // following "hard" gives 4 days at once, without going back through the steps.
  run({{"question", "Cœur"}, {"type", "standard"}, {"reponse", "x"}}, Json::object(),
      {
          {"good",
           "2024-03-01",
           {0, 0, 0, 7},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1]],"fsrs":{"s":3.173,"d":5.2824,"last":"2024-03-01","reps":1},"repetition":1,"learn":1,"interval":0,"due_date":"2024-03-01"})"},
          {"good",
           "2024-03-01",
           {0, 0, 4, 7},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0]],"fsrs":{"s":4.4669,"d":5.2729,"last":"2024-03-01","reps":2},"repetition":2,"interval":4,"due_date":"2024-03-05"})"},
          {"easy",
           "2024-03-06",
           {0, 7, 19, 39},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5]],"fsrs":{"s":40.0956,"d":4.5,"last":"2024-03-06","reps":3},"repetition":3,"interval":39,"due_date":"2024-04-14"})"},
          {"again",
           "2024-04-05",
           {0, 59, 99, 240},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5],["2024-04-05",1,30]],"fsrs":{"s":3.93,"d":6.2709,"last":"2024-04-05","reps":4},"repetition":3,"interval":0,"due_date":"2024-04-05","lapses":1})"},
          {"hard",
           "2024-04-05",
           {0, 4, 5, 8},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5],["2024-04-05",1,30],["2024-04-05",2,0]],"fsrs":{"s":3.3006,"d":6.8592,"last":"2024-04-05","reps":5},"repetition":4,"interval":4,"due_date":"2024-04-09","lapses":1})"},
          {"good",
           "2024-04-07",
           {0, 5, 9, 16},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5],["2024-04-05",1,30],["2024-04-05",2,0],["2024-04-07",3,2]],"fsrs":{"s":7.0668,"d":6.8425,"last":"2024-04-07","reps":6},"repetition":5,"interval":9,"due_date":"2024-04-16","lapses":1})"},
          {"good",
           "2024-04-16",
           {0, 10, 25, 49},
           false,
           R"({"question":"Cœur","type":"standard","reponse":"x","revlog":[["2024-03-01",3,-1],["2024-03-01",3,0],["2024-03-06",4,5],["2024-04-05",1,30],["2024-04-05",2,0],["2024-04-07",3,2],["2024-04-16",3,9]],"fsrs":{"s":21.5882,"d":6.8259,"last":"2024-04-16","reps":7},"repetition":6,"interval":25,"due_date":"2024-05-11","lapses":1})"},
      });
}

// The grades move "ease" by fixed amounts: "easy" takes 2.5 to 2.65, "hard" brings it back to 2.5,
// "again" lowers it to 2.3 and "good" leaves it alone. "again" also resets "repetition" to 0, so
// the next "good" gives 2 days and repetition 1, just as on the new card.
TEST(Grading, Sm2CardWithTheImprovedPlan) {
  // The first "hard" finds the card at repetition 0 and changes nothing but the log: interval,
  // ease and due date stay as given. The same grade on 2024-03-29, at repetition 3, does
  // reschedule: 32 days, due 2024-04-30, with the repetition still 3.
  run({{"question", {{"text", "Rein"}, {"styles", Json::array()}}},
       {"type", "cloze"},
       {"interval", 0},
       {"repetition", 0},
       {"ease", 2.5},
       {"due_date", "2024-03-01"}},
      {{"srs_algo", "sm2"}},
      {
          {"hard",
           "2024-03-01",
           {0, 0, 2, 5},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":0,"repetition":0,"ease":2.5,"due_date":"2024-03-01","revlog":[["2024-03-01",2,-1]]})"},
          {"good",
           "2024-03-01",
           {0, 0, 2, 5},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":2,"repetition":1,"ease":2.5,"due_date":"2024-03-03","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0]]})"},
          {"good",
           "2024-03-03",
           {0, 1, 8, 9},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":8,"repetition":2,"ease":2.5,"due_date":"2024-03-11","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0],["2024-03-03",3,2]]})"},
          {"easy",
           "2024-03-09",
           {0, 10, 22, 25},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":25,"repetition":3,"ease":2.65,"due_date":"2024-04-03","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0],["2024-03-03",3,2],["2024-03-09",4,6]]})"},
          {"hard",
           "2024-03-29",
           {0, 32, 63, 82},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":32,"repetition":3,"ease":2.5,"due_date":"2024-04-30","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0],["2024-03-03",3,2],["2024-03-09",4,6],["2024-03-29",2,20]]})"},
          {"again",
           "2024-04-08",
           {0, 36, 86, 103},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":0,"repetition":0,"ease":2.3,"due_date":"2024-04-08","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0],["2024-03-03",3,2],["2024-03-09",4,6],["2024-03-29",2,20],["2024-04-08",1,10]],"lapses":1})"},
          {"good",
           "2024-04-08",
           {0, 0, 2, 3},
           false,
           R"({"question":{"text":"Rein","styles":[]},"type":"cloze","interval":2,"repetition":1,"ease":2.3,"due_date":"2024-04-10","revlog":[["2024-03-01",2,-1],["2024-03-01",3,0],["2024-03-03",3,2],["2024-03-09",4,6],["2024-03-29",2,20],["2024-04-08",1,10],["2024-04-08",3,0]],"lapses":1})"},
      });
}

// With a threshold of 3, the lapses numbered 3, 4 and 5 each return true. The closing "good"
// returns false although the record still holds "leech":true: the return value speaks of this
// grading, the key of the card's past. Once stability falls below 1, the previews still come out
// as separate days, such as 1, 2 and 3.
TEST(Grading, LapsesAgainstALoadWithALowLeechThreshold) {
  // Numbers of cards already due per day. A day may be listed with 0, like 2024-03-14, and days
  // without an entry are allowed.
  const DueLoad load = {
      {"2024-03-05", 4}, {"2024-03-06", 1}, {"2024-03-12", 2}, {"2024-03-14", 0}, {"2024-04-02", 7}};
  // The card starts without a "revlog", so the 5 days in its first entry come from the state's
  // "last": 2024-02-25 to 2024-03-01, across a 29 February.
  run({{"question", "Os"},
       {"type", "qcm"},
       {"fsrs", {{"s", 5.0}, {"d", 6.0}, {"last", "2024-02-25"}, {"reps", 4}}},
       {"repetition", 4},
       {"interval", 5},
       {"due_date", "2024-03-01"}},
      {{"leech_threshold", 3}},
      {
          {"again",
           "2024-03-01",
           {0, 7, 15, 36},
           false,
           R"({"question":"Os","type":"qcm","fsrs":{"s":1.3982,"d":7.2794,"last":"2024-03-01","reps":5},"repetition":4,"interval":0,"due_date":"2024-03-01","revlog":[["2024-03-01",1,5]],"lapses":1})"},
          {"good",
           "2024-03-01",
           {0, 1, 2, 3},
           false,
           R"({"question":"Os","type":"qcm","fsrs":{"s":1.9683,"d":7.2607,"last":"2024-03-01","reps":6},"repetition":5,"interval":2,"due_date":"2024-03-03","revlog":[["2024-03-01",1,5],["2024-03-01",3,0]],"lapses":1})"},
          {"again",
           "2024-03-04",
           {0, 3, 7, 17},
           false,
           R"({"question":"Os","type":"qcm","fsrs":{"s":0.8175,"d":8.127,"last":"2024-03-04","reps":7},"repetition":5,"interval":0,"due_date":"2024-03-04","revlog":[["2024-03-01",1,5],["2024-03-01",3,0],["2024-03-04",1,3]],"lapses":2})"},
          {"again",
           "2024-03-04",
           {0, 1, 2, 3},
           true,
           R"({"question":"Os","type":"qcm","fsrs":{"s":0.4096,"d":8.7095,"last":"2024-03-04","reps":8},"repetition":5,"interval":0,"due_date":"2024-03-04","revlog":[["2024-03-01",1,5],["2024-03-01",3,0],["2024-03-04",1,3],["2024-03-04",1,0]],"lapses":3,"leech":true})"},
          {"again",
           "2024-03-05",
           {0, 1, 2, 4},
           true,
           R"({"question":"Os","type":"qcm","fsrs":{"s":0.259,"d":9.1012,"last":"2024-03-05","reps":9},"repetition":5,"interval":0,"due_date":"2024-03-05","revlog":[["2024-03-01",1,5],["2024-03-01",3,0],["2024-03-04",1,3],["2024-03-04",1,0],["2024-03-05",1,1]],"lapses":4,"leech":true})"},
          {"again",
           "2024-03-05",
           {0, 1, 2, 3},
           true,
           R"({"question":"Os","type":"qcm","fsrs":{"s":0.1298,"d":9.3645,"last":"2024-03-05","reps":10},"repetition":5,"interval":0,"due_date":"2024-03-05","revlog":[["2024-03-01",1,5],["2024-03-01",3,0],["2024-03-04",1,3],["2024-03-04",1,0],["2024-03-05",1,1],["2024-03-05",1,0]],"lapses":5,"leech":true})"},
          {"good",
           "2024-03-05",
           {0, 1, 2, 3},
           false,
           R"({"question":"Os","type":"qcm","fsrs":{"s":0.1827,"d":9.3363,"last":"2024-03-05","reps":11},"repetition":6,"interval":2,"due_date":"2024-03-07","revlog":[["2024-03-01",1,5],["2024-03-01",3,0],["2024-03-04",1,3],["2024-03-04",1,0],["2024-03-05",1,1],["2024-03-05",1,0],["2024-03-05",3,0]],"lapses":5,"leech":true})"},
      },
      &load);
}

// Turns off the random draw, so the intervals depend on the card's state and the strict ordering
// of the grades, not on the question text that seeds the draw.
const Json NO_FUZZ = {{"srs_fuzz", false}};

// A card past the learning steps: it has an FSRS state and no "learn" key. Its last review,
// 2024-02-10, lies 20 days before 2024-03-01, which matches its interval, so a grade on that day
// is exactly on time.
Json graduated(int64_t lapses = 0) {
  Json card = {{"question", "Q"},
               {"fsrs", {{"s", 20.0}, {"d", 5.0}, {"last", "2024-02-10"}, {"reps", 6}}},
               {"repetition", 6},
               {"interval", 20},
               {"due_date", "2024-03-01"}};
  // With 0 lapses the key is left out, so the tests also cover a card that has never lapsed and
  // must be counted from zero.
  if (lapses) card["lapses"] = lapses;
  return card;
}

TEST(Grading, LearningStepsOfANewFsrsCard) {
  struct Case {
    const char* grade;
    Json learn;  // null: no "learn" key
    int64_t interval;
  };
  // A new card stands at step 0. "again" and "hard" keep it there, "good" moves it to step 1, and
  // "easy" skips the steps and gets 7 days.
  const Case cases[] = {{"again", 0, 0}, {"hard", 0, 0}, {"good", 1, 0}, {"easy", nullptr, 7}};
  for (const Case& c : cases) {
    Json card = {{"question", "Q"}};
    EXPECT_FALSE(apply(card, c.grade, NO_FUZZ, "2024-03-01")) << c.grade;
    // The contains check must come first: operator[] on a non-const Json inserts a null entry for
    // a missing key, which would alter the card under test.
    EXPECT_EQ(card.contains("learn") ? card["learn"] : Json(), c.learn) << c.grade;
    EXPECT_EQ(card["interval"], c.interval) << c.grade;
    EXPECT_EQ(card["repetition"], 1) << c.grade;
    EXPECT_FALSE(card.contains("lapses")) << c.grade;  // no lapse while learning
    // Builds the expected log from the grade's number, for example [["2024-03-01", 3, -1]] for
    // "good". The -1 stands for no earlier review. Dereferencing grade_index is fine here because
    // the four names in the table are all known grades.
    EXPECT_EQ(card["revlog"],
              Json::parse(R"([["2024-03-01", )" + std::to_string(GRADES[*grade_index(c.grade)].number) +
                          R"(, -1]])"));
  }
  // "easy" graduates at once within 6 to 8 days when fuzzed.
  for (const char* question : {"A", "B", "C", "D", "E", "F"}) {
    // The question text is part of the seed, so six texts on one day try several draws rather than
    // repeating one.
    Json card = {{"question", question}};
    apply(card, "easy", Json::object(), "2024-03-01");
    EXPECT_GE(card["interval"], 6);
    EXPECT_LE(card["interval"], 8);
  }
  // Step 1: "hard" keeps the step, "again" goes back to step 0, "good" graduates.
  Json card = {{"question", "Q"}};
  // The step goes 0 to 1 with "good", stays at 1 with "hard", falls to 0 with "again", then needs
  // two "good" grades to leave the steps. That "again" must not count as a lapse, which the last
  // check confirms.
  apply(card, "good", NO_FUZZ, "2024-03-01");
  apply(card, "hard", NO_FUZZ, "2024-03-01");
  EXPECT_EQ(card["learn"], 1);
  apply(card, "again", NO_FUZZ, "2024-03-01");
  EXPECT_EQ(card["learn"], 0);
  apply(card, "good", NO_FUZZ, "2024-03-01");
  apply(card, "good", NO_FUZZ, "2024-03-01");
  EXPECT_FALSE(card.contains("learn"));
  EXPECT_GE(card["interval"], 2);
  EXPECT_FALSE(card.contains("lapses"));
}

TEST(Grading, GraduatedLapseStaysOutOfTheSteps) {
  Json card = graduated();
  EXPECT_FALSE(apply(card, "again", NO_FUZZ, "2024-03-01"));
  EXPECT_EQ(card["interval"], 0);
  EXPECT_EQ(card["due_date"], "2024-03-01");
  EXPECT_EQ(card["lapses"], 1);
  // A lapse under FSRS keeps the repetition count, unlike "again" under SM-2, which resets it to
  // 0.
  EXPECT_EQ(card["repetition"], 6);
  EXPECT_FALSE(card.contains("learn"));
  // An interval of 0 with a due date of today looks like a card in its steps, but without "learn"
  // an already reviewed card must not be taken for one. Otherwise its next "good" could advance a
  // step instead of setting an interval.
  EXPECT_EQ(learning_step(card, NO_FUZZ), std::nullopt);
}

TEST(Grading, LeechAtEachMilestone) {
  // Threshold 8: flagged at the 8th lapse, then every 4 more.
  for (int64_t before = 0; before < 20; ++before) {
    // A fresh card per round, so a "leech" key found afterwards can only come from this one
    // grading.
    Json card = graduated(before);
    const int64_t lapses = before + 1;
    const bool expected = lapses == 8 || lapses == 12 || lapses == 16 || lapses == 20;
    EXPECT_EQ(apply(card, "again", Json::object(), "2024-03-01"), expected) << lapses;
    EXPECT_EQ(card["lapses"], lapses);
    EXPECT_EQ(card.contains("leech"), expected) << lapses;
  }
  // A leech stays one; a later non-milestone lapse does not clear it.
  Json card = graduated(7);
  // This is the 8th lapse and sets the flag. The "again" a day later is the 9th, not a milestone,
  // so it returns false while the key stays.
  apply(card, "again", Json::object(), "2024-03-01");
  apply(card, "good", Json::object(), "2024-03-01");
  EXPECT_FALSE(apply(card, "again", Json::object(), "2024-03-02"));
  EXPECT_EQ(card["leech"], true);
  // Threshold 3: every lapse from the third on.
  for (int64_t before : {1, 2, 3, 4}) {
    // With 1 earlier lapse the grade makes 2 and is not flagged; with 2 it makes 3, the first one
    // flagged.
    Json c = graduated(before);
    EXPECT_EQ(apply(c, "again", Json{{"leech_threshold", 3}}, "2024-03-01"), before + 1 >= 3) << before;
  }
}

TEST(Grading, NewSm2Card) {
  const Json sm2 = {{"srs_algo", "sm2"}, {"srs_fuzz", false}};
  Json hard = {{"question", "Q"}};
  apply(hard, "hard", sm2, "2024-03-01");
  EXPECT_EQ(hard["ease"], 2.5);
  // "hard" does not move a new SM-2 card forward, so is_new still holds after the grading even
  // though a review has been logged.
  EXPECT_EQ(hard["repetition"], 0);
  EXPECT_EQ(hard["interval"], 0);
  EXPECT_TRUE(is_new(hard));
  EXPECT_FALSE(hard.contains("fsrs"));
  EXPECT_FALSE(hard.contains("learn"));

  Json good = {{"question", "Q"}};
  apply(good, "good", sm2, "2024-03-01");
  EXPECT_EQ(good["interval"], 2);  // the plan's 1 day, pushed above the placeholder "hard" day
  EXPECT_EQ(good["repetition"], 1);
  EXPECT_EQ(good["ease"], 2.5);
  Json easy = {{"question", "Q"}};
  apply(easy, "easy", {{"srs_algo", "sm2"}}, "2024-03-01");
  // Fuzz is on here, so only a lower bound is checked: "easy" must stay above "good", which is
  // itself at least 2.
  EXPECT_GE(easy["interval"], 3);
}

TEST(Grading, MaximumIntervalCapsEveryGrade) {
  // The cap is applied last and wins over the strict order of the grades, so all three may end on
  // the same day.
  const Json capped = {{"fsrs_max_interval", 100}, {"srs_fuzz", false}};
  const Json card = {{"question", "Q"},
                     {"fsrs", {{"s", 400.0}, {"d", 3.0}, {"last", "2023-06-01"}, {"reps", 8}}},
                     {"repetition", 8},
                     {"interval", 300}};
  // The order puts "good" and "easy" above "hard"; the cap then brings them back to it.
  for (const char* g : {"hard", "good", "easy"})
    EXPECT_EQ(preview_days(card, g, capped, "2024-03-01"), 100) << g;
  // The same cap with fuzz left on: a draw may fall below 100, but must not pass it.
  for (const char* g : {"hard", "good", "easy"})
    EXPECT_LE(preview_days(card, g, Json{{"fsrs_max_interval", 100}}, "2024-03-01"), 100) << g;
}

// Due dates are stored as ISO text with a four-digit year, so an interval running past 9999-12-31
// has no usable date. The days chosen include the one before that limit and the limit itself,
// where no later date is left.
TEST(Grading, DueDatesStayValidWhateverTheMaximumInterval) {
  const Json huge = {{"fsrs_max_interval", "9000000000000000000"}, {"srs_algo", "sm2"}};
  const Json card = {{"question", "Q"}, {"ease", 2.5}, {"repetition", 9}, {"interval", 4000000000000LL}};
  for (const char* day : {"2024-03-01", "9999-12-30", "9999-12-31"}) {
    for (const char* g : {"hard", "good", "easy"}) {
      Json c = card;
      apply(c, g, huge, day);
      // ASSERT rather than EXPECT, because reading a non-string value as a std::string below would
      // throw.
      ASSERT_TRUE(c["due_date"].is_string());
      EXPECT_TRUE(
          QDate::fromString(QString::fromStdString(c["due_date"].get<std::string>()), Qt::ISODate).isValid())
          << day << " " << g << " " << c["due_date"];
      // Comparing the texts works as a date comparison because year, month and day are zero-padded
      // and in that order.
      EXPECT_LE(c["due_date"].get<std::string>(), "9999-12-31");
    }
  }
  // The FSRS path with an enormous stability and maximum must settle exactly on the last date, not
  // merely on some valid one.
  Json fsrs = {{"question", "Q"}, {"fsrs", {{"s", 1e12}, {"d", 1.0}, {"last", "2024-01-01"}, {"reps", 3}}}};
  apply(fsrs, "easy", Json{{"fsrs_max_interval", 1e15}}, "2024-03-01");
  EXPECT_EQ(fsrs["due_date"], "9999-12-31");
}

// The grade and the day must be checked before anything is written. If the log entry were added
// first, a refused call would leave a review that never took place.
TEST(Grading, RefusedGradeOrDayLeavesTheCardAsItWas) {
  Json card = graduated(2);
  card["revlog"] = Json::array({Json::array({"2024-02-10", 3, 4})});
  const std::string before = card.dump();
  // A try block instead of EXPECT_THROW, so that the message can be compared too. Grade names are
  // case-sensitive: "Good" is refused where "good" is accepted.
  try {
    apply(card, "Good", Json::object(), "2024-03-01");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Note inconnue\u00a0: Good");
  }
  // The text has the right shape but names a day that does not exist, and must be refused as well.
  EXPECT_THROW(apply(card, "good", Json::object(), "2024-02-30"), Error);
  EXPECT_THROW(preview_days(card, "bien", Json::object(), "2024-03-01"), Error);
  EXPECT_EQ(card.dump(), before);
}

TEST(Grading, ReviewLogEntries) {
  // A previous review dated after today counts 0 days, never a negative number.
  Json ahead = graduated();
  // The log takes precedence over the state: its date is 4 days ahead and gives 0, whereas the
  // state's "last" would have given 20.
  ahead["revlog"] = Json::array({Json::array({"2024-03-05", 3, -1})});
  apply(ahead, "good", Json::object(), "2024-03-01");
  EXPECT_EQ(ahead["revlog"][1], Json::array({"2024-03-01", 3, 0}));
  // A log that is no list is replaced by one holding only the new entry.
  Json text = graduated();
  text["revlog"] = "abîmé";
  apply(text, "hard", Json::object(), "2024-03-01");
  EXPECT_EQ(text["revlog"], Json::array({Json::array({"2024-03-01", 2, 20})}));  // from the state's "last"
  // An unreadable last entry falls back to the state; no state at all gives -1.
  Json broken = graduated();
  broken["revlog"] = Json::array({Json::array({42})});
  apply(broken, "easy", Json::object(), "2024-03-01");
  // The unreadable entry is kept at index 0 and the new one is added after it. The 20 days run
  // from the state's "last", 2024-02-10.
  EXPECT_EQ(broken["revlog"][1][2], 20);
  Json fresh = {{"question", "Q"}};
  // Called directly on a card with neither log nor state: _log_review creates the list, and
  // _last_review then has only that entry to find the day from.
  _log_review(fresh, 3, QDate(2024, 3, 1));
  EXPECT_EQ(fresh["revlog"], Json::array({Json::array({"2024-03-01", 3, -1})}));
  EXPECT_EQ(_last_review(fresh, QDate(2024, 3, 9)), QDate(2024, 3, 1));
}

TEST(Grading, PreviewAgreesWithApplyEverywhere) {
  // The cards range from new to long learned and hold FSRS or SM-2 data. Each meets all the
  // configurations below, so a card with only "ease" is also graded under the default settings,
  // and an FSRS card under "sm2".
  const Json cards[] = {
      {{"question", "Nouvelle"}},
      {{"question", "Étape 1"},
       {"fsrs", {{"s", 3.2}, {"d", 5.3}, {"last", "2024-03-01"}, {"reps", 1}}},
       {"repetition", 1},
       {"learn", 1},
       {"interval", 0}},
      graduated(),
      graduated(9),
      {{"question", "SM-2"}, {"ease", 2.2}, {"repetition", 3}, {"interval", 12}, {"due_date", "2024-02-20"}},
      {{"question", "Lointaine"},
       {"fsrs", {{"s", 900.0}, {"d", 2.0}, {"last", "2022-01-01"}, {"reps", 12}}},
       {"repetition", 12},
       {"interval", 700}},
  };
  const Json configs[] = {
      Json::object(),
      {{"srs_fuzz", false}},
      {{"srs_algo", "sm2"}},
      {{"srs_algo", "sm2"}, {"srs_fuzz", false}},
      {{"fsrs_max_interval", 100}, {"easy_new_max", 3}},
      {{"fsrs_retention", 0.97}, {"leech_threshold", 2}},
  };
  DueLoad load;
  // Every third day gets an entry worth d % 7, so the counts vary and include explicit zeros, such
  // as day 7.
  for (int d = 1; d < 1200; d += 3)
    load[QDate(2024, 3, 1).addDays(d).toString(Qt::ISODate).toStdString()] = d % 7;
  // 6 cards, 6 configurations, with and without a load, and 4 grades make 288 comparisons. The
  // list type is spelled out because nullptr and &load have different types and the loop could not
  // deduce one.
  for (const Json& card : cards)
    for (const Json& config : configs)
      for (const DueLoad* l : std::initializer_list<const DueLoad*>{nullptr, &load})
        for (const GradeInfo& g : GRADES) {
          // A copy per grade, since apply changes its card and the next grade must start from the
          // same one. The preview must read the original card.
          Json graded = card;
          const int64_t shown = preview_days(card, g.name, config, "2024-03-01", l);
          apply(graded, g.name, config, "2024-03-01", l);
          EXPECT_EQ(graded["interval"], shown) << card.dump() << " " << config.dump() << " " << g.name;
          EXPECT_EQ(graded["due_date"], QDate(2024, 3, 1).addDays(shown).toString(Qt::ISODate).toStdString());
        }
}

TEST(DueLoad, CountsOnlyDaysAfterToday) {
  // The first two cards are due before or on the given day and are not counted. The null date, the
  // card that is an array and the null pointer must be skipped without failing, which leaves two
  // cards on 2024-03-02 and one on 2024-04-10.
  FicheList cards = {make_fiche({{"due_date", "2024-02-29"}}),
                     make_fiche({{"due_date", "2024-03-01"}}),
                     make_fiche({{"due_date", "2024-03-02"}}),
                     make_fiche({{"due_date", "2024-03-02"}}),
                     make_fiche({{"due_date", nullptr}}),
                     make_fiche(Json::array()),
                     nullptr,
                     make_fiche({{"due_date", "2024-04-10"}})};
  EXPECT_EQ(due_load(cards, "2024-03-01"), (DueLoad{{"2024-03-02", 2}, {"2024-04-10", 1}}));
  EXPECT_TRUE(due_load({}, "2024-03-01").empty());
}

}  // namespace
}  // namespace korvane::srs

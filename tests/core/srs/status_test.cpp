/*
 * Checks how a card's stored fields decide its learning status, its return delay and its place in
 * a session. Cards are bare JSON objects, so partial and damaged states can be written directly.
 * Session keys compare as pairs, which lets a plain sort put the cards in order. Dates are fixed
 * texts, and the one check that reads the clock installs its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/srs/srs.h"

namespace korvane::srs {
namespace {

// A complete memory state. The tests set it against states lacking some of these fields, which do
// not count as learned.
const Json STATE = {{"s", 4.0}, {"d", 5.0}, {"last", "2024-03-01"}, {"reps", 2}};

TEST(CardStatus, NewMeansNeverLearned) {
  struct Case {
    Json card;
    bool fresh;
  };
  // Either SM-2 counter above zero is enough to make a card learned, even an interval with no
  // repetition. A broken or partial FSRS state is ignored, so those cards remain new.
  const Case cases[] = {
      {Json::object(), true},
      {{{"repetition", 0}, {"interval", 0}}, true},
      {{{"repetition", nullptr}, {"interval", nullptr}, {"ease", 2.5}}, true},
      {{{"repetition", 0}, {"interval", 3}}, false},
      {{{"repetition", 2}}, false},
      {{{"fsrs", {{"s", 4.0}}}}, true},
      {{{"fsrs", "broken"}}, true},
      {{{"fsrs", STATE}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_new(c.card), c.fresh) << c.card.dump();
}

TEST(CardStatus, LearningStepUnderBothAlgorithms) {
  const Json sm2 = {{"srs_algo", "sm2"}};
  const Json fsrs = Json::object();
  auto learned = [](Json learn) { return Json{{"fsrs", STATE}, {"learn", learn}}; };
  EXPECT_EQ(learning_step(Json::object(), fsrs), 0);
  EXPECT_EQ(learning_step(Json::object(), sm2), 0);
  EXPECT_EQ(learning_step(learned(1), fsrs), 1);
  EXPECT_EQ(learning_step(learned(0), fsrs), 0);
  // Only the integers 0 and 1 are steps; even 1.0 is refused because it is stored as a
  // floating-point number.
  for (const Json& bad : {Json(2), Json(-1), Json(1.0), Json("1"), Json(nullptr)})
    EXPECT_EQ(learning_step(learned(bad), fsrs), std::nullopt) << bad.dump();
  EXPECT_EQ(learning_step(Json{{"fsrs", STATE}}, fsrs), std::nullopt);
  // SM-2 knows one step and never reads "learn".
  EXPECT_EQ(learning_step(learned(0), sm2), std::nullopt);
  EXPECT_EQ(learning_step(learned(0), settings(sm2)), std::nullopt);
  // Without a configuration the FSRS rules apply, whatever the stored algorithm.
  EXPECT_EQ(learning_step(learned(1)), 1);
}

// An easy grade and an unknown one both use the delay for hard, so changing that setting to 7
// moves easy as well. A delay of 0 is raised to one minute.
TEST(CardStatus, ReturnMinutesPerGrade) {
  EXPECT_EQ(return_minutes("again", Json::object()), 10);
  EXPECT_EQ(return_minutes("hard", Json::object()), 15);
  EXPECT_EQ(return_minutes("good", Json::object()), 20);
  EXPECT_EQ(return_minutes("easy", Json::object()), 15);
  EXPECT_EQ(return_minutes("other", Json::object()), 15);
  EXPECT_EQ(return_minutes("again", Json{{"again_minutes", 0}}), 1);
  const Json custom = {{"again_minutes", 3}, {"hard_new_minutes", 7}, {"good_new_minutes", 9}};
  EXPECT_EQ(return_minutes("again", settings(custom)), 3);
  EXPECT_EQ(return_minutes("easy", settings(custom)), 7);
  EXPECT_EQ(return_minutes("good", settings(custom)), 9);
}

Json reviewed(const char* last, double s = 4.0) {
  return {{"fsrs", {{"s", s}, {"d", 5.0}, {"last", last}, {"reps", 1}}}};
}

// The first part of the key is the group: 0 for cards seen today or whose last day is missing,
// unreadable or in the future, 1 for earlier reviews, 2 for new cards. Within group 1 the recall
// probability sorts upwards, so after 10 days a card comes before an equally stable one after 3.
TEST(SessionOrder, KeysGroupAndSortTheCards) {
  const char* today = "2024-03-11";
  EXPECT_EQ(session_key(Json::object(), today), SessionKey(2, 0.0));
  EXPECT_EQ(session_key(reviewed("2024-03-11"), today), SessionKey(0, 0.0));
  EXPECT_EQ(session_key(reviewed("2024-04-01"), today), SessionKey(0, 0.0));
  EXPECT_EQ(session_key(Json{{"fsrs", {{"s", 4.0}, {"d", 5.0}}}}, today), SessionKey(0, 0.0));
  EXPECT_EQ(session_key(reviewed("garbage"), today), SessionKey(0, 0.0));
  EXPECT_EQ(session_key(reviewed("2024-03-01"), today), SessionKey(1, retrievability(10, 4.0)));
  // SM-2 history only: a state derived from it (due today, interval 5: reviewed 5 days ago).
  EXPECT_EQ(session_key(Json{{"interval", 5}, {"repetition", 2}, {"due_date", today}}, today),
            SessionKey(1, retrievability(5, 5.0)));

  std::vector<Json> cards = {Json::object(), reviewed("2024-03-08"), reviewed("2024-03-11"),
                             reviewed("2024-03-01")};
  std::stable_sort(cards.begin(), cards.end(), [&](const Json& a, const Json& b) {
    return session_key(a, today) < session_key(b, today);
  });
  EXPECT_EQ(cards[0], reviewed("2024-03-11"));
  EXPECT_EQ(cards[1], reviewed("2024-03-01"));  // most at risk of being forgotten first
  EXPECT_EQ(cards[2], reviewed("2024-03-08"));
  EXPECT_EQ(cards[3], Json::object());
}

TEST(Today, AcceptsNothingATextOrADate) {
  EXPECT_EQ(_today("2024-03-01"), QDate(2024, 3, 1));
  EXPECT_EQ(_today(std::string("2024-02-29")), QDate(2024, 2, 29));
  EXPECT_EQ(_today(QDate(2030, 1, 2)), QDate(2030, 1, 2));
  {
    // The replacement clock lasts until the closing brace, so the checks after it see the usual
    // one again.
    DefaultClockScope clock(std::make_shared<ManualClock>(QDateTime(QDate(2031, 7, 9), QTime(8, 0))));
    EXPECT_EQ(_today(), QDate(2031, 7, 9));  // nothing: the program clock's day
  }
  for (const char* bad : {"2023-02-29", "2024-3-1", "01/03/2024", "", "2024-03-01T10:00"})
    EXPECT_THROW(_today(bad), Error) << bad;
  EXPECT_THROW(_today(QDate()), Error);
  // The day is validated even for a new card, whose key does not depend on it.
  EXPECT_THROW(session_key(Json::object(), "demain"), Error);
}

}  // namespace
}  // namespace korvane::srs

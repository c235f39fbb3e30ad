/*
 * Follows the cat's stored record from adoption through croquettes, meals, mood and growth to the
 * look that is drawn. Everything lives in one JSON object that tests overwrite to reach a given
 * state, while set_day() moves the calendar that daily counters are compared with. Several
 * functions report through their return value whether something was gained, lost because the bowl
 * was full, or not due. Malformed records must still give usable answers.
 */
#include <gtest/gtest.h>

#include "core/play/pet.h"
#include "play_fixture.h"

namespace korvane::testing {

class PetTest : public PlayTest {
 protected:
  // Shares its name with the pet namespace without clashing, because name lookup before :: ignores
  // functions. Indexing creates the record if it is missing.
  Json& pet() { return st->config["pet"]; }
};

TEST_F(PetTest, AdoptionHandsOverTheCroquettesPutAside) {
  EXPECT_FALSE(pet::adopted(*st));
  // The 9 croquettes set aside are kept and the starter ration brings them to 15. The card count
  // restarts at 0 and the old meals entry disappears.
  pet() = {{"croq", 9}, {"count_day", day(0)}, {"count", 4}, {"meals", 1}};
  EXPECT_TRUE(pet::adopt(*st, "  Moka  ", "roux"));
  EXPECT_EQ(saved_config()["pet"], Json({{"name", "Moka"},
                                         {"coat", "roux"},
                                         {"adopted", day(0)},
                                         {"croq", 15},
                                         {"fed", 0},
                                         {"last_fed", nullptr},
                                         {"count_day", day(0)},
                                         {"count", 0},
                                         {"bonus_day", nullptr},
                                         {"fauve_seen", false},
                                         {"hidden", false}}));
  EXPECT_TRUE(pet::adopted(*st));
  // A second cat starts afresh.
  EXPECT_TRUE(pet::adopt(*st, "Pixel", "gris"));
  // The first cat's 15 croquettes are not inherited: only a record without a cat passes its stock
  // on.
  EXPECT_EQ(pet::croquettes(*st), pet::STARTER);

  // Twenty code points at most, an emoji counting once.
  st->config.erase("pet");
  pet::adopt(*st, "🐱abcdefghijklmnopqrstuvwxyz", "noir");
  // The emoji and the 19 letters from a to s make 20; counting bytes or UTF-16 units would cut the
  // name earlier.
  EXPECT_EQ(pet()["name"], "🐱abcdefghijklmnopqrs");
}

TEST_F(PetTest, AdoptionWithAnUnknownCoatWritesNothing) {
  pet() = {{"croq", 4}};
  break_config_file();
  // A refused adoption must leave the stock set aside untouched, however often it is tried.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pet::adopt(*st, "Moka", "violet"));
  EXPECT_EQ(pet(), Json({{"croq", 4}}));
  EXPECT_EQ(saves(), 0);
}

TEST_F(PetTest, AdoptedNeedsANameAndAKnownCoat) {
  struct Case {
    Json record;
    bool adopted;
  };
  // Name and coat are both required, and a record that is not even an object simply means no cat.
  const Case cases[] = {{{{"name", "Moka"}, {"coat", "tigre"}}, true},
                        {{{"name", ""}, {"coat", "tigre"}}, false},
                        {{{"name", "Moka"}, {"coat", "violet"}}, false},
                        {{{"name", "Moka"}}, false},
                        {"pas un chat", false}};
  for (const Case& c : cases) {
    pet() = c.record;
    EXPECT_EQ(pet::adopted(*st), c.adopted) << c.record.dump();
  }
}

TEST_F(PetTest, ReleaseDateIsAStrictDayComparedAsADate) {
  struct Case {
    Json stored;
    const char* date;
    const char* label;
  };
  // Only a real day written as YYYY-MM-DD is accepted. Compact and week forms, 30 February and
  // non-strings fall back to 15 December 2026. Labels drop the leading zero and write the first of
  // a month as "1er".
  const Case cases[] = {{nullptr, "2026-12-15", "15 décembre"},
                        {"2027-01-01", "2027-01-01", "1er janvier"},
                        {"2027-03-03", "2027-03-03", "3 mars"},
                        {"bientôt", "2026-12-15", "15 décembre"},
                        {"", "2026-12-15", "15 décembre"},
                        {"20270101", "2026-12-15", "15 décembre"},
                        {"2027-W01-1", "2026-12-15", "15 décembre"},
                        {"2027-02-30", "2026-12-15", "15 décembre"},
                        {12, "2026-12-15", "15 décembre"}};
  for (const Case& c : cases) {
    // A null case stands for a missing key, not for a stored null.
    if (c.stored.is_null())
      st->config.erase("pet_release");
    else
      st->config["pet_release"] = c.stored;
    EXPECT_EQ(pet::release_date(*st), c.date) << c.stored.dump();
    EXPECT_EQ(pet::release_label(*st), c.label) << c.stored.dump();
  }
  st->config.erase("pet_release");
  set_day(2026, 12, 14);
  EXPECT_FALSE(pet::released(*st));
  // The release day itself already counts as released.
  set_day(2026, 12, 15);
  EXPECT_TRUE(pet::released(*st));
}

TEST_F(PetTest, CroquettesFromRatingsBonusAndGame) {
  pet() = {{"croq", 17}};
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(pet::on_rating(*st), 0);
  EXPECT_EQ(pet::fiches_to_next(*st), 1);
  // Every 15th card of the day earns a croquette; this one fills the last place, 17 + 1 = 18.
  EXPECT_EQ(pet::on_rating(*st), 1);
  EXPECT_EQ(pet::croquettes(*st), 18);
  EXPECT_TRUE(pet::full(*st));
  for (int i = 16; i < 30; ++i) pet::on_rating(*st);
  // The 30th card would earn another one, but the bowl is full: -1 reports the loss, unlike the 0
  // of a card that earns nothing.
  EXPECT_EQ(pet::on_rating(*st), -1);
  EXPECT_EQ(pet::on_rating(*st), 0);
  EXPECT_EQ(pet::croquettes(*st), 18);

  // A new day starts the count again.
  pet() = {{"croq", 0}};
  for (int i = 0; i < 14; ++i) pet::on_rating(*st);
  set_day(2026, 1, 16);
  // The 14 cards belong to the day before, so a whole set of 15 is needed again. The reader must
  // see this before any rating has rewritten the record.
  EXPECT_EQ(pet::fiches_to_next(*st), 15);
  EXPECT_EQ(pet::on_rating(*st), 0);

  pet() = {{"croq", 16}};
  // Returns what really fitted: 18 - 16 = 2 of the 5 offered.
  EXPECT_EQ(pet::add_croquettes(*st, 5), 2);
  // A stock already above the limit gains nothing but is not cut down to 18 either.
  pet() = {{"croq", 20}};
  EXPECT_EQ(pet::add_croquettes(*st, 1), 0);
  EXPECT_EQ(pet::croquettes(*st), 20);
}

TEST_F(PetTest, DailyBonusOncePerDayWithoutDueCards) {
  st->data.set("M", cards(1, {{"due_date", day(0)}, {"repetition", 1}}));
  pet() = {{"croq", 0}};
  EXPECT_EQ(pet::daily_bonus(*st), 0);
  // A refusal because cards are still due must not mark the day, or finishing them later would no
  // longer earn the bonus.
  EXPECT_FALSE(pet().contains("bonus_day"));
  st->data.clear();
  EXPECT_EQ(pet::daily_bonus(*st), 3);
  EXPECT_EQ(pet()["bonus_day"], day(0));
  EXPECT_EQ(pet::daily_bonus(*st), 0);
  set_day(2026, 1, 16);
  pet()["croq"] = 18;
  // The bonus is lost to a full bowl, yet the day is spent, so the second call returns 0 instead
  // of -1.
  EXPECT_EQ(pet::daily_bonus(*st), -1);
  EXPECT_EQ(pet::daily_bonus(*st), 0);
}

TEST_F(PetTest, MealsCountFedDays) {
  pet() = {{"name", "Moka"}, {"coat", "roux"}, {"croq", 2}, {"fed", 4}};
  EXPECT_EQ(pet::feed(*st), "pas_assez");
  pet()["croq"] = 6;
  // A meal costs 3 croquettes and the first one does not count as a fed day; only the second
  // raises the total from 4 to 5.
  EXPECT_EQ(pet::feed(*st), "ok");
  EXPECT_EQ(pet::croquettes(*st), 3);
  EXPECT_EQ(pet::fed_days(*st), 4);
  EXPECT_EQ(pet::feed(*st), "ok");
  EXPECT_EQ(pet::fed_days(*st), 5);
  EXPECT_TRUE(pet::fed_today(*st));
  // The stock is empty by now, so this answer also shows that having had both meals is checked
  // before the stock.
  EXPECT_EQ(pet::feed(*st), "deja");
  EXPECT_EQ(pet::croquettes(*st), 0);

  // A record from before the meal counter: fed once today.
  pet() = {{"croq", 6}, {"last_fed", day(0)}, {"fed", 1}};
  EXPECT_EQ(pet::meals_today(*st), 1);
  EXPECT_EQ(pet::feed(*st), "ok");
  EXPECT_EQ(pet::fed_days(*st), 2);
}

TEST_F(PetTest, MoodFollowsTheDaysSinceTheLastMeal) {
  struct Case {
    Json record;
    const char* mood;
    int belly;
  };
  // One day without a meal gives "content", two "faim", five "boude"; only two meals today give
  // "ravi". A future or unreadable date counts as "content". A cat never fed is judged by its
  // adoption day and starts out hungry.
  const Case cases[] = {
      {{{"last_fed", day(-1)}}, "content", 65},
      {{{"last_fed", day(-2)}}, "faim", 30},
      {{{"last_fed", day(-5)}}, "boude", 12},
      {{{"last_fed", day(0)}, {"meals_day", day(0)}, {"meals", 2}}, "ravi", 95},
      {{{"last_fed", day(0)}, {"meals_day", day(0)}, {"meals", 1}}, "content", 65},
      {{{"last_fed", day(3)}}, "content", 65},
      {{{"adopted", day(0)}}, "faim", 30},
      {{{"adopted", day(-1)}}, "boude", 12},
      {{{"last_fed", "hier"}}, "content", 65},
  };
  for (const Case& c : cases) {
    pet() = c.record;
    EXPECT_EQ(pet::mood(*st), c.mood) << c.record.dump();
    EXPECT_EQ(pet::belly(*st), c.belly) << c.record.dump();
  }
}

TEST_F(PetTest, GrowthStages) {
  using Next = std::optional<std::pair<int, std::string>>;
  struct Case {
    Json fed;
    const char* coat;
    const char* stage;
    const char* label;
    Next next;
  };
  // Stages begin at 30, 90 and 180 fed days, so 30 days leave 90 - 30 = 60 to go. An adult
  // announces no next stage although one exists at 180. Negative counts read as 0 and numeric
  // strings as numbers.
  const Case cases[] = {
      {29, "roux", "chaton", "chaton", Next{{1, "jeune chat"}}},
      {30, "roux", "jeune", "jeune chat", Next{{60, "chat adulte"}}},
      {90, "roux", "adulte", "chat adulte", std::nullopt},
      {180, "noir", "fauve", "bébé panthère noire", std::nullopt},
      {-5, "roux", "chaton", "chaton", Next{{30, "jeune chat"}}},
      {"40", "gris", "jeune", "jeune chat", Next{{50, "chat adulte"}}},
  };
  for (const Case& c : cases) {
    pet() = {{"name", "Moka"}, {"coat", c.coat}, {"fed", c.fed}};
    EXPECT_EQ(pet::stage(*st), c.stage) << c.fed.dump();
    EXPECT_EQ(pet::stage_label(*st), c.label) << c.fed.dump();
    EXPECT_EQ(pet::next_stage(*st), c.next) << c.fed.dump();
  }
}

TEST_F(PetTest, LookFromCoatStageAndBadges) {
  EXPECT_FALSE(pet::look(*st));
  // One fed day short of the last stage, and hidden: only the call with true still returns a look.
  pet() = {{"name", "Moka"}, {"coat", "roux"}, {"fed", 179}, {"hidden", true}, {"last_fed", day(-1)}};
  EXPECT_FALSE(pet::look(*st));
  std::optional<pet::PetLook> lk = pet::look(*st, true);
  ASSERT_TRUE(lk);
  EXPECT_EQ(lk->stage, "adulte");
  EXPECT_EQ(lk->fur, QColor("#D9822B"));
  EXPECT_EQ(lk->pattern, "rayures");
  EXPECT_EQ(lk->pat, QColor("#A9581A"));
  EXPECT_EQ(lk->eyes, QColor("#3F8F3A"));
  EXPECT_EQ(lk->scale, 1.0);
  EXPECT_EQ(lk->mood, "content");
  EXPECT_TRUE(lk->acc.empty());

  // A single extra fed day switches fur, pattern colour, eyes and scale together.
  pet()["fed"] = 180;
  lk = pet::look(*st, true);
  EXPECT_EQ(lk->stage, "fauve");
  EXPECT_EQ(lk->fur, QColor("#E8862A"));
  EXPECT_EQ(lk->pat, QColor("#2A1A0E"));
  EXPECT_EQ(lk->eyes, QColor("#C7A21C"));
  EXPECT_EQ(lk->scale, 1.08);

  pet() = {{"name", "Gris"}, {"coat", "gris"}, {"fed", 10}};
  lk = pet::look(*st);
  // This coat is plain while young, so pattern and colour are absent rather than empty; spots
  // appear only at the last stage.
  EXPECT_EQ(lk->pattern, std::nullopt);
  EXPECT_EQ(lk->pat, std::nullopt);
  EXPECT_EQ(lk->scale, 0.72);
  pet()["fed"] = 200;
  EXPECT_EQ(pet::look(*st)->pattern, "taches");
  EXPECT_EQ(pet::look(*st)->pat, QColor("#56554F"));

  st->config["badges"] = {{"sans_faute", day(0)}, {"mille", day(0)}, {"s7", day(0)}, {"patte_or", day(0)}};
  // Four badges are held but just two accessories follow, so a badge need not unlock anything.
  EXPECT_EQ(pet::unlocked(*st), (std::vector<std::string>{"collier", "souris"}));
  EXPECT_EQ(pet::look(*st)->acc, (std::set<std::string>{"collier", "souris"}));
}

}  // namespace korvane::testing

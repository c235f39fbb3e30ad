/*
 * Checks the cat companion against a state whose clock reads 2026-01-15: when the feature opens,
 * how the study cat is switched and scaled, and which sentence it says. The fixture's helpers
 * write raw values into st->config and the history, then the companion functions are asked for
 * their answer. Grades feed a weekly tally and the tally yields a favourite module; that
 * favourite, the exams, the days away and the hour then compete for one sentence. The active
 * messages live outside the state, so they are cleared before and after each test.
 */
#include <gtest/gtest.h>

#include "../play/play_fixture.h"
#include "core/companion/companion.h"
#include "core/server/messages.h"
#include "core/state/state.h"

namespace korvane::testing {
namespace {

namespace co = companion;

class CompanionTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // A birthday message left active by another test would replace the sentence expected here.
    messages::set_active(Json::array());
  }
  void TearDown() override { messages::set_active(Json::array()); }

  // A released feature and an adopted cat.
  void adopt(const std::string& name = "Minou", const std::string& coat = "roux") {
    // Two weeks before the fixture's clock. Without this key the gate stays shut, however valid
    // the pet is.
    st->config["pet_release"] = "2026-01-01";
    st->config["pet"] = {{"name", name}, {"coat", coat}, {"adopted", day(-10)}};
  }
  // An empty list is enough, since the favourite only needs the module's name to be present in the
  // data.
  void module(const std::string& name) { st->data.set(name, std::make_shared<FicheList>()); }
  void grade(const std::string& module, int times) {
    for (int i = 0; i < times; ++i) co::note_rating(*st, module);
  }
  // The offset moves the day and leaves the hour alone: at(9, 0, 1) is 9:00 on 2026-01-16.
  QDateTime at(int hour, int minute = 0, int offset = 0) const {
    return QDateTime(today().addDays(offset), QTime(hour, minute));
  }
};

// QString::size() counts UTF-16 units, where a cat emoji takes two; here it counts as one.
int code_points(const QString& s) {
  return static_cast<int>(s.toStdU32String().size());
}

TEST_F(CompanionTest, TheGateNeedsTheReleaseAndAnAdoptedCat) {
  st->config["pet"] = {{"name", "Minou"}, {"coat", "roux"}};
  EXPECT_FALSE(co::active(*st));  // the feature opens on 2026-12-15, the clock says 2026-01-15
  EXPECT_FALSE(co::study_enabled(*st));
  st->config["pet_release"] = "2026-01-01";
  EXPECT_TRUE(co::active(*st));
  // A coat that is not known closes the gate again, even with the feature released and the cat
  // named.
  st->config["pet"]["coat"] = "violet";
  EXPECT_FALSE(co::active(*st));
}

TEST_F(CompanionTest, TheStudySwitchIsOffOnlyForTheBooleanFalse) {
  adopt();
  struct Case {
    Json stored;
    bool on;
  };
  // Zero, null and text leave the switch on, so a damaged value does not hide the cat.
  const Case cases[] = {{false, false}, {true, true}, {0, true}, {nullptr, true}, {"non", true}};
  for (const Case& c : cases) {
    st->config["study_cat"] = c.stored;
    EXPECT_EQ(co::study_enabled(*st), c.on) << c.stored.dump();
  }
  st->config.erase("study_cat");
  EXPECT_TRUE(co::study_enabled(*st));

  co::set_study(*st, false);
  // No save is asked for here: the setter itself must reach the saved config.
  EXPECT_EQ(saved_config()["study_cat"], Json(false));
  // The setter turns its argument into a boolean before storing it; a stored 1 would fail the type
  // check below.
  co::set_study(*st, 1);
  EXPECT_EQ(saved_config()["study_cat"], Json(true));
  EXPECT_TRUE(saved_config()["study_cat"].is_boolean());
}

TEST_F(CompanionTest, AnUnknownSizeReadsAndStoresAuto) {
  // Of these four only "grand" is a known size; wrong types take the same way out as unknown
  // words.
  for (const Json& v : {Json("énorme"), Json(2), Json(nullptr), Json("grand")}) {
    st->config["study_cat_size"] = v;
    EXPECT_EQ(co::study_size(*st), v == "grand" ? "grand" : "auto") << v.dump();
  }
  co::set_study_size(*st, "moyen");
  EXPECT_EQ(saved_config()["study_cat_size"], "moyen");
  // The unknown size is replaced when written, not just when read, so the saved config holds
  // "auto".
  co::set_study_size(*st, "géant");
  EXPECT_EQ(saved_config()["study_cat_size"], "auto");
}

TEST_F(CompanionTest, TheScaleFollowsTheWindowAndStaysWithinTheCard) {
  struct Case {
    const char* size;
    int win_h, card_w;
    double k;
  };
  // In auto the window height picks 1.0 below 600, 1.5 from 600 and 2.0 from 900. A card width
  // then caps the scale at width / 375: 600 gives 1.6 and 450 gives 1.2, while 900 would allow 2.4
  // and changes nothing. The result does not drop below 1.0, and a width of 0 means no cap. A
  // fixed size ignores the height but not the card, so "grand" in a card of 300 falls to 1.0.
  const Case cases[] = {{"auto", 500, 900, 1.0},    {"auto", 599, 0, 1.0},    {"auto", 600, 0, 1.5},
                        {"auto", 899, 0, 1.5},      {"auto", 900, 0, 2.0},    {"auto", 750, 900, 1.5},
                        {"auto", 1000, 600, 1.6},   {"auto", 950, 450, 1.2},  {"auto", 950, 375, 1.0},
                        {"auto", 950, 100, 1.0},    {"grand", 300, 300, 1.0}, {"moyen", 300, 0, 1.5},
                        {"petit", 1200, 2000, 1.0}, {"grand", 100, 0, 2.0}};
  for (const Case& c : cases) {
    st->config["study_cat_size"] = c.size;
    EXPECT_DOUBLE_EQ(co::study_scale(*st, c.win_h, c.card_w), c.k)
        << c.size << " " << c.win_h << " " << c.card_w;
  }
}

TEST_F(CompanionTest, TheReviewCatIsContentEvenHiddenOrSulking) {
  adopt();
  st->config["pet"]["hidden"] = true;  // never fed: the cat's own mood is "boude"
  // The premise of the test: were the cat already content, the mood checked below would prove
  // nothing.
  ASSERT_EQ(pet::mood(*st), "boude");
  const std::optional<pet::PetLook> lk = co::study_look(*st);
  ASSERT_TRUE(lk);
  EXPECT_EQ(lk->mood, "content");
  EXPECT_EQ(lk->name, "Minou");
  // The study look must not alter the cat itself, which still sulks when asked for its ordinary
  // look.
  EXPECT_EQ(pet::look(*st, true)->mood, "boude");
}

TEST(CompanionWeek, IsoWeekKeysAcrossYearEnds) {
  struct Case {
    QDate day;
    const char* key;
  };
  // An ISO week belongs to the year that holds its Thursday, so the key's year can differ from the
  // date's: 2024-12-30 falls in 2025-W01 and 2027-01-01 in 2026-W53. Weeks run Monday to Sunday
  // and are padded to two digits.
  const Case cases[] = {{{2026, 1, 26}, "2026-W05"}, {{2026, 2, 1}, "2026-W05"}, {{2024, 12, 30}, "2025-W01"},
                        {{2027, 1, 1}, "2026-W53"},  {{2027, 1, 4}, "2027-W01"}, {{2021, 1, 3}, "2020-W53"},
                        {{2026, 3, 2}, "2026-W10"}};
  for (const Case& c : cases) EXPECT_EQ(co::_week(c.day), c.key) << c.day.toString().toStdString();
}

TEST_F(CompanionTest, TheTallyCountsTopModulesInGradingOrder) {
  grade("Anatomie > Cœur", 1);
  grade("Anatomie", 1);
  // Grades without a module leave no entry, not even an empty key.
  grade("", 3);
  EXPECT_EQ(st->config["companion"], Json({{"week", "2026-W03"}, {"mods", {{"Anatomie", 2}}}}));
  // Grading changes the config in memory only; saving is left to the caller.
  EXPECT_EQ(saves(), 0);

  // A tally of another week is reset by the first grade, never read.
  st->config["companion"] = {{"week", "2026-W02"}, {"mods", {{"Anatomie", 50}}}};
  // The module exists, so the empty answer below can only come from the tally's week.
  module("Anatomie");
  EXPECT_EQ(co::favorite_module(*st), std::nullopt);
  grade("Physiologie", 1);
  EXPECT_EQ(st->config["companion"]["mods"], Json({{"Physiologie", 1}}));
}

TEST_F(CompanionTest, TheFavouriteNeedsTwentyGradesAndTiesGoToTheFirstGradedAfterAReload) {
  module("Anatomie");
  module("Physiologie");
  grade("Physiologie > Rein", 19);
  EXPECT_EQ(co::favorite_module(*st), std::nullopt);
  grade("Physiologie", 1);
  EXPECT_EQ(co::favorite_module(*st), "Physiologie");

  // Both modules now stand at 25. Physiologie was graded first, and it must win although Anatomie
  // comes first in the alphabet and reached 25 earlier.
  grade("Anatomie", 25);
  grade("Physiologie", 5);
  ASSERT_TRUE(st->save_config());
  // The second state is built from the saved config, which shows that the order of the tally
  // survives the file. Its modules have to be set again by hand.
  std::unique_ptr<AppState> again = make();
  again->data.set("Anatomie", std::make_shared<FicheList>());
  again->data.set("Physiologie", std::make_shared<FicheList>());
  EXPECT_EQ(co::favorite_module(*again), "Physiologie");
  // A module that no longer exists is never named, though it keeps its count.
  again->data.erase("Physiologie");
  EXPECT_EQ(co::favorite_module(*again), "Anatomie");
  again->data.erase("Anatomie");
  EXPECT_EQ(co::favorite_module(*again), std::nullopt);
  EXPECT_EQ(again->config["companion"]["mods"]["Physiologie"], 25);
}

TEST_F(CompanionTest, DaysAwayCountsTheDaysBeforeTheLastReview) {
  struct Case {
    Json history;
    int away;
  };
  // A gap of n days gives n - 1 days away, since the day of the last review does not count: five
  // days ago gives 4. A day stored with 0 reviews is skipped, and a review today gives 0. The
  // search stops after 399 days, so a review 400 days back reads as none at all.
  const Case cases[] = {{Json::object(), 0},
                        {{{day(-1), 3}}, 0},
                        {{{day(-2), 1}}, 1},
                        {{{day(-5), 4}}, 4},
                        {{{day(-5), 4}, {day(-2), 0}}, 4},
                        {{{day(-399), 1}}, 398},
                        {{{day(-400), 1}}, 0},
                        {{{day(0), 1}, {day(-30), 2}}, 0}};
  for (const Case& c : cases) {
    st->history().days() = c.history;
    EXPECT_EQ(co::days_away(*st), c.away) << c.history.dump();
  }
  st->history().days() = {{"2026-01-01", 2}};
  EXPECT_EQ(co::days_away(*st, QDate(2026, 1, 4)), 2);
}

TEST(CompanionShort, CutsCodePointsAndTheBlanksBeforeTheCut) {
  struct Case {
    QString text;
    int n;
    QString want;
  };
  // A cut text keeps n - 1 code points plus the ellipsis, so the result fits in n. With 16, the
  // first 15 of "Anatomie de la tête" end in a blank, which goes before the ellipsis is added. Six
  // cats fit in 6 although they take 12 UTF-16 units.
  const Case cases[] = {{"Mademoiselle Chaussette", 12, "Mademoisell…"},
                        {"Anatomie de la tête", 16, "Anatomie de la…"},
                        {"  Minou  ", 12, "Minou"},
                        {"🐱🐱🐱🐱🐱🐱", 6, "🐱🐱🐱🐱🐱🐱"},
                        {"🐱🐱🐱🐱🐱🐱🐱", 6, "🐱🐱🐱🐱🐱…"},
                        {"", 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(co::_short(c.text, c.n), c.want) << c.text.toStdString();
}

TEST_F(CompanionTest, TheKindSentenceRules) {
  adopt();
  module("Anatomie");
  const auto exam_in = [&](int days, const char* name = "Anatomie de la tête") {
    st->config["exams"] = Json::array({{{"nom", name}, {"date", day(days)}, {"modules", Json::array()}}});
  };
  // 2026-01-15 is day 739631 (odd); 2026-01-16 even.
  struct Case {
    const char* what;
    std::function<void()> setup;
    QDateTime now;
    std::optional<long long> due_left;
    QString want;
  };
  // The cases follow the order of precedence: night until 4:59, a near exam, a return after days
  // away, the finished day, the favourite, then the hour. An exam eight days off is too far to be
  // named. The day counts as done only with nothing due and a review today.
  const Case cases[] = {
      {"night", [] {}, at(4, 59), 0, "😴 Il est 4 h 59… Minou baille\u00a0: au lit, Docteur\u00a0?"},
      {"night wins over the exam", [&] { exam_in(0); }, at(3, 7), 0,
       "😴 Il est 3 h 07… Minou baille\u00a0: au lit, Docteur\u00a0?"},
      {"exam today", [&] { exam_in(0); }, at(10), 0,
       "🍀 Anatomie de la… aujourd'hui\u00a0: Minou y croit\u00a0!"},
      {"exam in three days", [&] { exam_in(3, "ECN"); }, at(5), std::nullopt,
       "🤞 J-3 avant ECN\u00a0: Minou croit en vous"},
      {"exam in eight days", [&] { exam_in(8, "ECN"); }, at(13), std::nullopt,
       "🐾 Minou vous attendait sur son coussin pour réviser"},
      {"back after five days",
       [&] {
         st->history().days() = {{day(-6), 4}};
       },
       at(9), 0, "🐾 Minou vous attendait, si content de vous revoir\u00a0!"},
      {"day done",
       [&] {
         st->history().days() = {{day(-6), 4}, {day(0), 1}};
       },
       at(9), 0, "😺 Journée bouclée\u00a0: Minou ronronne de fierté"},
      {"nothing due but no review", [] {}, at(9), 0,
       "☀️ Minou s'étire et vous attend pour réviser ce matin"},
      {"favourite on an even day", [&] { grade("Anatomie", 20); }, at(9, 0, 1), std::nullopt,
       "❤️ Votre module préféré cette semaine\u00a0: Anatomie"},
      {"favourite not on an odd day", [&] { grade("Anatomie", 20); }, at(9), std::nullopt,
       "☀️ Minou s'étire et vous attend pour réviser ce matin"},
      {"afternoon", [] {}, at(17, 59), 5, "🐾 Minou vous attendait sur son coussin pour réviser"},
      {"evening", [] {}, at(18), 5, "🌙 Minou vous garde une place au chaud pour ce soir"},
  };
  for (const Case& c : cases) {
    // The cases share one state, so each starts without the history, exams and tally of the one
    // before; the cat and the module stay.
    st->history().days() = Json::object();
    st->config.erase("exams");
    st->config.erase("companion");
    c.setup();
    EXPECT_EQ(co::message_for(*st, c.now, c.due_left), c.want) << c.what;
  }
}

TEST_F(CompanionTest, NamesAreShortenedAndTheLongestSentenceIsSixtyCodePoints) {
  adopt("Mademoiselle Chaussette");
  const QString morning = co::message_for(*st, at(8));
  EXPECT_EQ(morning, "☀️ Mademoisell… s'étire et vous attend pour réviser ce matin");
  EXPECT_EQ(code_points(morning), 60);
  // A name made of blanks counts as no name and falls back to "Votre chat".
  st->config["pet"]["name"] = "   ";
  EXPECT_EQ(co::message_for(*st, at(20)), "🌙 Votre chat vous garde une place au chaud pour ce soir");
  // Stored names are shortened once more at the end, should a longer sentence ever be made.
  EXPECT_EQ(co::_short(QString(70, 'a'), co::MAX_LEN).size(), 60);
}

TEST_F(CompanionTest, TheBirthdayWishComesFirstEvenWithoutACat) {
  // The wish is dated today and asked for at 3:00, so it must win over the night sentence too.
  messages::set_active(Json::array({{{"style", "anniversaire"}, {"debut", day(0)}}}));
  EXPECT_EQ(co::message_for(*st, at(3)), "🎂 Joyeux anniversaire, Docteur\u00a0!");
  adopt();
  EXPECT_EQ(co::message_for(*st, at(3)), "🎂 Joyeux anniversaire, Docteur\u00a0!");
  // Not the day any more.
  EXPECT_EQ(co::message_for(*st, at(3, 0, 1)), "😴 Il est 3 h 00… Minou baille\u00a0: au lit, Docteur\u00a0?");
  messages::set_active(Json::array());
  st->config.erase("pet");
  // With neither a wish nor a cat there is no sentence, whatever the hour.
  EXPECT_EQ(co::message_for(*st, at(10)), "");
}

}  // namespace
}  // namespace korvane::testing

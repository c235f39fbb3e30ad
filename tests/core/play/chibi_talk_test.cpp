/*
 * Checks what the companion says and where she stands. Her lines come from templates in which
 * "{p}" marks the name; a counter shared by the whole program decides when it is spoken, so tests
 * that depend on it set it first. Chance enters through a function passed as an argument, which
 * lets each test choose the draw and even count the calls. The remaining tests cover the choice of
 * line by hour, due cards and streak, the two switches, and the saved position, kept as fractions.
 */
#include "core/play/chibi_talk.h"

#include <gtest/gtest.h>

#include <deque>

#include "play_fixture.h"

namespace korvane::chibi {
namespace {

using testing::PlayTest;

// Draws handed out in order, then 0.
Draw draws(std::deque<double> values) {
  // The queue sits behind a shared pointer, so copies of the returned function go on drawing from
  // the same sequence instead of each restarting it.
  auto q = std::make_shared<std::deque<double>>(std::move(values));
  return [q] {
    if (q->empty()) return 0.0;
    const double v = q->front();
    q->pop_front();
    return v;
  };
}

const QString DOC = QStringLiteral("Docteur");

TEST(ChibiFmt, TheNameComesInOneLineOfTenAndTheCounterRestarts) {
  set_said(0);
  const QString tpl = QStringLiteral("Je crois en toi, {p} 🌸");
  // Nine lines go without the name, the tenth carries it and sets the counter back to 0, so the
  // next nine are bare again.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(fmt(tpl, DOC), QStringLiteral("Je crois en toi 🌸")) << i;
  EXPECT_EQ(fmt(tpl, DOC), QStringLiteral("Je crois en toi, Docteur 🌸"));
  EXPECT_EQ(said(), 0);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(fmt(tpl, DOC), QStringLiteral("Je crois en toi 🌸")) << i;
  // Lines without the placeholder still count, past NAME_EVERY; the next named line takes it.
  set_said(11);
  // This line has no place for a name, so it moves the counter from 11 to 12 and leaves the name
  // due for the line after it.
  EXPECT_EQ(fmt(QStringLiteral("Hein\u00a0? 👀"), DOC), QStringLiteral("Hein\u00a0? 👀"));
  EXPECT_EQ(said(), 12);
  EXPECT_EQ(fmt(QString::fromUtf8(NIGHT_LINE), DOC), QStringLiteral("Il est tard, Docteur… au lit\u00a0! 💤"));
  EXPECT_EQ(said(), 0);
}

TEST(ChibiFmt, WithoutTheNameThePunctuationIsTidied) {
  // Dropping the name takes the comma before it away too, and the space before "?" or "!" becomes
  // a no-break one. The last case has no placeholder: its joined emoji must come through
  // unchanged, zero-width joiner included.
  const std::pair<const char*, const char*> cases[] = {
      {"Bravo, {p}, tu gères 💕", "Bravo, tu gères 💕"},
      {"Ça va, {p} ? 🌸", "Ça va\u00a0? 🌸"},
      {"Tout va bien, {p} ?", "Tout va bien\u00a0?"},
      {"Il est tard, {p}… au lit ! 💤", "Il est tard… au lit\u00a0! 💤"},
      {"Me revoilà, {p} ! 🌸", "Me revoilà\u00a0! 🌸"},
      {"Bravo {p} ! 3 fiches 💪", "Bravo\u00a0! 3 fiches 💪"},
      {"Pense à t'étirer un peu \U0001F646\u200D\u2640\uFE0F",
       "Pense à t'étirer un peu \U0001F646\u200D\u2640\uFE0F"},
  };
  for (const auto& [tpl, want] : cases) {
    // At 0 the name is not due, so every case takes the nameless path whatever ran before.
    set_said(0);
    EXPECT_EQ(fmt(QString::fromUtf8(tpl), DOC), QString::fromUtf8(want)) << tpl;
  }
}

TEST_F(PlayTest, TheFirstNameSkipsATitleAndFallsBackToDocteur) {
  // A leading title is skipped, the next word gets one capital, and the result is cut at 15
  // characters. A title with nothing after it counts as no name.
  const std::pair<const char*, const char*> cases[] = {
      {"Dr Léa", "Léa"},        {"Dr. léa martin", "Léa"}, {"Pr MARC", "Marc"},
      {"Docteur Inès", "Inès"}, {"  sarah  ", "Sarah"},    {"Dr", "Docteur"},
      {"", "Docteur"},          {"Docteur", "Docteur"},    {"Maximiliendelaroche", "Maximiliendelar"},
  };
  EXPECT_EQ(first_name(st->config), DOC);  // no profile at all
  for (const auto& [nom, want] : cases) {
    st->config["avatar"] = Json{{"nom", nom}};
    EXPECT_EQ(first_name(st->config), QString::fromUtf8(want)) << nom;
  }
  // The greeting never ends on the title alone.
  st->config["avatar"] = Json{{"nom", "Dr Léa"}};
  // Puts the name in the very next line.
  set_said(NAME_EVERY);
  EXPECT_EQ(fmt(QString::fromUtf8(CHEERS[1]), first_name(st->config)),
            QStringLiteral("Je crois en toi, Léa 🌸"));
}

TEST(ChibiGreeting, TheSalutationFollowsTheHour) {
  // Both ends of each span are listed: 5 to 11, 12 to 17, 18 to 22. A null salutation stands for
  // the night, 23 to 4, when the bedtime line replaces the greeting and the card count.
  const std::pair<int, const char*> cases[] = {
      {4, nullptr},   {5, "Bonjour"},  {11, "Bonjour"}, {12, "Coucou"},
      {17, "Coucou"}, {18, "Bonsoir"}, {22, "Bonsoir"}, {23, nullptr},
  };
  for (const auto& [h, hello] : cases) {
    // At 3 the name would not be due in an ordinary line; a greeting speaks it anyway and restarts
    // the counter.
    set_said(3);
    const QString g = greeting_for(h, 1, 0, DOC, draws({}));
    if (!hello)
      EXPECT_EQ(g, QStringLiteral("Il est tard, Docteur… pense à dormir 💤 Le sommeil fixe la mémoire\u00a0!"))
          << h;
    else
      EXPECT_EQ(g, QString::fromUtf8(hello) +
                       QStringLiteral(" Docteur\u00a0! 1 fiche aujourd'hui\u00a0: on y va ensemble\u00a0? 🌸"))
          << h;
    EXPECT_EQ(said(), 0);
  }
}

TEST(ChibiGreeting, TheTailTellsTheDueCardsOrTheStreak) {
  struct Case {
    // Empty means that the number of due cards is unknown, which is told apart from zero: zero is
    // praised, unknown gets a neutral invitation.
    std::optional<long long> due;
    int streak;
    double draw;
    const char* tail;
  };
  const Case cases[] = {
      {3, 0, 0.0, "3 fiches aujourd'hui\u00a0: on y va ensemble\u00a0? 🌸"},
      {0, 0, 0.0, "Tout est révisé, bravo\u00a0! 🎉"},
      {std::nullopt, 0, 0.0, "Prête pour réviser\u00a0? 🌸"},
      {3, 2, 0.0, "3 fiches aujourd'hui\u00a0: on y va ensemble\u00a0? 🌸"},
      {3, 3, 0.49, "3 jours d'affilée, quelle régularité\u00a0! 🔥"},
      {3, 3, 0.5, "3 fiches aujourd'hui\u00a0: on y va ensemble\u00a0? 🌸"},
  };
  // From three days on, one draw chooses between the streak and the cards: below 0.5 the streak is
  // told, at 0.5 the cards. A shorter streak must not use up a draw.
  for (const auto& c : cases) {
    int made = 0;
    const Draw d = [&] {
      ++made;
      return c.draw;
    };
    EXPECT_EQ(greeting_for(9, c.due, c.streak, DOC, d),
              QStringLiteral("Bonjour Docteur\u00a0! ") + QString::fromUtf8(c.tail));
    EXPECT_EQ(made, c.streak >= 3 ? 1 : 0) << "no draw under three days";
  }
}

TEST_F(PlayTest, TheGreetingReadsTheStateAndTheNightLineWinsLate) {
  const QDateTime morning(QDate(2026, 1, 15), QTime(9, 0));
  // Before the first card there is nothing reviewed to praise: she welcomes.
  EXPECT_EQ(greeting(*st, morning, draws({})), QStringLiteral("Bonjour Docteur\u00a0! Bienvenue 🌸"));
  // One card due in 2099 makes the state non-empty with nothing due, which turns the welcome into
  // praise.
  FicheListRef list = make_fiche_list();
  list->push_back(make_fiche(Json{{"question", "q"}, {"reponse", "r"}, {"due_date", "2099-01-01"}}));
  st->data.set("Anatomie", list);
  EXPECT_EQ(greeting(*st, morning, draws({})),
            QStringLiteral("Bonjour Docteur\u00a0! Tout est révisé, bravo\u00a0! 🎉"));
  set_said(0);
  // At night the draw of 0.99 has no effect, and the name stays out because the counter has just
  // been set to 0.
  for (int h : {23, 0, 4})
    EXPECT_EQ(random_line(*st, QDateTime(QDate(2026, 1, 15), QTime(h, 30)), draws({0.99})),
              QStringLiteral("Il est tard… au lit\u00a0! 💤"));
  EXPECT_EQ(random_line(*st, morning, draws({0.99})), QStringLiteral("Ton futur toi te dira merci 🌷"));
}

TEST_F(PlayTest, TheSwitchesAreOnUnlessStoredOff) {
  EXPECT_TRUE(enabled(*st));
  EXPECT_TRUE(review_enabled(*st));
  st->config["chibi_on"] = false;
  st->config["chibi_review"] = false;
  EXPECT_FALSE(enabled(*st));
  EXPECT_FALSE(review_enabled(*st));
}

TEST(ChibiPosition, SavedPositionsAreTwoFiniteNumbersOrNothing) {
  // Booleans and numeric-looking texts are refused along with wrong lengths and types, while a
  // whole number such as the 1 below is accepted.
  const Json cases[] = {Json(),
                        Json::array({0.5}),
                        Json::array({0.5, 1.0, 2.0}),
                        Json::array({"a", 1}),
                        Json::array({true, 0.5}),
                        Json("0.5,0.5"),
                        Json::object({{"x", 1}})};
  for (const Json& v : cases) EXPECT_FALSE(saved_position(Json{{"chibi_pos", v}}, "chibi_pos")) << v.dump();
  EXPECT_EQ(saved_position(Json{{"chibi_pos", {0.5, 1}}}, "chibi_pos"), std::pair(0.5, 1.0));
  // Each key is read on its own: a position saved under one does not serve for the other.
  EXPECT_FALSE(saved_position(Json{{"chibi_pos", {0.5, 1}}}, "chibi_pos_rev"));
}

TEST(ChibiPosition, FractionsRoundToFourDecimalsOnTheBinaryValue) {
  // 310 / 621 is 0.49919…, which rounds up to 0.4992.
  EXPECT_EQ(position_fraction(310, 621), 0.4992);
  EXPECT_EQ(position_fraction(400, 400), 1.0);
  EXPECT_EQ(position_fraction(0, -79), 0.0);  // a host narrower than her
  // 1/32 = 0.03125 exactly: a true tie goes to the even neighbour.
  EXPECT_EQ(position_fraction(1, 32), 0.0312);
  // Neither 1/160 nor 3/160 is a tie in binary: the first lies above 0.00625, the second below
  // 0.01875, while scaling by 10000 lands both on a tie.
  EXPECT_EQ(position_fraction(1, 160), 0.0063);
  EXPECT_EQ(position_fraction(3, 160), 0.0187);
}

TEST(ChibiPraise, ThreeWordingsWithTheRightPlural) {
  set_said(0);
  // The three draws fall in the first, middle and last third of the range, one for each wording; a
  // count of 1 takes the singular.
  EXPECT_EQ(praise(1, DOC, draws({0.0})), QStringLiteral("Bravo\u00a0! 1 fiche 💪"));
  EXPECT_EQ(praise(2, DOC, draws({0.5})), QStringLiteral("2 fiches de plus dans ta mémoire 🧠✨"));
  EXPECT_EQ(praise(7, DOC, draws({0.9})), QStringLiteral("Trop fière de toi\u00a0! 7 fiches 💕"));
}

}  // namespace
}  // namespace korvane::chibi

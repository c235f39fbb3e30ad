/*
 * Checks the multiple choice view and the quiz dialog that runs it, with a host that keeps count
 * of confetti and sounds. QcmView is driven through its checkable buttons; score() tells whether
 * the checked set is exactly the right one, and set_answer() puts the correction on or takes it
 * off. QcmQuiz has one action button that first validates a card and then moves on, so a card
 * takes two clicks, and the result page follows the last one.
 */
#include "ui/review/qcm_view.h"

#include <gtest/gtest.h>

#include "review_fixtures.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

FicheRef qcm(Json choices, Json extra = Json::object()) {
  Fiche f{{"type", "qcm"}, {"question", "Lequel ?"}, {"reponse", "Parce que."}, {"choices", choices}};
  f.update(extra);
  return make_fiche(f);
}

// A and C are right and B is wrong, so a full score needs buttons 0 and 2 checked and 1 left
// alone.
const Json TWO_RIGHT = Json::array({{{"text", "Un"}, {"correct", true}},
                                    {{"text", "Deux"}, {"correct", false}},
                                    {{"text", "Trois"}, {"correct", true}}});

TEST(QcmView, VerdictFollowsTheCheckedSet) {
  BasicCardHost host;
  // Checking nothing gets the neutral heading but still the danger colour and no score. Checking
  // all three fails just like checking one, because an extra wrong choice breaks the match.
  struct Case {
    std::vector<int> checked;
    const char* verdict;
    const char* color;
    bool score;
  } cases[] = {
      {{}, "Correction", "danger", false},
      {{0}, "❌ Pas tout à fait", "danger", false},
      {{0, 1, 2}, "❌ Pas tout à fait", "danger", false},
      {{0, 2}, "🎉 Bonne réponse\u00a0!", "success", true},
  };
  for (const Case& c : cases) {
    QcmView view(host, qcm(TWO_RIGHT), "#0EA5E9");
    for (int k : c.checked) view.buttons[size_t(k)]->setChecked(true);
    EXPECT_EQ(view.score(), c.score);
    view.set_answer(true);
    EXPECT_EQ(view.verdict->text(), QString::fromUtf8(c.verdict));
    EXPECT_EQ(view.verdict->styleSheet(), "color: " + host.color(c.color) + ";");
    EXPECT_TRUE(view.buttons[2]->text().startsWith("✅  C.  Trois"));  // right, even unchecked
    EXPECT_TRUE(view.buttons[2]->styleSheet().contains("border: 2px solid " + host.color("success")));
  }
}

TEST(QcmView, MarksComeAndGoWithoutPilingUp) {
  BasicCardHost host;
  QcmView view(host, qcm(TWO_RIGHT), "#0EA5E9");
  EXPECT_TRUE(view.expl_card->isHidden());
  view.buttons[1]->setChecked(true);
  EXPECT_TRUE(view.buttons[1]->styleSheet().contains("border: 2px solid " + host.color("accent")));
  view.set_answer(true);
  // The second call must not add a second mark to the texts, and set_answer(false) further down
  // must give the plain ones back.
  view.set_answer(true);
  EXPECT_EQ(view.buttons[0]->text(), "✅  A.  Un");
  EXPECT_EQ(view.buttons[1]->text(), "❌  B.  Deux");
  EXPECT_TRUE(view.buttons[1]->styleSheet().contains("border: 2px solid " + host.color("danger")));
  EXPECT_FALSE(view.expl_card->isHidden());
  view.set_answer(false);
  EXPECT_EQ(view.buttons[0]->text(), "A.  Un");
  EXPECT_EQ(view.buttons[1]->text(), "B.  Deux");
  EXPECT_TRUE(view.expl_card->isHidden());
  EXPECT_EQ(view.buttons[0]->focusPolicy(), Qt::NoFocus);
}

TEST(QcmView, CardsWithoutRightOrAnyProposition) {
  BasicCardHost host;
  // The blank proposition is dropped although it is marked right, which leaves one button and an
  // empty right set. Checking nothing then matches that set and counts as a good answer.
  QcmView none_right(host, qcm(Json::array({{{"text", "Un"}}, {{"text", "  "}, {"correct", true}}})),
                     "#0EA5E9");
  ASSERT_EQ(none_right.buttons.size(), 1u);
  none_right.set_answer(true);
  EXPECT_EQ(none_right.verdict->text(), "🎉 Bonne réponse\u00a0!");
  // Null choices behave like an empty list, which also scores as right for want of anything to
  // check.
  QcmView empty(host, qcm(Json()), "#0EA5E9");
  EXPECT_TRUE(empty.buttons.empty());
  EXPECT_TRUE(empty.score());
  QcmView blank(host, qcm(TWO_RIGHT, {{"reponse", "   "}}), "#0EA5E9");
  EXPECT_EQ(blank.expl, nullptr);
}

TEST(QcmView, LettersGoOnPastH) {
  BasicCardHost host;
  Json many = Json::array();
  // With 28 propositions the letters run out: index 25 is Z and index 26 continues with AA.
  for (int i = 0; i < 28; ++i) many.push_back({{"text", "P" + std::to_string(i)}, {"correct", i == 0}});
  QcmView view(host, qcm(many), "#0EA5E9");
  ASSERT_EQ(view.buttons.size(), 28u);
  EXPECT_EQ(view.buttons[7]->text(), "H.  P7");
  EXPECT_EQ(view.buttons[8]->text(), "I.  P8");
  EXPECT_EQ(view.buttons[25]->text(), "Z.  P25");
  EXPECT_EQ(view.buttons[26]->text(), "AA.  P26");
}

TEST(QcmView, FrenchPropositionsOnlyWhenTheListsMatch) {
  BasicCardHost host;
  // Translations are paired with propositions by position. The empty second entry leaves "Deux"
  // without a translation line, and the list of two used further down is ignored whole because the
  // card has three propositions.
  const Json tr{{"q", "Which?"}, {"c", {"Un FR", "", "Trois FR"}}};
  QcmView under(host, qcm(TWO_RIGHT), "#0EA5E9", nullptr, tr, false);
  EXPECT_EQ(under.buttons[0]->text(), "A.  Un\n       🇫🇷 Un FR");
  EXPECT_EQ(under.buttons[1]->text(), "B.  Deux");
  QcmView only(host, qcm(TWO_RIGHT), "#0EA5E9", nullptr, tr, true);
  EXPECT_EQ(only.buttons[0]->text(), "A.  Un FR");
  QcmView short_list(host, qcm(TWO_RIGHT), "#0EA5E9", nullptr, Json{{"c", {"a", "b"}}}, false);
  EXPECT_EQ(short_list.buttons[0]->text(), "A.  Un");
}

TEST(QcmQuiz, PercentRoundsHalvesToEven) {
  // Exact halves go to the even neighbour: 5/8 is 62.5 and gives 62, 7/8 is 87.5 and gives 88,
  // 1/200 is 0.5 and gives 0.
  const std::tuple<int, int, int> cases[] = {{5, 8, 62}, {3, 8, 38},  {7, 8, 88},  {1, 2, 50}, {4, 5, 80},
                                             {0, 1, 0},  {1, 1, 100}, {1, 200, 0}, {3, 200, 2}};
  for (const auto& [g, n, p] : cases) EXPECT_EQ(quiz_percent(g, n), p) << g << "/" << n;
}

TEST(QcmQuiz, RunsCardByCardToTheResult) {
  BasicCardHost host;
  FicheList cards = {qcm(TWO_RIGHT), qcm(TWO_RIGHT)};
  QcmQuiz quiz(host, cards, "Cardio");
  EXPECT_EQ(quiz.windowTitle(), "QCM — Cardio");
  EXPECT_EQ(quiz.progress->text(), "📝 Question 1 / 2");
  EXPECT_EQ(quiz.score_label->text(), "Score\u00a0: 0 / 0");
  EXPECT_EQ(quiz.action->text(), "✔  Valider");
  quiz.view->buttons[0]->setChecked(true);
  quiz.view->buttons[2]->setChecked(true);
  quiz.action->click();
  EXPECT_EQ(quiz.score_label->text(), "Score\u00a0: 1 / 1");
  EXPECT_EQ(quiz.action->text(), "Question suivante  ➔");
  quiz.view->buttons[1]->setChecked(true);  // toggling after the correction changes nothing
  quiz.action->click();
  EXPECT_EQ(quiz.progress->text(), "📝 Question 2 / 2");
  // The second card is validated with nothing checked, so the count goes to 2 while the score
  // stays at 1.
  quiz.action->click();
  EXPECT_EQ(quiz.score_label->text(), "Score\u00a0: 1 / 2");
  EXPECT_EQ(quiz.action->text(), "Voir le résultat  ➔");
  quiz.action->click();
  EXPECT_EQ(quiz.progress->text(), "📝 Terminé — 50\u00a0%");
  EXPECT_TRUE(testing::label_with(quiz.area->widget(), "1 / 2"));
  EXPECT_TRUE(testing::label_with(quiz.area->widget(), "👍 Pas mal, continuez\u00a0!"));
  EXPECT_EQ(host.confetti_count, 0);
  EXPECT_EQ(quiz.action->text(), "Fermer");
  // Shown just before the last click, so that the dialog being invisible afterwards proves that
  // the button closed it.
  quiz.show();
  quiz.action->click();
  EXPECT_EQ(quiz.result(), QDialog::Accepted);
  EXPECT_FALSE(quiz.isVisible());
}

TEST(QcmQuiz, ResultMessagesAndRewards) {
  BasicCardHost host;
  struct Case {
    int right, count;
    const char* message;
    const char* color;
    int confetti;
  } cases[] = {{4, 5, "🎉 Excellent, Docteur\u00a0!", "success", 1}, {0, 1, "💪 À retravailler", "danger", 0}};
  for (const Case& c : cases) {
    // The host is shared by both cases, so what the previous quiz recorded is cleared first.
    host.confetti_count = 0;
    host.sounds.clear();
    FicheList cards;
    for (int i = 0; i < c.count; ++i) cards.push_back(qcm(TWO_RIGHT));
    QcmQuiz quiz(host, cards, "x");
    // The first click validates and the second moves on. The view is read from the quiz on each
    // turn, so the checks go to the card on display.
    for (int i = 0; i < c.count; ++i) {
      if (i < c.right) {
        quiz.view->buttons[0]->setChecked(true);
        quiz.view->buttons[2]->setChecked(true);
      }
      quiz.action->click();
      quiz.action->click();
    }
    const QLabel* message = testing::label_with(quiz.area->widget(), QString::fromUtf8(c.message));
    ASSERT_TRUE(message) << c.message;
    const QLabel* big =
        testing::label_with(quiz.area->widget(), QString::number(c.right) + " / " + QString::number(c.count));
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->styleSheet().contains(host.color(c.color)));
    EXPECT_EQ(host.confetti_count, c.confetti);
    EXPECT_EQ(host.sounds.size(), c.confetti);
  }
}

TEST(QcmQuiz, NoUsableCardGivesAnInformationBox) {
  BasicCardHost host;
  QWidget window;
  host.window = &window;
  std::vector<BoxRequest> seen;
  // Records the request instead of opening a real box, which would wait for someone to close it.
  Notifier previous = set_notifier([&](const BoxRequest& r) {
    seen.push_back(r);
    return BoxAnswer{};
  });
  // Neither card can be used: the first is not a QCM and the second has nothing but a blank
  // proposition.
  quiz_dialog(host, {make_fiche(Json{{"type", "standard"}}), qcm(Json::array({{{"text", " "}}}))}, "x");
  // Restored before the assertions, because a failing ASSERT_EQ returns at once and would leave a
  // notifier that refers to the local `seen`.
  set_notifier(previous);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, BoxKind::Information);
  EXPECT_EQ(seen[0].parent, &window);
  EXPECT_EQ(seen[0].title, "QCM");
  EXPECT_TRUE(seen[0].text.startsWith("Aucun QCM dans ce module.\n\n"));
}

}  // namespace
}  // namespace korvane

/*
 * Drives SrsWindow the way a student would and checks the widgets, the session behind them and the
 * files on disk. A typical test builds cards, stores them with module_of_cards, hands them to a
 * window, then reveals with show_answer and grades with rate, in that order, because a grade given
 * before the answer is ignored. Time stands still unless a test moves the host's hand clock.
 * Config values and services replaced on a host stay in force for later windows on it, so the
 * loops that replace services build a new host on each turn. Two tests need no window and check
 * the texts of interval_text and pet_line directly.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "../../support/pictures.h"
#include "../../support/revlog_size.h"
#include "core/cards/card_form.h"
#include "core/review/images.h"
#include "core/storage/constants.h"
#include "core/text/richtext.h"
#include "review_window_host.h"
#include "ui/kit/shown_text.h"
#include "ui/review/cardview.h"
#include "ui/review/grade_buttons.h"
#include "ui/review/labels.h"
#include "ui/review/srs_window.h"

namespace korvane::testing {
namespace {

// GoogleTest builds a new fixture for each test, so cards, config and clock never carry over. The
// boxes are declared first, hence built before the host and destroyed after it.
struct Srs : ::testing::Test {
  Boxes boxes;
  TestHost host;

  // Reveals before rating, since rate does nothing while the session is unanswered. If the answer
  // has already been shown, show_answer turns the card back to its question, but the session stays
  // answered and the grade still counts.
  void grade(SrsWindow& win, srs::Grade g) {
    win.show_answer();
    win.rate(g);
  }
  // Reads the history from disk, not from memory. A missing file and a day without an entry both
  // give 0, so a 0 after an undo does not tell which of the two is there.
  int reviews_today() {
    auto h = host.read_json("historique_revisions.json");
    return h ? h->value(host.today(), 0) : 0;
  }
};

TEST_F(Srs, TitleAndHintFollowTheLabelAndSettings) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie > Cœur", {a});
  struct Case {
    std::optional<QString> label;
    QString title;
  };
  // No label and an empty one must give the same bare title. A plain word gets the magnifier in
  // front, while the label that already starts with its own sign is added as it stands.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, "Répétition Espacée (SRS) — Anatomie > Cœur"},
           {QString(), "Répétition Espacée (SRS) — Anatomie > Cœur"},
           {QString("os"), "Répétition Espacée (SRS) — Anatomie > Cœur  ·  🔎 os"},
           {QString("⏩ en avance (3 j)"), "Répétition Espacée (SRS) — Anatomie > Cœur  ·  ⏩ en avance (3 j)"},
       }) {
    SrsWindow win(host, "Anatomie > Cœur", {a}, c.label);
    EXPECT_EQ(win.windowTitle(), c.title);
  }
  // Changed before the next window is built, whose hint is then read. With shortcut_name erased,
  // the hint and the tooltip must fall back to "Espace".
  host.st->config["srs_algo"] = "sm2";
  host.st->config.erase("shortcut_name");
  SrsWindow win(host, "Anatomie > Cœur", {a});
  EXPECT_EQ(
      win.hint->text(),
      "⌨️ Réponse / retourner\u00a0: Espace  |  Notes\u00a0: 1, 2, 3, 4  |  Annuler\u00a0: Ctrl+Z  |  "
      "Algorithme\u00a0: SM-2");
  EXPECT_EQ(win.face_btn->toolTip(), "Retourner la carte (Espace) — ne donne aucune note");
}

// Covers the two meanings of show_answer: the first call reveals and marks the session answered,
// later calls merely turn the card over.
TEST_F(Srs, AnswerKeyFlipsOnceRevealedAndKeysShowOnTheButtons) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  // The setting numbers start at 1 and the buttons at 0: srs_3 is the key of rate_btns[2], and
  // srs_4 that of rate_btns[3]. The value "None" stands for no key, so that label is hidden.
  host.st->config["srs_3"] = "g";
  host.st->config["srs_4"] = "None";
  SrsWindow win(host, "Anatomie", {a});
  win.show_answer();
  EXPECT_TRUE(win.card->show_answer);
  EXPECT_EQ(win.face_btn->text(), "↩ Question");
  win.show_answer();
  EXPECT_FALSE(win.card->show_answer);
  // Going back to the question does not take the answered state away, so the card can be graded
  // from either face.
  EXPECT_TRUE(win.session.answered());
  EXPECT_EQ(win.face_btn->text(), "Réponse ↪");
  win.show_answer();
  EXPECT_TRUE(win.card->show_answer);
  // The draft box's request never turns an answer already shown.
  win.reveal_answer();
  EXPECT_TRUE(win.card->show_answer);

  EXPECT_EQ(win.rate_btns[2].button->key->text(), "g");
  // The window is never shown here, so isVisible would be false for both labels. isHidden tells
  // whether a label was itself hidden.
  EXPECT_FALSE(win.rate_btns[2].button->key->isHidden());
  EXPECT_TRUE(win.rate_btns[3].button->key->isHidden());
  // A new card in its learning steps: minutes for every grade but "easy".
  EXPECT_EQ(win.rate_btns[0].button->ivl->text(), "10 min");
  EXPECT_EQ(win.rate_btns[1].button->ivl->text(), "15 min");
  EXPECT_EQ(win.rate_btns[2].button->ivl->text(), "20 min");
  // Looks for "jour" alone, which fits both the singular and the plural, so the test does not
  // depend on the exact number of days.
  EXPECT_TRUE(win.rate_btns[3].button->ivl->text().contains("jour"));
}

// A card read from a file of an older version may hold more than a card may now: the page shows
// the beginning of each text with a note, and the card keeps every character through the grade.
TEST_F(Srs, ALongerTextThanACardHoldsShowsItsBeginningAndStaysWhole) {
  const std::string word = "ventricule 🫀 ";
  std::string longer;
  while (longer.size() < size_t(cards::MAX_TEXT_CHARS) + 1000) longer += word;
  // The style runs from the first character to the end of the text, so its range reaches past the
  // place where the page cuts it.
  const Json styled = {{"text", longer},
                       {"styles", Json::array({{{"tag", "red"}, {"start", "1.0"}, {"end", "end"}}})}};
  FicheRef a = card("a", {{"question", longer}, {"reponse", styled}});
  // A copy taken before the window opens. Grading changes the card in place, so comparing the card
  // with itself afterwards would prove nothing.
  const Json stored = *a;
  module_of_cards(host, "Anatomie", {a});
  SrsWindow win(host, "Anatomie", {a});
  const QString note = shown::cut_note(shown::MAX_SHOWN_CHARS);
  // The note is escaped before the search because it is looked for inside HTML. The size limit is
  // four times the character limit to leave room for the markup around the text.
  const auto bounded = [&](const QString& html) {
    EXPECT_TRUE(html.contains(richtext::html_escape(note))) << html.right(200).toStdString();
    EXPECT_LT(html.size(), 4 * shown::MAX_SHOWN_CHARS);
  };
  bounded(win.card->shown().question);
  win.show_answer();
  bounded(win.card->shown().answer);
  // The page must begin with exactly the HTML of the bounded text, style included. It is compared
  // as a prefix because the note comes as well.
  EXPECT_TRUE(win.card->shown().answer.startsWith(richtext::to_html(shown::bounded(styled).data)));
  win.rate(srs::Grade::good);
  // The two texts are compared rather than the whole card, since the grade rightly adds scheduling
  // fields and a revlog entry.
  EXPECT_EQ((*a)["question"], stored["question"]);
  EXPECT_EQ((*a)["reponse"], stored["reponse"]);
}

// The texts of the next card are measured while the student reads the answer: at the grade, the
// labels that show them take their sizes instead of laying their texts out for each (a dozen times
// for a label measured afresh). Cards of one shape after another, so that the next page asks for
// the widths this one did, but for a narrow one now and then as the layouts look for the page's
// narrowest.
TEST_F(Srs, TheNextCardsTextsAreMeasuredWhileTheAnswerIsRead) {
  const std::string words =
      "Le nerf axillaire 🫀 passe sous la tête humérale 🦴, avec l'artère circonflexe. ";
  // The texts differ by a letter and an emoji, so two such cards in a row ask for nearly the same
  // layout.
  const auto standard = [&](const std::string& n, const char* emoji) {
    return card(words + "(" + n + ") " + emoji, {{"reponse", words + "réponse " + n + " " + emoji}});
  };
  const auto cloze = [&](const std::string& n) {
    return card("Le nerf {{axillaire}} 🫀 innerve le {{deltoïde}} (" + n + ").",
                {{"type", "cloze"}, {"reponse", "Branche du faisceau postérieur 💪 (" + n + ")."}});
  };
  const FicheList cards = {standard("a", "🧠"), standard("b", "💊"), cloze("c"), cloze("d")};
  module_of_cards(host, "Anatomie", cards);
  SrsWindow win(host, "Anatomie", cards);
  // The size is fixed and the window shown before anything is measured, because the widths the
  // labels are asked for come from the real layout.
  win.resize(1200, 800);
  win.show();
  process_events();
  // Finds the label by its exact text among those visible now. Hidden labels are passed over, as
  // they could hold the same text without being on the page.
  const auto shown_label = [&win](const QString& text) -> const RichLabel* {
    for (const RichLabel* l : win.card->findChildren<RichLabel*>())
      if (l->isVisible() && l->text() == text) return l;
    return nullptr;
  };
  for (size_t i = 1; i < cards.size(); ++i) {
    // When i is 2, this turns card b back to its question, as its answer was revealed at the end
    // of the turn before; the session is still answered, so the grade counts. When i is 3, it
    // reveals card c, which the continue below had left on its question.
    win.show_answer();  // the first card's answer; the others' were shown below
    // Lets the event loop run between the answer and the grade. This is when the next card's texts
    // can be measured; without it the grade would come first and the labels would have to do the
    // work.
    process_events();
    win.rate(srs::Grade::good);
    process_events();
    // "good" sends a new card back to wait some minutes. As the clock does not move and the queue
    // still holds unseen cards, the next one shown is cards[i].
    ASSERT_EQ(win.current_fiche(), cards[i]);
    if (i == 2) continue;  // the first cloze, on a page of another shape
    const RichLabel* question = shown_label(win.card->shown().question);
    ASSERT_TRUE(question);
    EXPECT_LE(question->layouts, 1) << i;
    win.show_answer();
    process_events();
    const RichLabel* answer = shown_label(win.card->shown().answer);
    ASSERT_TRUE(answer);
    EXPECT_LE(answer->layouts, 1) << i;
  }
}

// The next card's plate is read while the student reads the answer, not at the grade that shows it.
TEST_F(Srs, TheNextCardsPlateIsReadWhileTheAnswerIsRead) {
  const QString plate = QString::fromStdString(host.path("planche.png"));
  ASSERT_TRUE(two_colours(400, 300).save(plate));
  // This card has no picture, so bytes found in the cache after its answer can come only from the
  // plate of the second card.
  FicheRef a = card("a");
  FicheRef b = card("Quelle structure ?", {{"type", "image_occlusion"},
                                           {"image_path", plate.toStdString()},
                                           {"target_rect", {10, 10, 60, 40}},
                                           {"all_rects", Json::array({{10, 10, 60, 40}})}});
  module_of_cards(host, "Anatomie", {a, b});
  SrsWindow win(host, "Anatomie", {a, b});
  process_events();
  // Emptied after the window has opened and its events have run, so that what is counted below was
  // read once the answer was shown. The first card is never graded, hence the plate itself is
  // never on screen.
  clear_image_cache();
  win.show_answer();
  process_events();
  EXPECT_GT(image_cache_bytes(), 0);
}

// Zero or negative days give the minutes instead. Days are written as such up to 29, then as
// months of thirty days with a decimal comma (45 / 30 gives "1,5 mois"), and 400 days, a little
// over a year, gives "1,1 an".
TEST_F(Srs, IntervalTexts) {
  struct Case {
    long long days;
    int minutes;
    QString text;
  };
  for (const Case& c : std::vector<Case>{{0, 10, "10 min"},
                                         {-3, 15, "15 min"},
                                         {1, 0, "1 jour"},
                                         {5, 0, "5 jours"},
                                         {29, 0, "29 jours"},
                                         {30, 0, "1,0 mois"},
                                         {45, 0, "1,5 mois"},
                                         {400, 0, "1,1 an"}})
    EXPECT_EQ(interval_text(c.days, c.minutes), c.text) << c.days;
}

// The bonus is part of the amount won, not added to it: 5 won with a bonus of 3 reads "+5
// croquettes (dont 3 …)". The last argument, 18, is the size of the full bowl named in the text
// when something was lost.
TEST_F(Srs, PetLines) {
  struct Case {
    bool adopted;
    int got, bonus;
    bool lost;
    int stock;
    // No value means that no line is shown at all, which is the case when nothing was won and
    // nothing lost.
    std::optional<QString> line;
  };
  for (const Case& c : std::vector<Case>{
           {true, 0, 0, false, 5, std::nullopt},
           {false, 0, 0, false, 5, std::nullopt},
           {true, 1, 0, false, 4, "🐱  Mimi\u00a0: +1 croquette · 4 en réserve"},
           {true, 5, 3, false, 9,
            "🐱  Mimi\u00a0: +5 croquettes (dont 3 pour toutes les fiches du jour) · 9 en réserve"},
           {true, 0, 0, true, 18,
            "🐱  Mimi · 18 en réserve · 🥣 gamelle pleine (18)\u00a0: servez-lui ses repas pour faire "
            "de "
            "la "
            "place"},
           {false, 1, 0, false, 1, "🍪  +1 croquette mise de côté pour votre futur chat · 1 en réserve"},
           {false, 2, 0, false, 2, "🍪  +2 croquettes mises de côté pour votre futur chat · 2 en réserve"},
           {false, 0, 0, true, 18,
            "🍪  Croquettes de côté pour votre futur chat · 18 en réserve · réserve pleine (18)"},
       })
    EXPECT_EQ(pet_line(c.adopted, "Mimi", c.got, c.bonus, c.lost, c.stock, 18), c.line) << c.got << c.lost;
}

// Checks that undo restores the contents of the card without replacing the object, as the module,
// the queue and the window all point to it.
TEST_F(Srs, UndoPutsTheWholeEarlierRecordBack) {
  FicheRef a = card("a"), b = card("b");
  module_of_cards(host, "Anatomie", {a, b});
  SrsWindow win(host, "Anatomie", {a, b});
  win.show();
  const Fiche before = *a;
  grade(win, srs::Grade::easy);
  EXPECT_EQ(reviews_today(), 1);
  // A change made since (a star) goes too: the record is the snapshot again, in the same object.
  (*a)["favori"] = true;
  // Taken from the module after the grade, to check below that it is still the same object as a
  // once the snapshot is back.
  FicheRef held = host.st->data.get("Anatomie")->front();
  win.undo();
  EXPECT_EQ(*a, before);
  EXPECT_EQ(held, a);
  EXPECT_EQ(win.card->fiche, a);
  EXPECT_EQ(reviews_today(), 0);
  EXPECT_EQ(win.session.count(srs::Grade::easy), 0);
  EXPECT_FALSE(win.extra_btn->isVisible());
  // Nothing left to undo: nothing happens.
  win.undo();
  EXPECT_EQ(win.session.position(), 0);
}

// The pause is due at 25 × 60 = 1500 seconds, limit included, and is checked when a card is
// graded. The third card keeps the session open after the second grade, so the toast is looked for
// in a window still in use.
TEST_F(Srs, PauseHintOnceAfterTwentyFiveMinutes) {
  FicheRef a = card("a"), b = card("b"), c = card("c");
  module_of_cards(host, "Anatomie", {a, b, c});
  SrsWindow win(host, "Anatomie", {a, b, c});
  win.show();
  // One second short of the limit: this grade must show nothing. The single second added next
  // brings the time to exactly 1500.
  host.hand_clock->advance(1499);
  grade(win, srs::Grade::easy);
  EXPECT_FALSE(current_toast(&win));
  host.hand_clock->advance(1);
  grade(win, srs::Grade::easy);
  ASSERT_TRUE(current_toast(&win));
  EXPECT_EQ(current_toast(&win)->text(),
            "☕  25 min de révision\u00a0: une petite pause\u00a0? ☰ Menu & outils → ☕ Pause (jardin zen…)");
  EXPECT_TRUE(win.session.pause_hinted());

  // Switched off: no toast.
  FicheRef d = card("d"), e = card("e");
  module_of_cards(host, "Rein", {d, e});
  host.st->config["pause_hint"] = false;
  SrsWindow quiet(host, "Rein", {d, e});
  quiet.show();
  // Well past 1500 seconds, so the setting alone can explain that no toast appears.
  host.hand_clock->advance(2000);
  grade(quiet, srs::Grade::easy);
  EXPECT_FALSE(current_toast(&quiet));
}

TEST_F(Srs, LeechBanner) {
  // Three cases in a row: a leech with its count of lapses, a leech without one, which must read
  // as 0, and an ordinary card, which hides the banner again.
  FicheRef a = card("a", {{"leech", true}, {"lapses", 8}}), b = card("b", {{"leech", true}}), c = card("c");
  module_of_cards(host, "Anatomie", {a, b, c});
  SrsWindow win(host, "Anatomie", {a, b, c});
  win.show();
  EXPECT_TRUE(win.leech_banner->isVisible());
  EXPECT_EQ(win.leech_banner->text(),
            "🩸 Fiche « sangsue »\u00a0: oubliée 8 fois. Pensez à la reformuler ou à la "
            "découper (bouton ✏️ Modifier).");
  grade(win, srs::Grade::easy);
  EXPECT_TRUE(win.leech_banner->text().contains("oubliée 0 fois"));
  grade(win, srs::Grade::easy);
  EXPECT_FALSE(win.leech_banner->isVisible());
}

// A reaction that fails (pet, mini-game, companion, badges) is reported, and the session still
// moves on: the graded card is never left with its grade buttons up to be graded twice.
TEST_F(Srs, AFailingReactionNeverLeavesACardToBeGradedTwice) {
  // Each entry replaces one service called during a grade with one that throws, so that a failure
  // at any of these four points is tried alone.
  const std::vector<std::function<void(ReviewServices&)>> breakers = {
      [](ReviewServices& s) {
        s.pet_on_rating = [](AppState&, QWidget*) -> int { throw std::runtime_error("pet"); };
      },
      [](ReviewServices& s) {
        s.minijeu_on_rating = [](AppState&) -> bool { throw std::runtime_error("jeu"); };
      },
      [](ReviewServices& s) {
        s.note_rating = [](AppState&, const std::string&) { throw std::runtime_error("compagnon"); };
      },
      [](ReviewServices& s) {
        s.badges_on_rating = [](AppState&, srs::Grade, QWidget*) -> BadgeList {
          throw std::runtime_error("badges");
        };
      },
  };
  for (size_t i = 0; i < breakers.size(); ++i) {
    // A host of its own for each turn, otherwise the services broken in earlier turns would throw
    // too. The boxes belong to the fixture and are shared, which is why they are cleared before
    // the grade.
    TestHost h;
    breakers[i](h.services);
    FicheRef a = card("a"), b = card("b");
    module_of_cards(h, "Anatomie", {a, b});
    SrsWindow win(h, "Anatomie", {a, b});
    boxes.shown.clear();
    win.show_answer();
    win.rate(srs::Grade::good);
    EXPECT_EQ(win.card->fiche, b) << i;
    EXPECT_FALSE(win.session.answered()) << i;
    // The window is not shown, so isVisible would be false. isVisibleTo asks whether the row would
    // appear if the window did.
    EXPECT_TRUE(win.show_row->isVisibleTo(&win)) << i;
    EXPECT_TRUE(boxes.any_titled("Erreur Sollvanta")) << i;
    // A second grade at once, as from a key pressed twice. The second card is still on its
    // question, so nothing may be recorded: one entry for a, none for b.
    win.rate(srs::Grade::good);
    EXPECT_EQ(revlog_size(*a), 1u) << i;
    EXPECT_EQ(revlog_size(*b), 0u) << i;
  }
}

TEST_F(Srs, AnErrorAtTheEndStillClosesTheWindow) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  // Called at the end of a session over a module. Its failure must be reported without stopping
  // the summary or the closing of the window.
  host.services.check_mastery = [](AppState&, const std::string&, QWidget*) -> BadgeList {
    throw std::runtime_error("maitrise");
  };
  SrsWindow win(host, "Anatomie", {a});
  win.show();
  grade(win, srs::Grade::easy);
  EXPECT_EQ(host.summaries.size(), 1u);
  EXPECT_FALSE(win.isVisible());
  EXPECT_EQ(win.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes.any_titled("Erreur Sollvanta"));
  // Nothing more can happen in the closed session.
  win.undo();
  win.show_answer();
  win.rate(srs::Grade::again);
  EXPECT_EQ(revlog_size(*a), 1u);
  EXPECT_EQ(host.summaries.size(), 1u);

  FicheRef b = card("b");
  module_of_cards(host, "Rein", {b});
  // Now the summary itself throws. The window must still close, and the grade must already be in
  // the card.
  host.services.session_summary = [](ReviewHost&, QWidget*, const SessionStats&) {
    throw std::runtime_error("résumé");
  };
  SrsWindow broken(host, "Rein", {b});
  broken.show();
  grade(broken, srs::Grade::easy);
  EXPECT_FALSE(broken.isVisible());
  EXPECT_TRUE(host.st->data.get("Rein")->front()->contains("revlog"));
}

// Sessions over cards the module does not hold itself keep going through edits and deletions.
TEST_F(Srs, EditsAndDeletionsInSessionsOverSubModulesAndFavourites) {
  // A parent module and the favourites are both views over cards stored in sub-modules. The three
  // cards are marked as favourites so that the two turns work on the same set.
  for (const std::string& module : {std::string("Anatomie"), std::string(FAV_KEY)}) {
    TestHost h;
    FicheRef a = card("a", {{"favori", true}}), b = card("b", {{"favori", true}}),
             c = card("c", {{"favori", true}});
    module_of_cards(h, "Anatomie > Cœur", {a, b});
    module_of_cards(h, "Anatomie > Rein", {c});
    SrsWindow win(h, module, h.st->fiches_tree(module));
    win.show();
    win.show_answer();
    win.edit_current();
    EXPECT_TRUE(win.isVisible()) << module;
    EXPECT_EQ(win.session.queue().size(), 3u) << module;
    EXPECT_TRUE(win.card->show_answer) << module;
    // The answer is already up, so this turns the card back before grading it; the session is
    // still answered and the grade is taken.
    grade(win, srs::Grade::again);
    EXPECT_EQ(win.current_fiche(), b) << module;
    win.delete_current();
    EXPECT_TRUE(win.isVisible()) << module;
    // The first card waits for its return and has not been queued again, so it stands here once.
    // With b removed, the card that followed it takes its place on screen.
    EXPECT_EQ(win.session.queue(), (FicheList{a, c})) << module;
    EXPECT_EQ(win.current_fiche(), c) << module;
    // The card must leave the sub-module that stores it, not just the session's queue.
    EXPECT_EQ(*h.st->data.get("Anatomie > Cœur"), FicheList{a}) << module;
  }
}

TEST_F(Srs, DeletingTheCardOnScreenDropsItsEveryPlaceAndUndo) {
  FicheRef a = card("a"), b = card("b"), c = card("c");
  module_of_cards(host, "Anatomie", {a, b, c});
  SrsWindow win(host, "Anatomie", {a, b, c});
  win.show();
  // "again" puts a aside to wait. Once b and c are graded the queue is used up, so a is brought
  // back before its time: the queue is a, b, c, a and the position 3.
  grade(win, srs::Grade::again);
  grade(win, srs::Grade::easy);
  grade(win, srs::Grade::easy);
  // a came back and stands twice in the queue, once already presented.
  ASSERT_EQ(win.card->fiche, a);
  ASSERT_EQ(win.session.position(), 3);
  win.delete_current();
  EXPECT_EQ(win.session.queue(), (FicheList{b, c}));
  // One of the two removed places lay before the position, which drops from 3 to 2. That is the
  // end of the shortened queue, so the session finishes and the summary is given. Of the three
  // undo steps, the one for a is gone.
  EXPECT_EQ(win.session.position(), 2);
  EXPECT_EQ(win.session.undo_steps().size(), 2u);
  EXPECT_EQ(host.summaries.size(), 1u);
}

// The history and the tally must name the module that holds the card, not the favourites key given
// to the window. Mastery is not asked for, as the session does not cover one module.
TEST_F(Srs, FavouritesSessionCountsEachCardForItsOwnModule) {
  FicheRef a = card("a", {{"favori", true}});
  module_of_cards(host, "Anatomie > Cœur", {a});
  bool mastery_asked = false;
  host.services.check_mastery = [&](AppState&, const std::string&, QWidget*) {
    mastery_asked = true;
    return BadgeList{};
  };
  std::vector<std::string> tallied;
  host.services.note_rating = [&](AppState&, const std::string& m) { tallied.push_back(m); };
  SrsWindow win(host, FAV_KEY, {a});
  grade(win, srs::Grade::easy);
  EXPECT_EQ(host.st->history().last_module(), "Anatomie > Cœur");
  EXPECT_EQ(tallied, std::vector<std::string>{"Anatomie > Cœur"});
  EXPECT_FALSE(mastery_asked);
  ASSERT_EQ(host.summaries.size(), 1u);
  EXPECT_EQ(host.summaries[0]["module_name"], "⭐ Favoris");
}

// A negative amount stands for a full bowl: nothing is won, but the line says so. A game is earned
// whenever the daily bonus is not 0, even at -1. In the last case 1 for the grade and 2 of bonus
// make "+3 croquettes (dont 2 …)".
TEST_F(Srs, RewardsOfTheSessionReachTheSummary) {
  struct Case {
    bool adopted;
    int won;    // what the pet gives for the one grade
    int bonus;  // the daily bonus at the end
    Json pet;
    int tokens;
  };
  const std::vector<Case> cases = {
      {false, 0, 0, Json(), 0},
      {true, 2, 0, "🐱  Mimi\u00a0: +2 croquettes · 5 en réserve", 0},
      {true, -1, -1,
       "🐱  Mimi · 5 en réserve · 🥣 gamelle pleine (18)\u00a0: servez-lui ses repas pour faire de la "
       "place",
       1},
      {false, 0, 3, "🍪  +3 croquettes mises de côté pour votre futur chat · 5 en réserve", 1},
      {true, 1, 2, "🐱  Mimi\u00a0: +3 croquettes (dont 2 pour toutes les fiches du jour) · 5 en réserve", 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    TestHost h;
    h.st->config["pet"] = {{"croq", 5}};
    // update merges the name and coat into the pet's settings and so keeps the stock of 5. The
    // replaced services do not touch that stock, hence the same "5 en réserve" in the lines.
    if (c.adopted) h.st->config["pet"].update({{"name", "Mimi"}, {"coat", "roux"}});
    h.services.pet_on_rating = [&](AppState&, QWidget*) { return c.won; };
    h.services.pet_daily_bonus = [&](AppState&, QWidget*) { return c.bonus; };
    int tokens = 0;
    // Counts the calls and answers true, as a token that was given.
    h.services.minijeu_give_token = [&](AppState&, QWidget*) { return ++tokens > 0; };
    FicheRef a = card("a");
    module_of_cards(h, "Anatomie", {a});
    SrsWindow win(h, "Anatomie", {a});
    grade(win, srs::Grade::easy);
    ASSERT_EQ(h.summaries.size(), 1u) << i;
    EXPECT_EQ(h.summaries[0]["pet"], c.pet) << i;
    EXPECT_EQ(tokens, c.tokens) << i;
    EXPECT_EQ(h.pet_refreshes, c.adopted && !c.pet.is_null() ? 1 : 0) << i;
  }
}

TEST_F(Srs, EntriesThatAreNoCardsAreNeverInTheSession) {
  FicheRef a = card("a"), c = card("c");
  // The middle entry is a plain string, not an object. It must be left out of the queue and not be
  // counted as a remaining card at the end.
  module_of_cards(host, "Anatomie", {a, make_fiche(Json("texte")), c});
  SrsWindow win(host, "Anatomie", *host.st->fiches("Anatomie"));
  EXPECT_EQ(win.session.queue(), (FicheList{a, c}));
  grade(win, srs::Grade::easy);
  grade(win, srs::Grade::easy);
  ASSERT_EQ(host.summaries.size(), 1u);
  EXPECT_EQ(host.summaries[0]["remaining"], 0);
}

TEST_F(Srs, GradeRowRearrangesAtItsThreshold) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  SrsWindow win(host, "Anatomie", {a});
  win.show();
  int sum = 0;
  for (const auto& e : win.rate_btns) sum += e.button->minimumWidth();
  // Without this the window's own minimum width could keep the resize below from reaching the
  // widths under test.
  win.setMinimumWidth(0);
  // The limit is the sum of the grade buttons' minimum widths plus 412. At exactly that width the
  // side buttons stay in the row; one pixel less moves them to a row of their own, where they are
  // lower (38 instead of 60).
  win.resize(sum + 412, 800);
  handle_posted();
  SrsWindow::RateRowShown row = win.rate_row_shown();
  ASSERT_EQ(row.side.size(), 3u);
  EXPECT_EQ(row.narrow, false);
  EXPECT_TRUE(row.side_row->isHidden());
  EXPECT_EQ(row.side[0]->size(), QSize(130, 60));
  EXPECT_EQ(row.side[2]->size(), QSize(56, 60));
  win.resize(sum + 411, 800);
  handle_posted();
  row = win.rate_row_shown();
  EXPECT_EQ(row.narrow, true);
  EXPECT_FALSE(row.side_row->isHidden());
  EXPECT_EQ(row.side[1]->parentWidget(), row.side_row);
  EXPECT_EQ(row.side[1]->size(), QSize(130, 38));
}

TEST_F(Srs, ClosingWritesAPendingSaveAtOnce) {
  FicheRef a = card("a"), b = card("b");
  module_of_cards(host, "Anatomie", {a, b});
  SrsWindow win(host, "Anatomie", {a, b});
  win.show();
  // Nothing was graded, so nothing is pending and closing must not create the file.
  win.close();
  EXPECT_FALSE(host.read_json("modules_fiches.json"));
  SrsWindow again(host, "Anatomie", {a, b});
  again.show();
  // The second card keeps the session open, so the write checked below comes from closing the
  // window and not from reaching the end.
  grade(again, srs::Grade::easy);
  ASSERT_TRUE(host.st->save_pending());
  again.close();
  EXPECT_FALSE(host.st->save_pending());
  EXPECT_TRUE((*host.read_json("modules_fiches.json"))["Anatomie"][0].contains("revlog"));
}

}  // namespace
}  // namespace korvane::testing

/*
 * Checks the counter texts, then plays whole games through GameWindow over the fixture's real
 * state and recording host. A test writes the reserve into the state, builds the window, calls
 * play, and lets end_by_drops finish the game; it then compares the state, the labels and what the
 * host recorded. The last tests go through game_dialog with a replaced modal runner, which acts on
 * the dialog in place of a user and has to be put back afterwards.
 */
#include "ui/game/game_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "game_fixture.h"

namespace korvane::testing {
namespace {

TEST(GameTexts, CountersReadAsTheStudentExpects) {
  // Zero takes the singular, as French has it; the plural starts at 2.
  const std::pair<int, const char*> points[] = {{0, "🍂  0 point"}, {1, "🍂  1 point"}, {2, "🍂  2 points"}};
  for (const auto& [n, text] : points) EXPECT_EQ(points_text(n), QString::fromUtf8(text));
  // Seconds are rounded up, so 12.1 reads 13 and 0.02 still reads 1: the counter shows 0 only when
  // no time is left.
  const std::pair<double, const char*> seconds[] = {
      {60.0, "⏱️  60 s"}, {12.1, "⏱️  13 s"}, {0.02, "⏱️  1 s"}, {0.0, "⏱️  0 s"}};
  for (const auto& [left, text] : seconds) EXPECT_EQ(seconds_text(left), QString::fromUtf8(text));
  const std::pair<int, const char*> drops[] = {{0, "💧  ○○○"}, {1, "💧  ●○○"}, {3, "💧  ●●●"}};
  for (const auto& [n, text] : drops) EXPECT_EQ(drops_text(n), QString::fromUtf8(text));
}

using GameWindowOpen = GameWindowTest;

TEST_F(GameWindowOpen, OffersWhatTheReserveHolds) {
  struct Case {
    int tokens;
    const char* hint;
  };
  const Case cases[] = {{1, "1 partie disponible · souris ou ←/→ pour déplacer le chat"},
                        {2, "2 parties disponibles · souris ou ←/→ pour déplacer le chat"},
                        {3, "3 parties disponibles · souris ou ←/→ pour déplacer le chat"}};
  for (const Case& c : cases) {
    set_tokens(c.tokens);
    auto w = GameWindow::build(host);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dlg->windowTitle(), "Jeu du chat");
    EXPECT_EQ(w->view->model.button, "▶  Jouer");
    EXPECT_TRUE(w->view->model.lock_text.empty());
    EXPECT_EQ(w->left->text(), QString::fromUtf8(c.hint));
    EXPECT_FALSE(w->back->isHidden());
    EXPECT_EQ(w->score->text(), "🍂  0 point");
    EXPECT_EQ(w->clock->text(), "⏱️  60 s");
    EXPECT_EQ(w->rain->text(), "💧  ○○○");
    EXPECT_EQ(w->rec->text(), "🏆  Record\u00a0: 0");
  }
}

// The reserve is left unset and counts as empty. With 48 cards counted, 12 are missing to reach
// 60, which fits a game every 30 cards; the test of the last game, with no count written, shows
// the full 30.
TEST_F(GameWindowOpen, WithAnEmptyReserveTheAreaCountsTheCardsStillNeeded) {
  Json r = minijeu::data(*st);
  r["count"] = 48;
  r["best"] = 77;
  minijeu::_put(*st, r, nullptr, false);
  auto w = GameWindow::build(host);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->view->model.button.empty());
  EXPECT_EQ(w->view->model.lock_text, "🔒  Prochaine partie dans 12 fiches révisées");
  EXPECT_EQ(w->left->text(), "Retour aux fiches, Docteur\u00a0!");
  EXPECT_EQ(w->rec->text(), "🏆  Record\u00a0: 77");
  EXPECT_FALSE(w->back->isHidden());

  // The whole configuration is compared, so a refused start may not touch any field of it, the
  // game count included.
  const Json before = st->config;
  w->play();  // no game left: nothing happens, nothing is said
  EXPECT_FALSE(w->view->model.running);
  EXPECT_EQ(st->config, before);
  EXPECT_TRUE(borrowed.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameWindowOpen, AHiddenCatPlaysAndItsRecordIsLeftAlone) {
  pet::set_hidden(*st, true);
  const Json before = st->config;
  auto w = GameWindow::build(host);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->view->model.look.coat, "roux");
  // Building the window only reads: the cat must still be hidden and its record unchanged.
  EXPECT_EQ(st->config, before);
}

TEST_F(GameWindowOpen, NoCatNoWindow) {
  st->config.erase("pet");
  EXPECT_FALSE(GameWindow::build(host));
  bool ran = false;
  const ModalRunner previous = set_modal_runner([&ran](QDialog&) {
    ran = true;
    return 0;
  });
  game_dialog(host);
  // The runner holds a reference to the local flag, so it must not stay installed once this test
  // returns.
  set_modal_runner(previous);
  EXPECT_FALSE(ran);
}

TEST_F(GameWindowOpen, StartingSpendsAGameAndLendsTheTuneOnlyWithMusicOn) {
  for (bool on : {true, false}) {
    music_on = on;
    borrowed.clear();
    set_tokens(2);
    auto w = GameWindow::build(host);
    w->play();
    EXPECT_EQ(minijeu::tokens(*st), 1);
    // Both passes share one state, and set_tokens rewrites only the reserve, so the number of
    // games played goes on from 1 to 2.
    EXPECT_EQ(minijeu::data(*st).value("games", 0), on ? 1 : 2);
    EXPECT_TRUE(w->view->model.running);
    EXPECT_TRUE(w->back->isHidden());
    EXPECT_EQ(w->left->text(), "Souris ou ←/→ pour déplacer le chat");
    EXPECT_EQ(borrowed, on ? std::vector<std::string>{"jeu_chat (début)"} : std::vector<std::string>{});
    w->play();  // already running: nothing more is spent
    EXPECT_EQ(minijeu::tokens(*st), 1);
    frames->advance(0.03);
    run_frame(*w->view);
    EXPECT_EQ(w->clock->text(), "⏱️  60 s");  // 59.97 left, rounded up
    // The score is written into the model directly; the label picks it up at the next frame.
    w->view->model.score = 2;
    frames->advance(0.03);
    run_frame(*w->view);
    EXPECT_EQ(w->score->text(), "🍂  2 points");
  }
}

TEST_F(GameWindowOpen, TheEndPaysOutAndSaysSo) {
  // best, claimed_today and bowl are the state before the game, points its score. The rest is what
  // must come out: the line under the message, the sounds, whether a badge is announced and how
  // many times the pet is refreshed, which is once when a croquette is paid and otherwise not at
  // all.
  struct Case {
    const char* name;
    int best;
    bool claimed_today;
    int bowl;
    int points;
    const char* line;
    std::vector<QString> sounds;
    bool badge;
    int refreshed;
  };
  // The rows sit on the edges: 49 points miss the croquette, a bowl of 18 refuses it, and 0 points
  // against a best of 0 is no record. In the gold row the badge is announced and the success sound
  // stays out, although there is a record and a croquette.
  const std::vector<Case> cases = {
      {"record and croquette",
       10,
       false,
       0,
       60,
       "🏆 nouveau record\u00a0! · 🍪 +1 croquette pour Minou",
       {"succes"},
       false,
       1},
      {"croquette only", 100, false, 0, 60, "🍪 +1 croquette pour Minou", {"succes"}, false, 1},
      {"already claimed", 100, true, 0, 60, "croquette du jour déjà gagnée", {}, false, 0},
      {"too few points", 100, false, 0, 49, "50 points = 1 croquette (1 par jour)", {}, false, 0},
      {"bowl full", 100, false, 18, 60, "🥣 gamelle pleine (18)\u00a0: servez-lui ses repas", {}, false, 0},
      {"bowl full and record",
       10,
       false,
       18,
       60,
       "🏆 nouveau record\u00a0! · 🥣 gamelle pleine (18)\u00a0: servez-lui ses repas",
       {"succes"},
       false,
       0},
      {"gold", 10, false, 0, 230, "🏆 nouveau record\u00a0! · 🍪 +1 croquette pour Minou", {}, true, 1},
      {"nothing at all", 0, false, 0, 0, "50 points = 1 croquette (1 par jour)", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is replaced whole, so a claim day or game count from the row before cannot leak
    // into this one. The badges go too, or the gold one would depend on the order of the rows.
    Json r = Json::object();
    r["tokens"] = 2;
    r["best"] = c.best;
    if (c.claimed_today) r["croq_day"] = "2026-12-20";
    st->config["minijeu"] = r;
    st->config.erase("badges");
    Json p = pet::data(*st);
    p["croq"] = c.bowl;
    st->config["pet"] = p;
    borrowed.clear();
    sounds.clear();
    announced.clear();
    refreshed = 0;

    auto w = GameWindow::build(host);
    w->play();
    end_by_drops(*w->view, c.points);
    EXPECT_EQ(w->view->model.message_sub, c.line);
    // The second entry, an empty track without restart, is how the window hands the music back at
    // the end.
    EXPECT_EQ(borrowed, (std::vector<std::string>{"jeu_chat (début)", ""}));
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(announced.size(), c.badge ? 1u : 0u);
    if (c.badge) {
      EXPECT_EQ(announced[0], std::vector<std::string>{"patte_or"});
    }
    EXPECT_EQ(refreshed, c.refreshed);
    EXPECT_EQ(w->view->model.button, "▶  Rejouer");
    EXPECT_FALSE(w->back->isHidden());
    EXPECT_EQ(w->rain->text(), "💧  ●●●");
    EXPECT_EQ(w->rec->text(), "🏆  Record\u00a0: " + QString::number(std::max(c.best, c.points)));
  }
}

TEST_F(GameWindowOpen, TheNameIsShownAsItIsAndALastGameLeavesTheLockLine) {
  Json p = pet::data(*st);
  p["name"] = "<b>Zoé</b>";
  st->config["pet"] = p;
  set_tokens(1);
  auto w = GameWindow::build(host);
  w->play();
  end_by_drops(*w->view, 55);
  EXPECT_EQ(w->view->model.message_sub, "🏆 nouveau record\u00a0! · 🍪 +1 croquette pour <b>Zoé</b>");
  // The only game was spent at the start, so the end offers no replay and shows the lock line
  // instead.
  EXPECT_TRUE(w->view->model.button.empty());
  EXPECT_EQ(w->view->model.lock_text, "🔒  Prochaine partie dans 30 fiches révisées");
}

TEST_F(GameWindowOpen, ClosingMidGameKeepsItPaidForAndGivesTheMusicBack) {
  set_tokens(2);
  Json r = minijeu::data(*st);
  r["best"] = 40;
  minijeu::_put(*st, r, nullptr, false);
  // A QPointer turns null when its object is destroyed, which lets the test see after game_dialog
  // that the timer is gone without touching it.
  QPointer<QTimer> timer;
  const ModalRunner previous = set_modal_runner([&timer](QDialog& dlg) {
    auto* view = dlg.findChild<GameView*>();
    EXPECT_NE(view, nullptr);
    // Emitting the view's signal takes the same path as a click on its button, through the
    // window's own connection.
    emit view->play_clicked();
    timer = view->timer;
    EXPECT_TRUE(timer->isActive());
    dlg.reject();
    return dlg.result();
  });
  game_dialog(host);
  set_modal_runner(previous);
  EXPECT_EQ(minijeu::tokens(*st), 1);
  EXPECT_EQ(minijeu::best(*st), 40);
  EXPECT_EQ(borrowed, (std::vector<std::string>{"jeu_chat (début)", ""}));
  EXPECT_TRUE(timer.isNull());  // went with its window
  EXPECT_TRUE(sounds.empty());
}

TEST_F(GameWindowOpen, AFailureInsideTheWindowStillGivesTheMusicBack) {
  set_tokens(1);
  const ModalRunner previous = set_modal_runner([](QDialog& dlg) -> int {
    emit dlg.findChild<GameView*>()->play_clicked();
    throw std::runtime_error("boom");
  });
  EXPECT_THROW(game_dialog(host), std::runtime_error);
  // EXPECT_THROW catches the exception, so this line is reached and the next test gets the usual
  // runner back.
  set_modal_runner(previous);
  EXPECT_EQ(borrowed, (std::vector<std::string>{"jeu_chat (début)", ""}));
  EXPECT_EQ(minijeu::tokens(*st), 0);
}

}  // namespace
}  // namespace korvane::testing

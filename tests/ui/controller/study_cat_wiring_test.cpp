#include <gtest/gtest.h>

#include "core/companion/companion.h"
#include "fixture.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/play/study_cat.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

using StudyCatWiring = ControllerTest;

// A session opened through the controller seats the real study cat in the card's corner, drives
// it through the answer and the grade, and closes with it.
TEST_F(StudyCatWiring, TheSessionSeatsTheCatAndClosesWithIt) {
  KorvaneApp& a = make();
  a.state->config["pet_release"] = "2026-01-01";
  a.state->config["pet"] = {{"name", "Moka"}, {"coat", "tigre"}, {"adopted", "2026-01-02"}};
  add_module("M", {due_card("q1"), due_card("q2")});
  a.start_srs();
  auto windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(windows.size(), 1u);
  SrsWindow* session = windows[0];
  session->resize(1000, 950);
  session->show();
  settle();
  auto* cat = session->findChild<StudyCat*>();
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->look->name, "Moka");
  EXPECT_EQ(cat->look->mood, "content");
  EXPECT_TRUE(cat->isVisible());
  EXPECT_TRUE(cat->timer->isActive());
  const QRect card = session->card->geometry();
  EXPECT_DOUBLE_EQ(cat->k, companion::study_scale(*a.state, session->height(), card.width()));
  EXPECT_EQ(cat->x() + cat->width(), card.right() - 16);
  // Seated inside the card's corner, not over the draft box below it.
  EXPECT_EQ(cat->geometry().bottom(), card.bottom());
  session->show_answer();
  EXPECT_DOUBLE_EQ(cat->motion.look_up, 1.2);
  session->rate(srs::Grade::easy);
  EXPECT_DOUBLE_EQ(cat->motion.purr, 2.4);
  EXPECT_EQ(a.state->config["companion"]["mods"]["M"], 1);
  session->close();
  settle();
}

TEST_F(StudyCatWiring, TheHomePageShowsTheCatsSentence) {
  KorvaneApp& a = make();
  a.state->config["pet_release"] = "2026-01-01";
  a.state->config["pet"] = {{"name", "Moka"}, {"coat", "roux"}, {"adopted", "2026-01-02"}};
  a.show_home();
  a.home->refresh();
  settle();
  const QString said = a.home->cat_line->text();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.contains("Moka") || said.contains("préféré") || said.contains("anniversaire"))
      << said.toStdString();
  a.window->close();
  settle();
}

}  // namespace
}  // namespace korvane

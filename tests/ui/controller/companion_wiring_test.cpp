#include "fixture.h"
#include "ui/companion/companion.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

using CompanionWiring = ControllerTest;

TEST_F(CompanionWiring, ThePagesCompanionHidesDuringAReviewAndTheReviewGetsItsOwn) {
  services.chibi_tick = default_services().chibi_tick;
  KorvaneApp& a = make();
  settle();
  auto* home = qobject_cast<chibi::Companion*>(a.chibi.data());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->parentWidget(), a.window.get());
  EXPECT_EQ(a.state->config["chibi_hint_done"], true);

  add_module("M", {Json{{"question", "a"}, {"due_date", "2000-01-01"}},
                   Json{{"question", "b"}, {"due_date", "2000-01-01"}}});
  a.start_srs();
  auto windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(windows.size(), 1);
  SrsWindow* win = windows[0];
  EXPECT_TRUE(home->paused);
  EXPECT_FALSE(home->isVisible());
  auto* beside = qobject_cast<chibi::Companion*>(win->chibi.data());
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->parentWidget(), win);
  EXPECT_TRUE(beside->quiet);
  EXPECT_GE(win->card->bottom_pad, 96);

  // Three grades of two cards: the first card fails, comes back and is graded again.
  for (const char* grade : {"again", "good", "good"}) {
    ASSERT_TRUE(win->session.settle()) << grade;
    ASSERT_TRUE(win->session.reveal()) << grade;
    ASSERT_TRUE(win->session.rate(grade)) << grade;
    win->session.move_on();
  }
  EXPECT_EQ(win->session.counts["again"].get<int>() + win->session.counts["good"].get<int>(), 3);
  win->accept();
  EXPECT_FALSE(home->paused);
  EXPECT_TRUE(home->_text.contains(QStringLiteral("2 fiches"))) << home->_text.toStdString();
  EXPECT_EQ(home->_pose, QStringLiteral("coeur"));
}

}  // namespace
}  // namespace korvane

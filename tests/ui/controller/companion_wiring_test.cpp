#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "../../support/widget_seams.h"
#include "covered.h"
#include "fixture.h"
#include "ui/companion/companion.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

using CompanionWiring = ControllerTest;

TEST_F(CompanionWiring, ThePagesCompanionHidesDuringAReviewAndTheReviewGetsItsOwn) {
  services.chibi_tick = default_services().chibi_tick;
  KorvaneApp& a = make();
  // Room on the page for her praise: she never says it over the page.
  a.window->resize(1920, 1080);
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
  for (const srs::Grade grade : {srs::Grade::again, srs::Grade::good, srs::Grade::good}) {
    ASSERT_TRUE(win->session.settle()) << srs::grade_name(grade);
    ASSERT_TRUE(win->session.reveal()) << srs::grade_name(grade);
    ASSERT_TRUE(win->session.rate(grade)) << srs::grade_name(grade);
    win->session.move_on();
  }
  EXPECT_EQ(win->session.count(srs::Grade::again) + win->session.count(srs::Grade::good), 3);
  win->accept();
  EXPECT_FALSE(home->paused);
  EXPECT_TRUE(home->shown().line.contains(QStringLiteral("2 fiches"))) << home->shown().line.toStdString();
  EXPECT_EQ(home->shown().pose, QStringLiteral("coeur"));
}

// The visible controls, fields and texts of her window that she or her bubble covers, by text.
std::vector<std::string> covered_work(const chibi::Companion& c) {
  return testing::covered(*c.parentWidget(), c.mask().translated(c.pos()), {&c});
}

// On the home page at 1200 x 800 her greeting stands clear of the quick actions, and beside a
// review card she keeps off the answer once it is shown.
TEST_F(CompanionWiring, SheAndHerBubbleKeepClearOfWhatTheStudentReadsAndUses) {
  services.chibi_tick = default_services().chibi_tick;
  KorvaneApp& a = make();
  a.window->resize(1200, 800);
  a.window->show();
  settle();
  auto* home = qobject_cast<chibi::Companion*>(a.chibi.data());
  ASSERT_TRUE(home);
  home->say(QString::fromUtf8("Bonsoir Docteur ! Tout est révisé, bravo ! 🎉"), 10.0);
  settle();
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(covered_work(*home), std::vector<std::string>());
  EXPECT_FALSE(home->blocked());

  add_module("M", {Json{{"question", "Douleur thoracique"},
                        {"reponse", "Infarctus du myocarde"},
                        {"due_date", "2000-01-01"}}});
  a.start_srs();
  auto windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(windows.size(), 1);
  SrsWindow* win = windows[0];
  auto* beside = qobject_cast<chibi::Companion*>(win->chibi.data());
  ASSERT_TRUE(beside);
  win->show();
  win->show_answer();
  for (const QSize size : {QSize(1000, 700), QSize(900, 560), QSize(760, 520), QSize(700, 460)}) {
    win->resize(size);
    settle();
    ASSERT_TRUE(win->card->parts().answer && win->card->parts().answer->isVisible());
    beside->say(QStringLiteral("Chut, on révise."), 4.0);
    settle();
    // With no free place in a small window she waits out of sight instead.
    if (!beside->blocked())
      EXPECT_EQ(covered_work(*beside), std::vector<std::string>()) << size.width() << " x " << size.height();
    else
      EXPECT_FALSE(beside->isVisible()) << size.width() << " x " << size.height();
  }
  win->reject();
}

}  // namespace
}  // namespace korvane

/*
 * Checks when the companion appears, greets, speaks unasked, pauses for a review and reacts to
 * grades. The tests drive the chibi functions through a Home that points at the fixture's own
 * state, host, companion pointer and time. Delayed calls land in a list instead of a timer, so
 * they wait until a test calls run with their delay. Running them does not move the test clock,
 * which the tests advance separately.
 */
#include "ui/companion/life.h"

#include <QApplication>

#include "companion_fixture.h"

namespace korvane::testing {
namespace {

using chibi::Companion;

// Calls scheduled by the companion, run by the test when it chooses; a call whose context object
// is gone is dropped, as a single-shot timer drops it.
struct Scheduled {
  int ms;
  // Turns null by itself when the object is destroyed, which is how run knows to drop the call.
  QPointer<QObject> ctx;
  std::function<void()> call;
};

class LifeTest : public CompanionTest {
 protected:
  QPointer<QWidget> chibi;
  double last = 0;
  std::vector<Scheduled> later;

  // Built anew for each call, yet nothing is lost between calls: it carries the addresses of chibi
  // and last, and its draws come from the shared queue.
  chibi::Home home() {
    return {st.get(),
            host.get(),
            &chibi,
            &last,
            draw(),
            [this](int ms, QObject* ctx, std::function<void()> call) {
              later.push_back({ms, ctx, std::move(call)});
            }};
  }
  Companion* her() const { return qobject_cast<Companion*>(chibi.data()); }
  // Runs, once, every scheduled call of that delay.
  int run(int ms) {
    // The due calls leave the list before the first one runs, because a call may schedule another:
    // a tick queues the next tick. The new one waits for the next run, so the chain advances one
    // link at a time. The result counts only calls that ran, not dropped ones.
    std::vector<Scheduled> due;
    std::erase_if(later, [&](Scheduled& s) {
      if (s.ms != ms) return false;
      due.push_back(std::move(s));
      return true;
    });
    int ran = 0;
    for (auto& s : due)
      if (s.ctx) {
        s.call();
        ++ran;
      }
    return ran;
  }
  int pending(int ms) const {
    return static_cast<int>(
        std::count_if(later.begin(), later.end(), [&](const Scheduled& s) { return s.ms == ms; }));
  }
  // deleteLater takes effect.
  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(LifeTest, TheFirstTickGreetsAndGivesTheTipOnce) {
  chibi::tick(home());
  ASSERT_TRUE(her());
  EXPECT_EQ(pending(chibi::TICK_MS), 1) << "the chain goes on";
  EXPECT_EQ(last, clock->monotonic());
  EXPECT_EQ(st->config["chibi_hint_done"], true);
  EXPECT_EQ(run(1500), 1);
  // No card yet: a welcome, not a bravo.
  EXPECT_EQ(her()->shown().line, QStringLiteral("Bonjour Docteur\u00A0! Bienvenue 🌸"));
  EXPECT_EQ(run(13000), 1);
  EXPECT_EQ(her()->shown().line,
            QStringLiteral("Astuce\u00A0: clique sur moi pour me parler, et glisse-moi où tu veux 🌸"));

  // Switched off and on: no greeting and no tip again.
  chibi::set_enabled(home(), false);
  // The pointer must be empty at once, even before flush carries out deferred deletions.
  EXPECT_FALSE(chibi);
  flush();
  chibi::set_enabled(home(), true);
  ASSERT_TRUE(her());
  EXPECT_EQ(her()->shown().line, QStringLiteral("Me revoilà\u00A0! 🌸"));
  EXPECT_EQ(pending(1500) + pending(13000), 0);
}

TEST_F(LifeTest, SwitchedOffThereIsNobodyButTheTickGoesOn) {
  st->config["chibi_on"] = false;
  chibi::tick(home());
  EXPECT_FALSE(chibi);
  EXPECT_EQ(pending(chibi::TICK_MS), 1);
  EXPECT_FALSE(st->config.contains("chibi_hint_done"));
  // Off while a greeting is pending: it never shows.
  st->config["chibi_on"] = true;
  run(chibi::TICK_MS);
  QPointer<QWidget> made = chibi;
  ASSERT_TRUE(made);
  st->config["chibi_on"] = false;
  run(chibi::TICK_MS);
  EXPECT_FALSE(chibi);
  // Needed before the last check: while she awaits deletion, a call bound to her would still run.
  flush();
  EXPECT_FALSE(made);
  EXPECT_EQ(run(1500), 0);
}

TEST_F(LifeTest, ASpontaneousLineNeedsMoreThanTwentyFiveMinutesAndAnActiveWindow) {
  chibi::tick(home());
  Companion* c = her();
  c->say(QString());
  // The first tick set last to the current time, so this makes the gap exactly 1500 s, and one
  // more second makes it 1501.
  clock->advance(1500);
  chibi::tick(home());
  EXPECT_TRUE(c->shown().line.isEmpty()) << "exactly 1500 s is not enough";
  clock->advance(1);
  const double before = last;
  chibi::tick(home());
  // Whether the host is already active depends on the platform, so the waiting case is checked
  // only where it is not.
  if (!host->isActiveWindow()) {
    EXPECT_TRUE(c->shown().line.isEmpty());
    EXPECT_EQ(last, before) << "the line waits for the window";
    QApplication::setActiveWindow(host.get());
    chibi::tick(home());
  }
  if (host->isActiveWindow()) {
    EXPECT_FALSE(c->shown().line.isEmpty());
    EXPECT_EQ(last, clock->monotonic());
  }
}

TEST_F(LifeTest, PausedWhileAReviewIsOpenThenPraised) {
  chibi::pause_main(home(), true);  // nobody yet: nothing happens
  chibi::tick(home());
  Companion* c = her();
  chibi::pause_main(home(), true);
  EXPECT_FALSE(c->isVisible());
  host->resize(1000, 700);
  QCoreApplication::sendPostedEvents();
  c->follow();
  EXPECT_FALSE(c->isVisible());
  chibi::pause_main(home(), false);
  EXPECT_TRUE(c->isVisible());
  c->say(QString());
  chibi::after_review(home(), 0);
  EXPECT_TRUE(c->shown().line.isEmpty()) << "no grade, no praise";
  queue->assign({0.0});
  chibi::after_review(home(), 1);
  EXPECT_EQ(c->shown().line, QStringLiteral("Bravo\u00A0! 1 fiche 💪"));
  EXPECT_EQ(c->shown().pose, QStringLiteral("coeur"));
}

TEST_F(LifeTest, TheReviewCompanionSitsBesideTheCardAndSpeaksRarely) {
  auto* card = new QWidget(host.get());
  card->setGeometry(100, 50, 800, 500);
  int pad = 40;
  Companion* r = chibi::attach_review(*st, host.get(), card, &pad, draw(),
                                      [this](int ms, QObject* ctx, std::function<void()> call) {
                                        later.push_back({ms, ctx, std::move(call)});
                                      });
  ASSERT_TRUE(r);
  EXPECT_EQ(pad, 96);
  EXPECT_TRUE(r->quiet);
  EXPECT_EQ(r->talk_at, 5);
  // The card's bottom row is 50 + 500 - 1 = 549. She is 240 high and ends 10 px lower, which gives
  // y = 319; x is 6 px in from the card's left edge.
  EXPECT_EQ(r->pos(), QPoint(106, 549 - 240 + 10));
  EXPECT_EQ(run(900), 1);
  // Shown lines carry no-break spaces before their marks, so these become plain spaces before the
  // search in the list.
  EXPECT_TRUE(std::find(chibi::REVIEW_HUSH.begin(), chibi::REVIEW_HUSH.end(),
                        r->shown().line.replace(QChar(0x00A0), ' ').toStdString()) !=
              chibi::REVIEW_HUSH.end());
  EXPECT_EQ(r->shown().line_until, clock->monotonic() + 4.5);

  // Cheers on every 38th grade; "again" and "easy" draw a rarer word first.
  r->say(QString());
  for (int i = 1; i < 38; ++i) chibi::on_rating(r, srs::Grade::good);
  EXPECT_TRUE(r->shown().line.isEmpty());
  chibi::on_rating(r, srs::Grade::hard);
  EXPECT_FALSE(r->shown().line.isEmpty());
  EXPECT_EQ(r->shown().pose, QStringLiteral("coeur"));
  r->say(QString());
  // The first draw decides whether she speaks, the second picks the line. A draw of 0.09 is low
  // enough after "again", while 0.061 below is too high after "easy".
  queue->assign({0.09, 0.0});
  chibi::on_rating(r, srs::Grade::again);
  EXPECT_EQ(r->shown().line, QStringLiteral("Pas grave, elle reviendra dans 10 min 😉"));
  r->say(QString());
  queue->assign({0.061});
  chibi::on_rating(r, srs::Grade::easy);
  EXPECT_TRUE(r->shown().line.isEmpty());
  // Silent grades count too: 37 good, then hard, again and easy make 40.
  EXPECT_EQ(r->ratings, 40);

  // The card gone, she falls back to the corner.
  delete card;
  EXPECT_EQ(r->home_place(), QPoint(1200 - 346 - 18, 800 - 240 - 70));
  // Switched off: no companion and the padding untouched.
  st->config["chibi_review"] = false;
  int pad2 = 10;
  EXPECT_EQ(chibi::attach_review(*st, host.get(), nullptr, &pad2), nullptr);
  EXPECT_EQ(pad2, 10);
}

}  // namespace
}  // namespace korvane::testing

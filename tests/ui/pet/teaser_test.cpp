/*
 * Checks the teaser window's texts, its cycle of coats and its shutdown. Two timers are involved:
 * the window's own changes the coat, the view's moves the animation. `build_teaser()` hands out
 * the parts for inspection, while `teaser_dialog()` goes through the fixture's `runner`.
 */
#include <QPointer>

#include "core/play/pet.h"
#include "pet_windows_fixture.h"
#include "ui/pet/teaser.h"

namespace korvane::testing {
namespace {

using TeaserTest = PetWindowsTest;

TEST_F(TeaserTest, TitleAndCroquetteLine) {
  pet::add_croquettes(*st, 5);
  auto t = build_teaser(host());
  EXPECT_EQ(t->title->text(), QStringLiteral("🐱  Mon chat arrive le 15 décembre"));
  EXPECT_EQ(t->croq->text(),
            QStringLiteral("🍪  Vous avez déjà 5 croquettes mises de côté\u00a0: elles l'attendent."));
  EXPECT_EQ(t->dialog->windowTitle(), "Mon chat");
  EXPECT_EQ(t->view->size(), QSize(220, 198));
  EXPECT_EQ(t->view->zoom(), 1.45);
}

TEST_F(TeaserTest, CoatTurnsEvery1800msAndKeepsTheAnimation) {
  auto t = build_teaser(host());
  EXPECT_EQ(t->timer->interval(), 1800);
  EXPECT_TRUE(t->timer->isActive());
  EXPECT_EQ(t->view->look()->coat, "roux");
  t->view->step();
  std::vector<std::string> seen;
  // Five firings walk the cycle back to roux, and the 0.033 from the single step must survive all
  // five changes.
  for (int i = 0; i < 5; ++i) {
    fire_timers(*t->timer);
    seen.push_back(t->view->look()->coat);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"gris", "noir", "blanc", "tigre", "roux"}));
  EXPECT_NEAR(t->view->motion().t, 0.033, 1e-12);
}

TEST_F(TeaserTest, ClosingStopsTheKittenAndLeavesNoTimer) {
  QPointer<PetView> view;
  QPointer<QTimer> tick;
  bool ticking_while_open = false, ticking_after_close = true;
  // The dialog can be inspected only during its modal run: once `teaser_dialog()` returns, the
  // view and its timer are destroyed and both QPointers read null.
  runner = [&](QDialog& d) {
    view = d.findChild<PetView*>();
    ASSERT_TRUE(view);
    tick = view->timer();
    ticking_while_open = tick->isActive();
    d.accept();
    ticking_after_close = tick->isActive();
  };
  teaser_dialog(host());
  EXPECT_TRUE(ticking_while_open);
  EXPECT_FALSE(ticking_after_close);
  EXPECT_FALSE(view);
  EXPECT_FALSE(tick);
  EXPECT_TRUE(main_win->findChildren<QTimer*>().isEmpty());
}

}  // namespace
}  // namespace korvane::testing

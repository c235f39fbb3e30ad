/*
 * Checks the stopwatch and pomodoro window against a clock moved by hand: what it reads from the
 * `chrono` record and writes back, its sizes and placement, and its texts after a tick. Tests call
 * tick() themselves once the clock has moved, so no real time has to pass. Dialogs are answered by
 * a modal runner, and the last test replaces the widget under a new theme to see that the running
 * timers carry over.
 */
#include "ui/tools/chrono_widget.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStackedWidget>

#include "tools_fixture.h"

namespace korvane::testing {
namespace {

class ChronoWidgetTest : public ToolsTest {
 protected:
  // A null record leaves the stored configuration as it is; any other value replaces the whole
  // `chrono` entry before construction, because the widget takes its settings from there when
  // built.
  std::unique_ptr<ChronoWidget> make(Json record = nullptr) {
    if (!record.is_null()) st->config["chrono"] = record;
    auto w = std::make_unique<ChronoWidget>(host);
    w->setParent(nullptr, w->windowFlags());  // owned by the test, not by the main window
    return w;
  }
};

TEST_F(ChronoWidgetTest, BuiltFromTheRecord) {
  {
    auto w = make();
    // Nothing was stored, yet construction leaves a full record of defaults in the configuration.
    EXPECT_EQ(
        st->config["chrono"],
        (Json{{"work", 25}, {"short", 5}, {"long", 15}, {"cycles", 4}, {"tab", "watch"}, {"mini", false}}));
    EXPECT_EQ(w->pages->currentIndex(), 0);
    EXPECT_FALSE(w->mini);
    EXPECT_EQ(w->size(), QSize(270, 215).expandedTo(w->minimumSize()))
        << "the default size, never below the minimum";
    // The window has not been shown, so isVisible() would be false for its children; isVisibleTo()
    // tells whether a child would show along with its window.
    EXPECT_FALSE(w->top->isVisibleTo(w.get()));
    EXPECT_FALSE(w->grip->isVisibleTo(w.get()));
    EXPECT_FALSE(w->sw_row->isVisibleTo(w.get()));
    EXPECT_FALSE(w->mini_label->isVisibleTo(w.get()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Chrono — Sollvanta"));
  }
  {
    auto w = make({{"work", 50}, {"tab", "pomo"}, {"mini", 1}});
    // 50 minutes × 60 gives 3000 seconds; the stored `mini` is the number 1 and still counts as
    // true.
    EXPECT_DOUBLE_EQ(w->timers.pm_left, 3000.0);
    EXPECT_EQ(w->pages->currentIndex(), 1);
    EXPECT_TRUE(w->mini);
    EXPECT_EQ(w->minimumSize(), QSize(190, 58));
    EXPECT_EQ(w->maximumSize(), QSize(190, 58));
  }
  {
    auto w = make({{"tab", "clock"}});
    EXPECT_EQ(w->tab, "watch") << "no third page";
    EXPECT_EQ(w->pages->count(), 2);
  }
}

TEST_F(ChronoWidgetTest, TabsShowIconsOnlyWhenNarrow) {
  // The minimum size that keeps the buttons whole may widen the window on this platform's fonts:
  // the tab form follows the width the window ends with.
  for (int width : {229, 230, 400}) {
    auto w = make({{"size", {width, 215}}});
    w->show();
    process_events();
    EXPECT_EQ(w->width(), std::max(width, w->minimumWidth()));
    EXPECT_EQ(w->tab_btns["watch"]->text(),
              w->width() < 230 ? QStringLiteral("⏱️") : QStringLiteral("⏱️ Chrono"));
  }
}

TEST_F(ChronoWidgetTest, MiniModeIsFixedAndKeepsTheFullSize) {
  auto w = make({{"size", {400, 300}}});
  w->set_mini(true);
  EXPECT_EQ(w->size(), QSize(190, 58));
  EXPECT_FALSE(w->pages->isVisibleTo(w.get()));
  w->set_hover(true);
  EXPECT_FALSE(w->top->isVisibleTo(w.get())) << "no tab bar in mini mode";
  // The stored size stays the full one while the window measures 190 × 58, so that set_mini(false)
  // can bring 400 × 300 back.
  EXPECT_EQ(st->config["chrono"]["size"], Json::array({400, 300}));
  w->set_mini(false);
  EXPECT_EQ(w->size(), QSize(400, 300));
}

TEST_F(ChronoWidgetTest, PlacedOnlyOnTheScreen) {
  for (auto [pos, expected] :
       {std::pair{Json::array({300, 400}), QPoint(300, 400)}, {Json::array({5000, 5000}), QPoint()}}) {
    auto w = make({{"pos", pos}});
    w->place();
    // A null QPoint marks the off-screen case, whose expected place comes from the main window:
    // its right() is 100 + 1200 - 1 = 1299, so a widget 270 wide lands at x = 999.
    if (expected.isNull()) expected = QPoint(main_win->geometry().right() - w->width() - 30, 120);
    EXPECT_EQ(w->pos(), expected) << pos.dump();
  }
}

TEST_F(ChronoWidgetTest, PomodoroChangesPhaseWhileHidden) {
  auto w = make();
  w->pm_toggle();
  // Exactly the default work phase of 25 minutes, so the next tick finds no time left and moves on
  // to the short break.
  clock->advance(25 * 60);
  ASSERT_FALSE(w->isVisible());
  w->tick();
  EXPECT_EQ(w->timers.pm_phase, chrono::Phase::Short);
  EXPECT_TRUE(w->timers.pm_running());
  EXPECT_EQ(host->calls.back(), "sfx:succes");
  QLabel* t = current_toast(main_win.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text(),
            QStringLiteral("☕ Pause méritée\u00a0: 5 min. Levez-vous, buvez un verre d'eau\u00a0!"));
  host->calls.clear();
  w->pm_skip();
  EXPECT_TRUE(host->calls.empty()) << "a skip is silent";
}

TEST_F(ChronoWidgetTest, VisibleTickWritesTextsAndRefitsOnlyOnANewShape) {
  auto w = make();
  w->show();
  process_events();
  w->sw_toggle();
  int refits = w->refits;
  clock->advance(1);
  w->tick();
  EXPECT_EQ(w->sw_label->text(), "00:01");
  EXPECT_EQ(w->sw_go->text(), QStringLiteral("⏸  Pause"));
  EXPECT_EQ(w->refits, refits) << "a second's tick keeps the fonts";
  // 1 + 3600 seconds turns the five-character text into one of eight, the new shape that costs one
  // refit.
  clock->advance(3600);
  w->tick();
  EXPECT_EQ(w->sw_label->text(), "01:00:01");
  EXPECT_EQ(w->refits, refits + 1);
  EXPECT_EQ(w->pm_title->text(), QStringLiteral("🍅 Travail  ·  cycle 1 / 4"));
  EXPECT_EQ(w->pm_bar->value(), 0);
}

TEST_F(ChronoWidgetTest, DurationsDialogPresetsAndCancel) {
  auto w = make();
  // 720 matches neither the default 1500 seconds nor a preset, so it shows whether the dialog
  // touched the timer: cancelling keeps it, accepting resets it to 90 × 60 = 5400.
  w->timers.pm_left = 720;
  for (auto [preset, accept] : {std::pair{"50 / 10", false}, {"90 / 20", true}}) {
    auto previous = set_modal_runner([preset, accept](QDialog& dlg) {
      for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(preset)) b->click();
      return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w->pm_settings();
    set_modal_runner(previous);
    if (!accept) {
      EXPECT_EQ(st->config["chrono"]["work"], 25);
      EXPECT_DOUBLE_EQ(w->timers.pm_left, 720);
    }
  }
  EXPECT_EQ(chrono::durations(st->config["chrono"]), (chrono::Durations{90, 20, 30, 2}));
  EXPECT_DOUBLE_EQ(w->timers.pm_left, 90 * 60.0);
  // A hand-edited value out of range opens clamped.
  st->config["chrono"]["work"] = 200;
  int shown = 0;
  auto previous = set_modal_runner([&shown](QDialog& dlg) {
    shown = dlg.findChild<QSpinBox*>(QStringLiteral("work"))->value();
    return int(QDialog::Accepted);
  });
  w->pm_settings();
  set_modal_runner(previous);
  EXPECT_EQ(shown, 120);
  EXPECT_EQ(st->config["chrono"]["work"], 120);
}

TEST_F(ChronoWidgetTest, OneWindowAndItsTimersOverAThemeChange) {
  ChronoWidget* first = open_chrono(host);
  EXPECT_EQ(open_chrono(host), first);
  EXPECT_TRUE(first->isVisible());
  first->sw_toggle();
  first->pm_toggle();
  clock->advance(90);
  first->sw_lap();
  first->close_();
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(first->wanted);
  th->set("sombre");
  ChronoWidget* second = open_chrono(host);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->theme_name, "sombre");
  EXPECT_TRUE(second->timers.sw_running());
  EXPECT_EQ(second->timers.laps, std::vector<double>{90.0});
  EXPECT_DOUBLE_EQ(second->timers.pm_remaining(), 25 * 60 - 90);
  EXPECT_FALSE(first->timer->isActive());
  // The replaced widget is still alive here, its deletion waiting for the event loop; the guarded
  // pointer turns null once process_events() has run it.
  QPointer<ChronoWidget> old = first;
  process_events();
  EXPECT_TRUE(old.isNull());
}

}  // namespace
}  // namespace korvane::testing

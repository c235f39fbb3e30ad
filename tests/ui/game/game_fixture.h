#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/event_loop.h"
#include "../../support/window_host_fixture.h"
#include "core/clock/clock.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/game/game_view.h"
#include "ui/game/game_window.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {

// One frame of the game, as the view's timer runs it.
inline void run_frame(GameView& view) {
  QMetaObject::invokeMethod(view.timer, "timeout");
}

// The game window's host over a real state on 20 December 2026 with the cat "Minou" adopted, a
// large screen, and every borrowing, sound, badge message and sky refresh recorded.
class GameWindowTest : public WindowHostTest {
 protected:
  GameWindowTest()
      : WindowHostTest(std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(10, 30)))) {}

  void SetUp() override {
    WindowHostTest::SetUp();
    main_win->resize(900, 700);
    ASSERT_TRUE(pet::adopt(*st, "Minou", "roux"));
  }

  void set_tokens(int n) {
    Json r = minijeu::data(*st);
    r["tokens"] = n;
    minijeu::_put(*st, r, nullptr, false);
  }

  // Ends the game running in the view with these points by the third drop.
  void end_by_drops(GameView& view, int points) {
    view.model.score = points;
    view.model.rain = 2;
    view.model.spawn = 10;
    game::FallingObject drop;
    drop.k = "drop";
    drop.x = view.model.cat;
    drop.y = 350;
    view.model.objs = {drop};
    frames->advance(0.02);
    run_frame(view);
  }

  // Over the fixture's state, theme and main window; plays on the `frames` clock with seed 11.
  class Host : public WindowTestHost<GameHost, GameWindowTest> {
   public:
    using WindowTestHost::WindowTestHost;
    bool music_on() const override { return t_.music_on; }
    void borrow(std::string_view track, bool restart) override {
      t_.borrowed.push_back(std::string(track) + (restart ? " (début)" : ""));
    }
    void sfx(const QString& kind) override { t_.sounds.push_back(kind); }
    void announce(const std::vector<std::string>& ids, QWidget*) override { t_.announced.push_back(ids); }
    void refresh_pet() override { ++t_.refreshed; }
    ClockRef play_clock() const override { return t_.frames; }
    std::optional<uint32_t> play_seed() const override { return 11; }
  };

  std::shared_ptr<ManualClock> frames = std::make_shared<ManualClock>();
  bool music_on = true;
  std::vector<std::string> borrowed;
  std::vector<QString> sounds;
  std::vector<std::vector<std::string>> announced;
  int refreshed = 0;
  Host host{*this};
};

}  // namespace korvane::testing

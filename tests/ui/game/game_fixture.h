#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTemporaryDir>
#include <memory>
#include <string>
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
    host.state = st.get();
    host.theme = th.get();
    host.main_window = main_win.get();
    host.music_on = [this] { return music_on; };
    host.borrow = [this](std::string_view track, bool restart) {
      borrowed.push_back(std::string(track) + (restart ? " (début)" : ""));
    };
    host.sfx = [this](const QString& kind) { sounds.push_back(kind); };
    host.announce = [this](const std::vector<std::string>& ids, QWidget*) { announced.push_back(ids); };
    host.refresh_pet = [this] { ++refreshed; };
    host.clock = frames;
    host.seed = 11;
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

  std::shared_ptr<ManualClock> frames = std::make_shared<ManualClock>();
  GameHost host;
  bool music_on = true;
  std::vector<std::string> borrowed;
  std::vector<QString> sounds;
  std::vector<std::vector<std::string>> announced;
  int refreshed = 0;
};

}  // namespace korvane::testing

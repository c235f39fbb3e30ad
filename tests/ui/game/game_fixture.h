#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "core/clock/clock.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/state/state.h"
#include "ui/game/game_view.h"
#include "ui/game/game_window.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace korvane::testing {

// The game window's host over a real state on 20 December 2026 with the cat "Minou" adopted, a
// large screen, and every borrowing, sound, badge message and sky refresh recorded.
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_area_ = set_screen_area([](const QWidget*) { return QRect(0, 0, 1920, 1040); });
    previous_notifier_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.clock = clock;
    o.notifier = [this](const Notice& n) { notices.push_back(n); };
    st = std::make_unique<AppState>(o);
    th = std::make_unique<Theme>("clair");
    main_win = std::make_unique<QWidget>();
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
  void TearDown() override {
    main_win.reset();
    process_events();
    set_notifier(previous_notifier_);
    set_screen_area(previous_area_);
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
    view._step();
  }

  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(10, 30)));
  std::shared_ptr<ManualClock> frames = std::make_shared<ManualClock>();
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  GameHost host;
  bool music_on = true;
  std::vector<std::string> borrowed;
  std::vector<QString> sounds;
  std::vector<std::vector<std::string>> announced;
  int refreshed = 0;
  std::vector<BoxRequest> boxes;
  std::vector<Notice> notices;

 private:
  ScreenArea previous_area_;
  Notifier previous_notifier_;
};

}  // namespace korvane::testing

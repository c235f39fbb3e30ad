/*
 * Gives the tool tests a common ground: a real AppState in a temporary folder, a manual clock, a
 * main window of fixed geometry and a host that logs requests in `calls`. SetUp() wires these
 * together and replaces the screen area and the notifier, so results do not depend on the display
 * and no box waits for an answer. TearDown() undoes both replacements.
 */
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tools_host.h"

namespace korvane::testing {

// A host that records what the units ask for, over a real state in a folder of its own and a
// clock moved by hand.
class RecordingHost : public ToolWindowsHost {
 public:
  QWidget* main_window() const override { return window; }
  const Theme& theme() const override { return *th; }
  AppState& state() const override { return *st; }
  void show_home() override { calls.push_back("home"); }
  void open_tour() override { calls.push_back("tour"); }
  void toggle_fullscreen() override { calls.push_back("fullscreen"); }
  void register_fullscreen_button(QPushButton*) override { calls.push_back("register_fs"); }
  QWidget* open_chrono() override {
    calls.push_back("chrono");
    return nullptr;
  }
  void sfx(std::string_view kind) override { calls.push_back("sfx:" + std::string(kind)); }

  // Borrowed pointers that SetUp() fills in; theme() and state() dereference theirs, so neither
  // may be called before that.
  QWidget* window = nullptr;
  Theme* th = nullptr;
  AppState* st = nullptr;
  std::vector<std::string> calls;
};

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_area_ = set_screen_area([](const QWidget*) { return QRect(0, 0, 1920, 1040); });
    previous_notifier_ = set_notifier([](const BoxRequest&) { return BoxAnswer{}; });
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.clock = clock;
    st = std::make_unique<AppState>(o);
    th = std::make_unique<Theme>("clair");
    main_win = std::make_unique<QWidget>();
    main_win->setGeometry(100, 50, 1200, 800);
    host = std::make_shared<RecordingHost>();
    host->window = main_win.get();
    host->th = th.get();
    host->st = st.get();
  }
  void TearDown() override {
    // The window goes first, so its child widgets are destroyed while the theme, state and host
    // still exist; the event loop then runs before the previous seams return.
    main_win.reset();
    process_events();
    set_notifier(previous_notifier_);
    set_screen_area(previous_area_);
  }

  // Members are destroyed in reverse order, so the folder outlasts the state that writes into it.
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(9, 5)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  std::shared_ptr<RecordingHost> host;

 private:
  ScreenArea previous_area_;
  Notifier previous_notifier_;
};

}  // namespace korvane::testing

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "core/clock/clock.h"
#include "core/state/state.h"
#include "event_loop.h"
#include "qstring_print.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {

template <class Host, class Fixture>
class WindowTestHost;

// What a window of a feature needs without the controller: a real state in a folder of its own on
// the clock's day, the light theme, a main window, a 1920 × 1040 screen, and the boxes and notices
// it gives recorded. A fixture fills its window's host from these.
class WindowHostTest : public ::testing::Test {
 protected:
  explicit WindowHostTest(std::shared_ptr<ManualClock> c) : clock(std::move(c)) {}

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
  }
  void TearDown() override {
    main_win.reset();
    process_events();
    set_notifier(previous_notifier_);
    set_screen_area(previous_area_);
  }

  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  std::vector<BoxRequest> boxes;
  std::vector<Notice> notices;

 private:
  template <class Host, class Fixture>
  friend class WindowTestHost;
  ScreenArea previous_area_;
  Notifier previous_notifier_;
};

// A feature's host double over a fixture made from WindowHostTest, answering the shared calls
// with its state, theme and main window: the double writes only its feature's calls, reading and
// recording through `t_`.
template <class Host, class Fixture>
class WindowTestHost : public Host {
 public:
  explicit WindowTestHost(Fixture& t) : t_(t) {}
  AppState& state() const override { return *t_.st; }
  const Theme& theme() const override { return *t_.th; }
  QWidget* main_window() const override { return t_.main_win.get(); }

 protected:
  Fixture& t_;
};

}  // namespace korvane::testing

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "../../support/window_host_fixture.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "core/storage/days.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/play/badges.h"

namespace korvane::testing {

// The badge widgets' host over a real state on Thursday 15 January 2026, a large screen, boxes
// and sounds recorded.
class BadgesUiTest : public WindowHostTest {
 protected:
  BadgesUiTest()
      : WindowHostTest(std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 30)))) {}

  void SetUp() override {
    WindowHostTest::SetUp();
    main_win->resize(900, 700);
  }

  std::string day(int offset) const { return days::iso(clock->today().addDays(offset)); }
  void reviewed(int from, int to) {
    for (int d = from; d <= to; ++d) st->history().days()[day(d)] = 2;
  }

  // Over the fixture's state, theme and main window; records the sounds asked for.
  class Host : public WindowTestHost<BadgesHost, BadgesUiTest> {
   public:
    using WindowTestHost::WindowTestHost;
    void sfx(const QString& kind) override { t_.sounds.push_back(kind); }
  };

  std::vector<QString> sounds;
  Host host{*this};
};

}  // namespace korvane::testing

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "core/clock/clock.h"
#include "core/clock/days.h"
#include "core/state/state.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/play/badges.h"

inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace korvane::testing {

// The badge widgets' host over a real state on Thursday 15 January 2026, a large screen, boxes
// and sounds recorded.
class BadgesUiTest : public ::testing::Test {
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
    host.state = st.get();
    host.theme = th.get();
    host.main_window = main_win.get();
    host.sfx = [this](const QString& kind) { sounds.push_back(kind); };
  }
  void TearDown() override {
    main_win.reset();
    process_events();
    set_notifier(previous_notifier_);
    set_screen_area(previous_area_);
  }

  std::string day(int offset) const { return days::iso(clock->today().addDays(offset)); }
  void reviewed(int from, int to) {
    for (int d = from; d <= to; ++d) st->history[day(d)] = 2;
  }

  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 30)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  BadgesHost host;
  std::vector<BoxRequest> boxes;
  std::vector<Notice> notices;
  std::vector<QString> sounds;

 private:
  ScreenArea previous_area_;
  Notifier previous_notifier_;
};

}  // namespace korvane::testing

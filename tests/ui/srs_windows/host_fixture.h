#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "../../support/window_host_fixture.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "core/text/richtext.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/srs_windows/srs_host.h"

namespace korvane::testing {

// The windows' host over a real state in a folder of its own, on a fixed day (Tuesday 4 March
// 2025), a 1920 x 1040 screen, and doubles that record what the windows ask for.
class SrsWindowsTest : public WindowHostTest {
 protected:
  SrsWindowsTest()
      : WindowHostTest(std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 4), QTime(10, 0)), 1000.0)) {}

  void SetUp() override { WindowHostTest::SetUp(); }

  void TearDown() override {
    WindowHostTest::TearDown();
    richtext::set_cloze_color(nullptr);
  }

  // The configuration file as written on disk (empty when never written).
  Json config_on_disk() const {
    st->finish_writes();
    QFile f(QString::fromStdString(st->config_file()));
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString());
  }

  static std::vector<QString> texts(const std::vector<QLabel*>& labels) {
    std::vector<QString> out;
    for (QLabel* l : labels) out.push_back(l->text());
    return out;
  }

  // Over the fixture's state, theme and main window; records what the windows ask for in `calls`,
  // offers a game while `playable` and names the badges by `describe_badge` when it is set.
  class Host : public WindowTestHost<SrsWindowsHost, SrsWindowsTest> {
   public:
    using WindowTestHost::WindowTestHost;
    void confetti(QWidget* over) override { t_.calls.push_back(over ? "confetti" : "confetti:none"); }
    void sfx(const QString& kind) override { t_.calls.push_back("sfx:" + kind.toStdString()); }
    bool can_play() const override { return t_.playable; }
    BadgeText describe(const std::string& id) const override {
      return t_.describe_badge ? t_.describe_badge(id) : SrsWindowsHost::describe(id);
    }
    void open_minijeu() override { t_.calls.push_back("minijeu"); }
    void open_ahead(const std::string& module) override { t_.calls.push_back("ahead:" + module); }
    void start_srs_ahead(const std::string& module, int days) override {
      t_.calls.push_back("srs_ahead:" + module + ":" + std::to_string(days));
    }
  };

  std::vector<std::string> calls;
  bool playable = false;
  std::function<BadgeText(const std::string& id)> describe_badge;
  Host host{*this};
};

}  // namespace korvane::testing

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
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

  void SetUp() override {
    WindowHostTest::SetUp();
    host.state = st.get();
    host.theme = th.get();
    host.main_window = main_win.get();
    host.confetti = [this](QWidget* over) { calls.push_back(over ? "confetti" : "confetti:none"); };
    host.sfx = [this](const QString& kind) { calls.push_back("sfx:" + kind.toStdString()); };
    host.can_play = [this] { return playable; };
    host.open_minijeu = [this] { calls.push_back("minijeu"); };
    host.open_ahead = [this](const std::string& module) { calls.push_back("ahead:" + module); };
    host.start_srs_ahead = [this](const std::string& module, int days) {
      calls.push_back("srs_ahead:" + module + ":" + std::to_string(days));
    };
  }

  void TearDown() override {
    WindowHostTest::TearDown();
    richtext::set_cloze_color(nullptr);
  }

  // The configuration file as written on disk (empty when never written).
  Json config_on_disk() const {
    QFile f(QString::fromStdString(st->config_file()));
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString());
  }

  static std::vector<QString> texts(const std::vector<QLabel*>& labels) {
    std::vector<QString> out;
    for (QLabel* l : labels) out.push_back(l->text());
    return out;
  }

  SrsWindowsHost host;
  std::vector<std::string> calls;
  bool playable = false;
};

}  // namespace korvane::testing

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "../../support/event_loop.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/pet/pet_host.h"

namespace korvane::testing {

// The pet windows' host over a real state on 20 December 2026 (after the release day), a large
// screen, boxes recorded and modal runs answered by `runner`.
class PetWindowsTest : public ::testing::Test {
 protected:
  // Over the fixture's state, theme and main window: counts the skies' refreshes, offers the
  // friends window only while `friends_offered`, and records the parents it is opened over.
  class Host : public PetHost {
   public:
    explicit Host(PetWindowsTest& t) : t_(t) {}
    AppState& state() const override { return *t_.st; }
    const Theme& theme() const override { return *t_.th; }
    QWidget* main_window() const override { return t_.main_win.get(); }
    void refresh_pet() override { ++t_.refreshed; }
    bool friends_available() override { return t_.friends_offered; }
    void friends_dialog(QWidget* parent) override { t_.friends_parents.push_back(parent); }

   private:
    PetWindowsTest& t_;
  };

  void SetUp() override {
    previous_area_ = set_screen_area([](const QWidget*) { return QRect(0, 0, 1920, 1040); });
    previous_notifier_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
    previous_runner_ = set_modal_runner([this](QDialog& d) {
      if (runner) runner(d);
      return d.result();
    });
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.clock = clock;
    st = std::make_unique<AppState>(o);
    th = std::make_unique<Theme>("clair");
    main_win = std::make_unique<QWidget>();
    main_win->resize(900, 700);
  }
  void TearDown() override {
    main_win.reset();
    process_events();
    set_modal_runner(previous_runner_);
    set_notifier(previous_notifier_);
    set_screen_area(previous_area_);
  }

  PetHost& host() { return host_; }

  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(10, 30)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  std::vector<BoxRequest> boxes;
  std::function<void(QDialog&)> runner;
  int refreshed = 0;
  bool friends_offered = false;
  std::vector<QWidget*> friends_parents;

 private:
  ScreenArea previous_area_;
  Notifier previous_notifier_;
  ModalRunner previous_runner_;
  Host host_{*this};
};

}  // namespace korvane::testing

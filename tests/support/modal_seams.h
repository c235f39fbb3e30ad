#pragma once

// The seams of the dialogs a window test drives itself, installed for one test and put back at
// its end: message boxes recorded and answered, modal runs handed to `drive` (the dialog shown and
// made active, closed afterwards when still open) and a fixed screen area.

#include <QApplication>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/dialogs.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {

struct ModalSeams {
  // `close_by_reject` false closes a dialog left open with close() (its close event runs).
  explicit ModalSeams(bool close_by_reject = true) {
    notifier_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{answer, text};
    });
    runner_ = set_modal_runner([this, close_by_reject](QDialog& d) {
      d.show();
      QApplication::setActiveWindow(&d);
      if (drive) drive(d);
      if (d.isVisible()) close_by_reject ? d.reject() : (void)d.close();
      return d.result();
    });
    area_ = set_screen_area([](const QWidget*) { return QRect(0, 0, 1920, 1040); });
  }
  ~ModalSeams() {
    set_notifier(notifier_);
    set_modal_runner(runner_);
    set_screen_area(area_);
  }
  ModalSeams(const ModalSeams&) = delete;
  ModalSeams& operator=(const ModalSeams&) = delete;

  std::vector<BoxRequest> boxes;
  bool answer = true;
  std::optional<QString> text;
  std::function<void(QDialog&)> drive;

 private:
  Notifier notifier_;
  ModalRunner runner_;
  ScreenArea area_;
};

}  // namespace korvane::testing

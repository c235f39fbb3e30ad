/*
 * Gives the image tests a temporary folder, a theme, a window and an ImagesApp wired to them.
 * SetUp replaces three shared hooks, for message boxes, modal dialogs and the screen area, and
 * TearDown puts the previous ones back. A box thus lands in `boxes` with a default answer, and a
 * modal dialog runs through `drive`, so no test waits for a user.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "../../support/pictures.h"
#include "ui/images/images_app.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/widgets.h"

namespace korvane {

// An image folder of its own, recorded message boxes, and modal dialogs that the test drives
// itself: `drive` runs on every dialog that would be shown modally, then the dialog is closed.
class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    app.theme = &theme;
    app.window = &window;
    app.images_dir = dir("images_stockees");
    previous_notifier_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
    // A dialog still visible after `drive` is rejected; one that `drive` accepted is already
    // hidden and keeps its result.
    previous_runner_ = set_modal_runner([this](QDialog& d) {
      ++modal_runs;
      d.show();
      if (drive) drive(d);
      if (d.isVisible()) d.reject();
      return d.result();
    });
    // `area` is read at each call, so a test may change it midway.
    previous_area_ = set_screen_area([this](const QWidget*) { return area; });
  }
  void TearDown() override {
    set_notifier(previous_notifier_);
    set_modal_runner(previous_runner_);
    set_screen_area(previous_area_);
  }
  QString dir(const QString& name) const { return QDir(root.path()).filePath(name); }
  QString picture(const QString& name, int w, int h, const char* format = "png") const {
    return testing::write_picture(dir(name), testing::two_colours(w, h), format);
  }
  static QPushButton* button(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  QStringList stored_files() const { return QDir(app.images_dir).entryList(QDir::Files); }

  // Members are destroyed in reverse order: `app` goes before the window and theme it points to.
  QTemporaryDir root;
  Theme theme{"clair"};
  QWidget window;
  ImagesApp app;
  std::vector<BoxRequest> boxes;
  std::function<void(QDialog&)> drive;
  int modal_runs = 0;
  QRect area{0, 0, 1920, 1040};

 private:
  Notifier previous_notifier_;
  ModalRunner previous_runner_;
  ScreenArea previous_area_;
};

}  // namespace korvane

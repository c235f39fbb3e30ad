#include "ui/kit/dialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/kit/file_dialogs.h"

namespace korvane {

namespace {

ScreenArea& area_fn() {
  static ScreenArea fn;
  return fn;
}
ModalRunner& runner_fn() {
  static ModalRunner fn;
  return fn;
}
FilesChooser& chooser_fn() {
  static FilesChooser fn;
  return fn;
}

}  // namespace

ScreenArea set_screen_area(ScreenArea area) {
  return std::exchange(area_fn(), std::move(area));
}

QRect available_area(const QWidget* anchor) {
  if (area_fn()) return area_fn()(anchor);
  QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

QSize fit_to_screen(const QWidget* anchor, int max_w, int max_h, int margin_w, int margin_h) {
  const QRect area = available_area(anchor);
  return {std::min(max_w, area.width() - margin_w), std::min(max_h, area.height() - margin_h)};
}

ModalRunner set_modal_runner(ModalRunner runner) {
  return std::exchange(runner_fn(), std::move(runner));
}

int run_modal(QDialog& dialog) {
  if (runner_fn()) return runner_fn()(dialog);
  return dialog.exec();
}

FilesChooser set_files_chooser(FilesChooser chooser) {
  return std::exchange(chooser_fn(), std::move(chooser));
}

QStringList choose_files(QWidget* parent, const QString& caption, const QString& filter) {
  if (chooser_fn()) return chooser_fn()(parent, caption, filter);
  return open_file_names(parent, caption, QString(), filter);
}

}  // namespace korvane

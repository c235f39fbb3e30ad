/*
 * Puts up an empty themed window behind the AppLink interface. All the work is done in the
 * constructor, so the window has been shown by the time build_app returns, and the returned object
 * owns it.
 */
#include "app/standin.h"

#include <QScreen>

#include "art/brand/artwork.h"

namespace korvane {

StandInApp::StandInApp(QApplication& qapp, const MarkFn& mark) : theme_(checked_theme_name(DEFAULT_THEME)) {
  // An empty mark becomes one that does nothing, so the steps below call trace without a test.
  const MarkFn trace = mark ? mark : MarkFn([](std::string_view) {});
  trace("  \u00B7 donn\u00E9es lues");
  window_ = std::make_unique<QMainWindow>();
  window_->setWindowTitle("Sollvanta");
  window_->setWindowIcon(app_icon());
  window_->resize(1100, 720);
  set_app_of(window_.get(), this);
  qapp.setStyleSheet(stylesheet(theme_));
  trace("  \u00B7 fen\u00EAtre + th\u00E8me");
  trace("  \u00B7 page d'accueil construite");
  trace("  \u00B7 accueil rempli");
  trace("  \u00B7 tableau de bord construit");
  // With no screen, the window is left unplaced. On a free area of 1920 × 1040 at the origin, the
  // 1100 × 720 window goes to (410, 160).
  if (QScreen* screen = qapp.primaryScreen()) {
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  trace("  \u00B7 fen\u00EAtre montr\u00E9e");
}

std::unique_ptr<AppLink> build_app(QApplication& qapp, const MarkFn& mark) {
  return std::make_unique<StandInApp>(qapp, mark);
}

}  // namespace korvane

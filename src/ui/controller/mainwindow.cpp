/*
 * Paints the window's background, sizes the main window to the screen and decides whether a close
 * may go ahead. The backdrop is the central widget and holds the page stack, so each repaint reads
 * the current theme behind the pages. Shortcuts only forward to the controller, which also answers
 * the close check and does the flush before the base class accepts the event.
 */
#include "ui/controller/mainwindow.h"

#include <QBrush>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "art/brand/artwork.h"
#include "ui/controller/korvane_app.h"
#include "ui/kit/theme.h"

namespace korvane {

WindowBackdrop::WindowBackdrop(KorvaneApp& app_) : app(app_) {
  // Only paintEvent paints this widget: the style sheet must not fill it first.
  setAttribute(Qt::WA_StyledBackground, false);
}

void WindowBackdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Theme& theme = *app.theme;
  if (theme.gradient()) {
    paint_gradient(p, QRectF(rect()), *theme.gradient());
    const Json& c = theme.c();
    auto medina = c.find("medina");
    if (medina != c.end() && medina->is_string() && !medina->get<std::string>().empty()) {
      // "clair" selects the first tile; another non-empty value selects the second, and an empty
      // or missing one leaves the gradient bare.
      bool light = medina->get<std::string>() == "clair";
      QPixmap tile = light ? zellige_tile("#1F6F99", 0.1) : zellige_tile("#D4A853", 0.09);
      p.fillRect(rect(), QBrush(tile));
    }
  } else {
    p.fillRect(rect(), QColor(theme.role("bg_main")));
  }
}

WindowFit fit_window(const QSize& available, int w, int h) {
  // Asking 1200 by 800 on an available 1366 by 728 leaves room for 1346 by 688: the size becomes
  // 1200 by 688 and the minimum 980 by 660.
  int room_w = available.width() - 20;
  int room_h = available.height() - 40;
  return {QSize(std::min(w, room_w), std::min(h, room_h)),
          QSize(std::min(980, room_w), std::min(660, room_h))};
}

MainWindow::MainWindow(KorvaneApp& app_) : QMainWindow(nullptr), app(app_) {
  setWindowTitle(QStringLiteral("Sollvanta — Tessaline"));
  setWindowIcon(app_icon());
  backdrop = new WindowBackdrop(app);
  auto* layout = new QVBoxLayout(backdrop);
  layout->setContentsMargins(0, 0, 0, 0);
  stack = new QStackedWidget;
  layout->addWidget(stack);
  setCentralWidget(backdrop);

  auto* full = new QShortcut(QKeySequence(QStringLiteral("F11")), this);
  connect(full, &QShortcut::activated, this, [this] { this->app.toggle_fullscreen(); });
  auto* leave = new QShortcut(QKeySequence(QStringLiteral("Escape")), this);
  connect(leave, &QShortcut::activated, this, [this] { this->app.exit_fullscreen(); });
  auto* relaunch = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")), this);
  connect(relaunch, &QShortcut::activated, this, [this] { this->app.restart(); });
}

void MainWindow::center_on_screen(int w, int h) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, the margins added here cancel those fit_window removes, so the requested
  // size is kept.
  QRect available = screen ? screen->availableGeometry() : QRect(0, 0, w + 20, h + 40);
  WindowFit fit = fit_window(available.size(), w, h);
  setMinimumSize(fit.minimum);
  resize(fit.size);
  QRect frame = frameGeometry();
  frame.moveCenter(available.center());
  move(frame.topLeft());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open, and nothing is flushed.
  if (!app.confirm_ai_job_loss()) {
    event->ignore();
    return;
  }
  // Asked while the window is still on screen; the flush at quit then finds nothing left to do.
  app.flush_before_quit();
  QMainWindow::closeEvent(event);
}

}  // namespace korvane

#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QWidget>

class QStackedWidget;

namespace korvane {

class KorvaneApp;

// The background of the whole window behind the pages: the theme's diagonal gradient (with the
// zellige tile over it in the Medina themes) or the plain main background colour. Painted
// directly on every repaint so that it follows a resize at once.
class WindowBackdrop : public QWidget {
  Q_OBJECT

 public:
  explicit WindowBackdrop(KorvaneApp& app);
  KorvaneApp& app;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Size and minimum size of the main window on an available screen area, with 20 pixels of width
// and 40 of height kept free.
struct WindowFit {
  QSize size;
  QSize minimum;
};
WindowFit fit_window(const QSize& available, int w, int h);

// The program's main top-level window: the background, the page stack on it, the full-screen and
// restart shortcuts, and the check before a close that would lose an AI job.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(KorvaneApp& app);
  void center_on_screen(int w = 1200, int h = 800);

  KorvaneApp& app;
  WindowBackdrop* backdrop = nullptr;
  QStackedWidget* stack = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace korvane

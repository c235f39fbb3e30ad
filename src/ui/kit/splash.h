#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSplashScreen>

namespace korvane {

// The start-up window: the logo and a thin progress bar under it, no text (no font needed yet).
class Splash : public QSplashScreen {
  Q_OBJECT
 public:
  explicit Splash(const QPixmap& logo);

  // Raises the bar to value (at most 1.0); steps under 0.01 are not shown. Never goes back.
  void set_progress(double value);
  double progress() const { return progress_; }

  // Geometry of the bar, in logical pixels.
  QRectF track_rect() const;
  QRectF fill_rect() const;
  // The splash's logical size (the logo's width, at least 150, and its height + 26).
  QSize logical_size() const { return size_; }

 protected:
  void drawContents(QPainter* p) override;

 private:
  QSize size_;
  double progress_ = 0.0;
};

// Builds the splash for a logo of any device pixel ratio; not shown yet.
Splash* make_splash(const QPixmap& logo);

}  // namespace korvane

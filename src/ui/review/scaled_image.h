#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>

namespace korvane {

// One card picture at its fitted size times the zoom, drawn from device pixels so that it stays
// sharp on scaled screens, and decoded at that size (a zoom decodes it again); a red warning in its
// place when the picture cannot be read.
class ScaledImage : public QLabel {
  Q_OBJECT
 public:
  explicit ScaledImage(const QString& path, QWidget* parent = nullptr);
  void fit(int max_w, int max_h, double zoom = 0);

  QString path;
  QSize natural;  // the picture's own size, from its header
  QImage img;     // as decoded for the last fit

 private:
  void warn_unreadable();
};

}  // namespace korvane

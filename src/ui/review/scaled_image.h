#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

namespace korvane {

// One card picture at its fitted size times the zoom, drawn from device pixels so that it stays
// sharp on scaled screens; a red warning in its place when the picture cannot be read.
class ScaledImage : public QLabel {
  Q_OBJECT
 public:
  explicit ScaledImage(const QString& path, QWidget* parent = nullptr);
  void fit(int max_w, int max_h, double zoom = 0);

  QString path;
  QImage img;
};

}  // namespace korvane

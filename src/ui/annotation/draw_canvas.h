#pragma once

// The surface the student draws on over a card picture: the picture fitted with an 8-pixel margin
// (never above three times its size), mouse and stylus input turned into strokes in picture
// pixels, the eraser, and the drawing's undo and redo.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>

#include "core/annotation/drawing.h"

namespace korvane {

class DrawCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit DrawCanvas(const QImage& base, const Json& strokes = Json::array(), QWidget* parent = nullptr);

  // The width in picture pixels a new stroke of `tool` gets at the current size.
  double width_for(const QString& tool) const;
  void undo();
  void redo();
  void clear();
  void layout_now();
  QPointF to_image(QPointF pos) const { return {(pos.x() - ox) / s, (pos.y() - oy) / s}; }

  QImage img;
  int iw, ih;
  annotation::Drawing drawing;
  QString tool = QStringLiteral("pen");
  QString color = QStringLiteral("#E11D48");
  int size = 2;
  double unit;
  std::optional<Json> cur;
  double s = 1.0, ox = 0.0, oy = 0.0;
  std::function<std::optional<QString>(QWidget* window)> ask_text;
  int rescales = 0;
  // How many times the finished strokes were painted afresh.
  int layer_builds = 0;

 signals:
  void changed();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void tabletEvent(QTabletEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void erase_at(double x, double y);
  void press(QPointF pos, double pressure = 1.0);
  void move(QPointF pos, double pressure = 1.0);
  void release();

  bool erasing_ = false;
  QPixmap pm_;
  std::optional<std::tuple<int, int, double>> pm_key_;
  // The picture with every finished stroke, kept until the drawing or the view changes: a frame
  // while the student draws paints only the stroke under the pen over it.
  QImage layer_;
  int revision_ = 0;
  std::optional<std::tuple<int, int, int, double, double, double, double>> layer_key_;
};

}  // namespace korvane

#pragma once

// The mask editor's drawing surface: the picture at a zoom that fits the scroll area, the masks
// with their numbers, close marks and handles, the proposals of text detection in orange, and the
// mouse editing (draw, select, move, resize, delete, take or drop a proposal).

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>
#include <map>
#include <optional>
#include <tuple>

#include "core/occlusion/masks.h"

namespace korvane {

inline const QColor MASK_FILL(30, 41, 59, 238);
inline const QColor MASK_LINE(QStringLiteral("#38BDF8"));
inline const QColor MASK_SELECTED(QStringLiteral("#F59E0B"));
inline const QColor SUGGEST(QStringLiteral("#F59E0B"));

// A rounded rectangle over r; the radius follows r's size unless given.
QPainterPath mask_path(const QRectF& r, std::optional<double> radius = std::nullopt);

class MaskCanvas : public QWidget {
  Q_OBJECT
 public:
  // `rects` is the dialog's list, edited in place; `scroll` will hold the canvas.
  MaskCanvas(const QImage& img, occlusion::Masks& rects, QScrollArea* scroll);

  static const std::map<QString, Qt::CursorShape>& cursors();

  occlusion::View view() const;
  double scale() const { return view().scale(); }
  QRectF screen_rect(const occlusion::Mask& m) const { return view().screen_rect(m); }
  QPointF to_image(double x, double y) const { return view().to_image(x, y); }
  void relayout();

  void snapshot() { edits.snapshot(); }
  void undo();
  void remove(int i);
  void delete_selected();
  void accept_suggestions(std::optional<occlusion::Masks> zones = std::nullopt);

  QImage img;
  occlusion::Edits edits;
  QScrollArea* scroll;
  int zoom = 0;
  // How often the picture was rescaled for display (the cache's misses).
  int rescales = 0;

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void hover_feedback(QPointF pos);

  std::optional<QString> mode_;
  std::optional<occlusion::Mask> drag_;
  QString handle_;
  std::optional<std::tuple<double, double, occlusion::Mask>> start_;
  QPixmap pm_;
  std::optional<std::tuple<int, int, double>> pm_key_;
};

}  // namespace korvane

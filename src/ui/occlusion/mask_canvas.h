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

// How a mask is drawn besides its place: selected, under the pointer, the digits of its number's
// pill (0: no pill, the number stands alone in a small mask).
struct MaskLook {
  bool selected = false;
  bool hot = false;
  int badge_digits = 0;
};

// Masks of the same size and look drawn once each into a small picture, then copied: a plate holds
// hundreds of masks of a few sizes, and their rounded shapes, shadows and marks cost far more to
// fill than to copy.
class MaskSprites {
 public:
  void draw(QPainter& p, const QRectF& sr, const MaskLook& look, double dpr);
  void clear();
  int made = 0;  // sprites painted so far

  static constexpr double MARGIN = 12;  // the shadow, close mark and handles reach past the mask
  static constexpr qint64 MAX_SPRITE_BYTES = 512 * 512 * 4;
  static constexpr qint64 MAX_BYTES = 24 << 20;

 private:
  struct Key {
    int w, h, fx, fy;
    bool selected, hot;
    int digits, dpr;
    bool operator<(const Key& o) const {
      return std::tie(w, h, fx, fy, selected, hot, digits, dpr) <
             std::tie(o.w, o.h, o.fx, o.fy, o.selected, o.hot, o.digits, o.dpr);
    }
  };
  std::map<Key, QImage> sprites_;
  qint64 bytes_ = 0;
};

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
  MaskSprites sprites;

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

#pragma once

// The sand of the zen garden: the student rakes it with the left button, lays the current item
// with a click and takes one away with a right click. The sand and every groove live in one
// 1000 × 640 image painted once per segment; the view's picture (that image scaled, the sprites
// over it) is kept at screen resolution and made again only where the record changed it.

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

class SandView : public QWidget {
  Q_OBJECT

 public:
  // A fresh unpredictable seed for each laid item's generator.
  using Entropy = std::function<uint32_t()>;
  // garden is the very record the view changes; entropy empty: the system's random source.
  explicit SandView(Json& garden, QWidget* parent = nullptr, Entropy entropy = {});

  void replay();
  // « Lisser le sable » : plus de traces (pierres, mousse et feuilles restent).
  void smooth();
  // « Tout effacer » : sable neuf, sans pierre ni mousse.
  void clear_all();

  Json& garden;
  std::string tool = "rateau";
  QImage buf;

  // Where the sand lies in the widget (its scale and offsets), a widget point in sand units, and
  // the widget rectangle repainted for the sand box spanned by two points grown by pad.
  std::tuple<double, double, double> sand_frame() const { return _frame(); }
  QPointF sand_point(QPointF widget_point) const { return _to_sand(widget_point); }
  QRect stroke_rect(double x1, double y1, double x2, double y2, double pad) const {
    return _dirty_rect(x1, y1, x2, y2, pad);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The sand's scale and offsets in the widget.
  std::tuple<double, double, double> _frame() const;
  QPointF _to_sand(QPointF widget_point) const;
  // The widget rectangle repainted for the sand box spanned by two points grown by pad.
  QRect _dirty_rect(double x1, double y1, double x2, double y2, double pad) const;
  Json* _item_at(double x, double y);
  void end_stroke();
  // What the picture shows of one item, and where (widget pixels, with the margin of its
  // smoothing): a change of items is composed again only over the places they had and have.
  struct Shown {
    std::string kind;
    double x, y, r;
    std::string seed;
    QRect place;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown_items() const;
  // Marks stale what no longer shows the record: all of it when the sand, the size or the
  // resolution changed, else the places of the items that changed.
  void mark_changes();
  void compose(const QRegion& region);
  // A sprite scaled to `device` pixels, kept while it is shown, the least lately used going first.
  QPixmap at_scale(const QPixmap& sprite, QSize device, double dpr);
  std::optional<QPointF> _last;
  // Index in "ops" of the stroke under way.
  std::optional<size_t> _stroke;
  Entropy entropy_;
  // Bumped whenever buf is painted on.
  uint64_t sand_version_ = 0;
  QImage picture_;
  // The part of picture_ that no longer shows the record, and what the rest shows.
  QRegion stale_;
  uint64_t shown_sand_ = ~uint64_t(0);
  QSize shown_size_;
  double shown_ratio_ = 0;
  std::vector<Shown> shown_;
  // The sprites at the picture's scale, keyed by the sprite and the size (about 300 items of a
  // full-screen garden at a ratio of 1; at 2, those shown around a change).
  static constexpr qsizetype SCALED_BYTES = qsizetype(32) << 20;
  QCache<std::pair<qint64, qint64>, QPixmap> scaled_{SCALED_BYTES};
};

}  // namespace korvane

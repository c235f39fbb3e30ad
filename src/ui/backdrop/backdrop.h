#pragma once

// The quieter page backgrounds ("neurones", "anatomie", "minimal"): one widget laid under a page's
// cards, painting its kind on its own timer while it is shown, animated and not in economy mode,
// repainting only around the cards, and idle while its window is minimised or in the background.

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "art/backdrop/layers.h"
#include "art/backdrop/neurons.h"
#include "art/backdrop/plates.h"
#include "core/random/mt19937.h"
#include "core/test_seam.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/page_background.h"

namespace korvane {

// What a background asks of the program around it, read afresh at each use.
struct BackdropEnv {
  std::function<bool()> eco;         // "sky_mode" is "eco"
  std::function<bool()> animations;  // the interface animations setting
  // True while the window should not animate (minimised or not in front); empty: the real check.
  std::function<bool(QWidget* window)> paused;
  std::string plates_dir;  // where the anatomy plates lie
};

class Backdrop : public PageBackground {
  Q_OBJECT

 public:
  Backdrop(BackdropEnv env, backdrop::Look look, std::string kind, QWidget* parent);

  bool has_apply_eco() const override { return true; }
  void apply_eco() override;
  // No friend's cat ever visits these backgrounds.
  bool start_visit() const { return false; }

  bool eco() const;

  const std::string kind;
  backdrop::Look look;
  QTimer* timer = nullptr;
  // Pixels drawn anew rather than copied from the kept picture, for the tests.
  long pixels_drawn = 0;
  // Per kind: the network of "neurones", the plates of "anatomie".
  std::unique_ptr<backdrop::NeuronNet> net;
  std::unique_ptr<backdrop::Plates> plates;

  // What the animation stands at, read-only: its clock in seconds, where the network saw the
  // pointer last frame (none: outside the page), what that frame asked Qt to repaint, the part of
  // the page no card hides, and whether any drawn layer is kept for the next paints.
  double clock() const { return _t; }
  const std::optional<QPointF>& pointer_seen() const { return _mouse; }
  const QRegion& repaint_asked() const { return _asked; }
  QRegion free_region() const { return _free_region(); }
  bool keeps_layers() const { return !_cache.empty(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend struct TestSeam<Backdrop>;

  int _fps() const;
  bool _animated() const;
  bool _covers_moved();
  QRegion _free_region() const;
  void _track_mouse();
  void _step();
  // The shaded card rectangles, in this widget's coordinates.
  std::vector<QRectF> _halo_rects() const;

  double _t = 0.0;
  Mt19937 _rnd{11};
  backdrop::LayerCache _cache;
  std::optional<QPointF> _mouse;
  // What the last animated frame asked Qt to repaint.
  QRegion _asked;

  using CoverEntry = std::optional<std::tuple<bool, QPoint, QSize>>;
  std::vector<CoverEntry> cover_snapshot() const;
  void start_if_animated();
  // Nothing kept is trusted any longer: every layer is drawn anew where it is next asked.
  void mark_all();
  void repaint_all();
  // Paints `region` of the kept picture anew.
  void paint_fresh(const QRegion& region);
  // The network's kept layers: its slow layer redrawn over `links` at the neurons' drawn places,
  // then `region` of the page laid from it with the quick layer over it.
  void paint_network(const QRegion& links, const QRegion& region);
  // The neurons' places as the slow layer shows them, taken from the network now.
  void take_places();
  BackdropEnv env_;
  backdrop::HaloShade shade_{look.dark};
  std::optional<std::vector<CoverEntry>> cover_geo_;
  // The free region as last made, and the places of this widget and its cards it was made for:
  // asked several times a frame, it changes only when they do.
  using FreeKey = std::tuple<std::vector<CoverEntry>, QPoint, QSize>;
  mutable std::optional<FreeKey> free_key_;
  mutable QRegion free_;
  // The page as last painted, at the screen's resolution; each paint redraws its region here.
  // For the network at pixel ratio 1, only where its quick layer lies (the slow layer elsewhere).
  QImage frame_;
  // What of frame_ the frames changed since it was painted, the covers it was painted under, and
  // where the network's shapes now lie (none: not measured since the last resize).
  StaleArea stale_;
  std::optional<std::vector<CoverEntry>> painted_covers_;
  // The network's slow layer (ground, lines, dots, the cards' shade) is drawn at the neurons'
  // places of one step in DRIFT_EVERY, or at once when the pointer moves: they drift by about a
  // pixel a step. The quick layer (the halos of lit neurons, the impulse) follows every step.
  static constexpr int DRIFT_EVERY = 3;
  QImage links_;
  QRegion links_stale_;
  std::vector<QPointF> places_;
  std::optional<QPointF> places_mouse_;
  int since_drift_ = 0;
  // Where the slow layer's shapes lie at those places (none: not measured since a resize).
  std::optional<QRegion> links_area_;
  // Where the quick layer's shapes lie now (none: not measured since the places or the network
  // last changed).
  std::optional<QRegion> sparks_area_;
};

// The menu's frames per second of a key; 0 for the sky and unknown keys.
int backdrop_fps(const std::string& kind);

}  // namespace korvane

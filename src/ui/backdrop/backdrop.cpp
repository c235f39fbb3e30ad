#include "ui/backdrop/backdrop.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "art/backdrop/minimal.h"
#include "core/theme/backdrops.h"
#include "ui/kit/anim.h"
#include "ui/kit/layer_paint.h"

namespace korvane {

int backdrop_fps(const std::string& kind) {
  for (const backdrops::Backdrop& b : backdrops::BACKDROPS())
    if (b.key == kind) return b.fps.value_or(0);
  return 0;
}

Backdrop::Backdrop(BackdropEnv env, backdrop::Look look_, std::string kind_, QWidget* parent)
    : PageBackground(parent), kind(std::move(kind_)), look(std::move(look_)), env_(std::move(env)) {
  if (kind == "neurones") net = std::make_unique<backdrop::NeuronNet>(_rnd);
  if (kind == "anatomie") plates = std::make_unique<backdrop::Plates>(env_.plates_dir);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] { _step(); });
}

bool Backdrop::eco() const {
  return env_.eco && env_.eco();
}

int Backdrop::_fps() const {
  return backdrop_fps(kind);
}

bool Backdrop::_animated() const {
  return _fps() > 0 && !eco() && (!env_.animations || env_.animations());
}

void Backdrop::start_if_animated() {
  if (_animated()) timer->start(1000 / _fps());
}

void Backdrop::mark_all() {
  stale_.mark_all(rect());
  links_stale_ = QRegion(rect());
}

void Backdrop::repaint_all() {
  mark_all();
  update();
}

void Backdrop::apply_eco() {
  timer->stop();
  if (isVisible()) start_if_animated();
  repaint_all();
}

void Backdrop::showEvent(QShowEvent* event) {
  PageBackground::showEvent(event);
  mark_all();
  start_if_animated();
}

void Backdrop::hideEvent(QHideEvent* event) {
  PageBackground::hideEvent(event);
  timer->stop();
}

void Backdrop::resizeEvent(QResizeEvent* event) {
  PageBackground::resizeEvent(event);
  _cache.clear();
  places_.clear();
  links_area_.reset();
  sparks_area_.reset();
  mark_all();
}

std::vector<Backdrop::CoverEntry> Backdrop::cover_snapshot() const {
  std::vector<CoverEntry> now;
  if (!covers) return now;
  for (QWidget* w : covers()) {
    if (!w) {
      now.emplace_back();
      continue;
    }
    now.emplace_back(std::tuple{w->isVisible(), w->mapTo(w->window(), QPoint(0, 0)), w->size()});
  }
  return now;
}

bool Backdrop::_covers_moved() {
  if (!covers) return false;
  std::vector<CoverEntry> now = cover_snapshot();
  if (cover_geo_ && *cover_geo_ == now) return false;
  cover_geo_ = std::move(now);
  return true;
}

QRegion Backdrop::_free_region() const {
  if (!covers) return QRegion(rect());
  FreeKey key{cover_snapshot(), mapTo(window(), QPoint(0, 0)), size()};
  if (free_key_ == key) return free_;
  QRegion region(rect());
  for (QWidget* w : covers()) {
    if (!w || !w->isVisible()) continue;
    // Through global coordinates: a card need not be a child of this background's parent.
    const QRect r(mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size());
    region -= QRegion(r.adjusted(16, 0, -16, 0));
    region -= QRegion(r.adjusted(0, 16, 0, -16));
  }
  free_key_ = std::move(key);
  free_ = region;
  return region;
}

std::vector<QRectF> Backdrop::_halo_rects() const {
  std::vector<QRectF> out;
  if (!covers) return out;
  for (QWidget* w : covers()) {
    if (!w || !w->isVisible() || w->width() < 60) continue;
    out.emplace_back(QPointF(mapFromGlobal(w->mapToGlobal(QPoint(0, 0)))), QSizeF(w->size()));
  }
  return out;
}

void Backdrop::_track_mouse() {
  const std::optional<QPoint> at = pointer_position();
  const QPoint local = at ? mapFromGlobal(*at) : QPoint(-1, -1);
  _mouse = at && rect().contains(local) ? std::optional<QPointF>(QPointF(local)) : std::nullopt;
}

void Backdrop::_step() {
  if (_covers_moved()) repaint_all();
  QWidget* win = window();
  const bool paused = env_.paused ? env_.paused(win) : (win->isMinimized() || !window_active(win));
  if (paused) return;
  if (eco()) {
    timer->stop();
    repaint_all();
    return;
  }
  const double dt = timer->interval() / 1000.0;
  _t += dt;
  if (net) {
    const int w = width(), h = height();
    if (places_.empty()) take_places();
    // Over a still ground only the network moves: what it covered and what it covers now.
    QRegion moved = sparks_area_ ? *sparks_area_ : backdrop::spark_footprint(places_, *net, w, h);
    _track_mouse();
    net->step(dt, w, h, _mouse);
    if (++since_drift_ >= DRIFT_EVERY || _mouse != places_mouse_) {
      if (!links_area_) links_area_ = backdrop::link_footprint(places_, *net, w, h, places_mouse_);
      QRegion links = *links_area_;
      take_places();
      links_area_ = backdrop::link_footprint(places_, *net, w, h, places_mouse_);
      links = (links | *links_area_) & _free_region();
      links_stale_ += links;
      moved += links;
    }
    sparks_area_ = backdrop::spark_footprint(places_, *net, w, h);
    moved += *sparks_area_;
    _asked = moved & _free_region();
  } else {
    _asked = _free_region();
  }
  stale_.mark(_asked);
  update(_asked);
}

void Backdrop::paintEvent(QPaintEvent* event) {
  const QRegion asked = event->region() & rect();
  if (asked.isEmpty()) return;
  // Every kind covers the page with opaque paint: without an alpha channel the picture is copied
  // onto the widget rather than blended.
  const bool fresh = fit_picture(frame_, *this, QImage::Format_RGB32);
  // Only the frames' own changes are trusted to be known: without them running, or under cards
  // that moved since, the whole repaint is drawn.
  std::vector<CoverEntry> under = cover_snapshot();
  if (fresh || !timer->isActive() || painted_covers_ != under) {
    mark_all();
    painted_covers_ = std::move(under);
  }
  if (net) {
    if (fit_picture(links_, *this, QImage::Format_RGB32)) mark_all();
  }
  QRegion region = stale_.take(asked);
  if (!region.isEmpty()) {
    if (net) {
      if (places_.empty()) take_places();
      // The quick layer is laid unclipped: wherever it may reach, the slow layer is copied first.
      if (!sparks_area_) sparks_area_ = backdrop::spark_footprint(places_, *net, width(), height());
      region |= *sparks_area_;
      // The lines are laid unclipped over the whole slow layer: wherever they lie now outside the
      // cards, its ground is laid again first, so that no pixel holds them twice. Under the opaque
      // cards nothing of the picture is ever seen.
      QRegion links;
      if (links_stale_.intersects(region)) {
        if (!links_area_)
          links_area_ = backdrop::link_footprint(places_, *net, width(), height(), places_mouse_);
        links = links_stale_ | (*links_area_ & _free_region());
        links_stale_ = QRegion();
        region |= links;
      }
      stale_.take(region);
      paint_network(links, region);
    } else {
      paint_fresh(region);
    }
  }
  // The network's kept picture is its frame only where the quick layer lies: elsewhere it is the
  // slow layer itself, which the frame there would only copy.
  QRegion quick = asked, slow;
  if (net && links_.devicePixelRatio() == 1.0) {
    if (!sparks_area_) sparks_area_ = backdrop::spark_footprint(places_, *net, width(), height());
    quick = asked & *sparks_area_;
    slow = asked - quick;
  }
  {
    QPainter p(this);
    if (copy_rows(p, frame_, quick) && copy_rows(p, links_, slow)) return;
  }
  blit_region(this, frame_, quick);
  if (!slow.isEmpty()) blit_region(this, links_, slow);
}

void Backdrop::paint_fresh(const QRegion& region) {
  for (const QRect& r : region) pixels_drawn += long(r.width()) * r.height();
  const double dpr = frame_.devicePixelRatio();
  // On this thread: the cached pixmaps and the cards' places. The painting itself touches no
  // widget and makes no pixmap.
  const int w = width(), h = height();
  const std::vector<QRectF> halos = _halo_rects();
  const QPixmap* ground = nullptr;
  backdrop::AnatomieLayers layers;
  if (plates)
    layers = backdrop::anatomie_layers(w, h, _t, *plates, look, _cache, dpr);
  else
    ground = &backdrop::vignette(_cache, w, h, look);
  auto paint = [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    if (plates)
      backdrop::draw_anatomie(p, w, h, _t, layers, look);
    else
      backdrop::draw_minimal(p, w, h, _t, look, *ground);
    if (covers) shade_.draw(p, halos);
  };
  if (plates && dpr == 1.0) {
    // At pixel ratio 1 the plates' page, its ground and the shade are laid by hand, row by row
    // and pixel by pixel. A pool thread would only add its hand-off.
    QPainter p(&frame_);
    p.setClipRegion(region);
    paint(p);
  } else {
    // On one pool thread, where the raster engine fills every shape at once instead of handing
    // each large fill to the pool and waiting for it.
    paint_into(frame_, region, paint);
  }
}

void Backdrop::take_places() {
  places_ = backdrop::neuron_points(*net, width(), height());
  places_mouse_ = _mouse;
  since_drift_ = 0;
  links_area_.reset();
  sparks_area_.reset();
}

void Backdrop::paint_network(const QRegion& links, const QRegion& region) {
  for (const QRect& r : region) pixels_drawn += long(r.width()) * r.height();
  const int w = width(), h = height();
  if (!links.isEmpty()) {
    const std::vector<QRectF> halos = _halo_rects();
    const QPixmap& ground = backdrop::neuron_ground(_cache, w, h, look);
    auto paint = [&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      backdrop::lay_ground(p, ground);
      // The network's shapes are small: drawn unclipped they cost less than cut to the region's
      // many cells; the region holds all of them that can be seen.
      p.setClipping(false);
      backdrop::draw_links(p, places_, *net, look, places_mouse_);
      p.setClipRegion(links);
      if (covers) shade_.draw(p, halos);
    };
    if (links_.devicePixelRatio() == 1.0) {
      // At pixel ratio 1 the lines, dots, ground and shade are laid by hand, row by row and pixel
      // by pixel: a pool thread would only add its hand-off.
      QPainter p(&links_);
      p.setClipRegion(links);
      paint(p);
    } else {
      paint_into(links_, links, paint);
    }
  }
  // The quick layer is a few small shapes over a copy of the slow one, made only where they may
  // lie: elsewhere the slow layer is shown as it stands. The copy row by row: under
  // a clip of many rectangles the engine would walk it span by span, handing the larger fills to
  // its thread pool and waiting for them.
  const bool by_rows = links_.devicePixelRatio() == 1.0;
  if (by_rows)
    for (const QRect& r : region&* sparks_area_& links_.rect())
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(links_.constScanLine(y)) + r.left();
        std::copy(from, from + r.width(), reinterpret_cast<uint32_t*>(frame_.scanLine(y)) + r.left());
      }
  QPainter p(&frame_);
  // By rows, the halos and the impulse's head are blended unclipped, by hand, rather than walked by
  // the engine over the region's cells and handed to its pool; the region holds all of them.
  if (!by_rows) {
    p.setClipRegion(region);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), links_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  p.setRenderHint(QPainter::Antialiasing);
  backdrop::draw_sparks(p, places_, *net);
}

}  // namespace korvane

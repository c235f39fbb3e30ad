#include "ui/zen/sand_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "art/zen/items.h"
#include "art/zen/sand.h"
#include "core/random/mt19937.h"
#include "core/zen/garden.h"
#include "ui/kit/layer_paint.h"

namespace korvane {

namespace {

constexpr double MIN_STEP = 3.5;  // sand units between two recorded points
constexpr size_t SHORTEST = 5;    // "r" and two points

struct SizeRange {
  double lo, hi;
};
// How far a rake step's paint reaches beyond the line between its points: the outer tines'
// shadow bands, a round cap and a pixel of antialiasing.
constexpr double RAKE_REACH = 2 * zen::TINE_GAP + 2.9 + 2.5;
// Below this many steps a replay is not worth sharing out.
constexpr size_t SHARED_STEPS = 400;
constexpr int TILE_COLS = 4, TILE_ROWS = 2;

// Paints the steps over the sand in their order. A pixel only sees the steps that reach it, so
// each tile of the sand can take the steps reaching it, in order, on its own thread: the pixels
// are those of one painter going through every step.
void rake_in_tiles(QImage& sand, const std::vector<QLineF>& steps) {
  if (steps.empty()) return;
  if (steps.size() < SHARED_STEPS) {
    paint_into(sand, QRegion(sand.rect()), [&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      for (const QLineF& l : steps) zen::paint_rake(p, l.x1(), l.y1(), l.x2(), l.y2());
    });
    return;
  }
  struct Tile {
    QRect rect;
    std::vector<const QLineF*> steps;
  };
  std::vector<Tile> tiles;
  for (int r = 0; r < TILE_ROWS; ++r)
    for (int c = 0; c < TILE_COLS; ++c) {
      const int x0 = sand.width() * c / TILE_COLS, x1 = sand.width() * (c + 1) / TILE_COLS;
      const int y0 = sand.height() * r / TILE_ROWS, y1 = sand.height() * (r + 1) / TILE_ROWS;
      tiles.push_back({QRect(x0, y0, x1 - x0, y1 - y0), {}});
    }
  for (const QLineF& l : steps) {
    const QRectF reach =
        QRectF(l.p1(), l.p2()).normalized().adjusted(-RAKE_REACH, -RAKE_REACH, RAKE_REACH, RAKE_REACH);
    for (Tile& t : tiles)
      if (reach.intersects(QRectF(t.rect))) t.steps.push_back(&l);
  }
  // Each tile paints on its own copy of the sand and hands back its own rectangle.
  const QImage fresh = sand;
  uchar* out = sand.bits();
  const qsizetype line = sand.bytesPerLine();
  on_pool_threads(tiles.size(), [&](size_t i) {
    const Tile& t = tiles[i];
    QImage own = fresh;
    {
      QPainter p(&own);
      // Unclipped: a clip would change the antialiasing of the steps crossing its edge. What they
      // paint beyond the tile is thrown away with the copy.
      p.setRenderHint(QPainter::Antialiasing);
      for (const QLineF* l : t.steps) zen::paint_rake(p, l->x1(), l->y1(), l->x2(), l->y2());
    }
    for (int y = t.rect.top(); y <= t.rect.bottom(); ++y)
      std::memcpy(out + y * line + t.rect.left() * 4, own.constScanLine(y) + t.rect.left() * 4,
                  static_cast<size_t>(t.rect.width()) * 4);
  });
}

SizeRange item_sizes(const std::string& tool) {
  if (tool == "pierre") return {14, 26};
  if (tool == "mousse") return {18, 28};
  return {12, 16};
}

}  // namespace

SandView::SandView(Json& garden_, QWidget* parent, Entropy entropy)
    : QWidget(parent),
      garden(garden_),
      buf(zen::W, zen::H, QImage::Format_RGB32),
      entropy_(std::move(entropy)) {
  if (!entropy_) entropy_ = [] { return static_cast<uint32_t>(std::random_device()()); };
  setMinimumSize(500, 320);
  setCursor(Qt::CrossCursor);
  replay();
}

void SandView::replay() {
  ++sand_version_;
  std::vector<QLineF> steps;
  for (const Json& op : garden["ops"]) {
    if (!op.is_array() || op.empty() || op[0] != "r") continue;
    const size_t n = op.size() - 1;  // coordinates after the tag
    for (size_t i = 0; i + 3 < n; i += 2)
      steps.emplace_back(op[i + 1].get<double>(), op[i + 2].get<double>(), op[i + 3].get<double>(),
                         op[i + 4].get<double>());
  }
  // On pool threads, where the raster engine fills the sand's large shapes at once instead of
  // handing their lines to other threads; the painting reads only the steps.
  paint_into(buf, QRegion(buf.rect()), [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    zen::paint_sand(p);
  });
  rake_in_tiles(buf, steps);
  update();
}

void SandView::end_stroke() {
  if (_stroke) {
    Json& ops = garden["ops"];
    if (*_stroke < ops.size() && ops[*_stroke].size() < SHORTEST)
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(*_stroke));
  }
  _last.reset();
  _stroke.reset();
}

void SandView::smooth() {
  end_stroke();  // a stroke under way ends with the old traces
  garden["ops"] = Json::array();
  replay();
}

void SandView::clear_all() {
  end_stroke();
  garden["ops"] = Json::array();
  garden["items"] = Json::array();
  replay();
}

std::tuple<double, double, double> SandView::_frame() const {
  const double s = std::min(double(width()) / zen::W, double(height()) / zen::H);
  return {s, (width() - zen::W * s) / 2, (height() - zen::H * s) / 2};
}

QPointF SandView::_to_sand(QPointF pt) const {
  const auto [s, ox, oy] = _frame();
  return {(pt.x() - ox) / s, (pt.y() - oy) / s};
}

QRect SandView::_dirty_rect(double x1, double y1, double x2, double y2, double pad) const {
  const auto [s, ox, oy] = _frame();
  const double left = std::min(x1, x2) - pad, top = std::min(y1, y2) - pad;
  const double w = std::abs(x2 - x1) + 2 * pad, h = std::abs(y2 - y1) + 2 * pad;
  return QRectF(ox + left * s, oy + top * s, w * s, h * s).toAlignedRect().adjusted(-2, -2, 2, 2);
}

Json* SandView::_item_at(double x, double y) {
  Json& items = garden["items"];
  for (size_t i = items.size(); i-- > 0;) {
    Json& it = items[i];
    if (std::hypot(x - it["x"].get<double>(), (y - it["y"].get<double>()) * 1.3) <=
        it["r"].get<double>() * 1.25)
      return &it;
  }
  return nullptr;
}

void SandView::mousePressEvent(QMouseEvent* event) {
  const QPointF sp = _to_sand(event->position());
  const double x = sp.x(), y = sp.y();
  if (x < 0 || x > zen::W || y < 0 || y > zen::H) return;
  if (event->button() == Qt::RightButton) {
    if (Json* hit = _item_at(x, y)) {
      Json& items = garden["items"];
      for (auto it = items.begin(); it != items.end(); ++it)
        if (&*it == hit) {
          items.erase(it);
          break;
        }
      update();
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (tool == "rateau") {
    end_stroke();
    _last = QPointF(x, y);
    garden["ops"].push_back(Json::array({"r", zen::round1(x), zen::round1(y)}));
    _stroke = garden["ops"].size() - 1;
    return;
  }
  Mt19937 rnd(entropy_());
  const SizeRange range = item_sizes(tool);
  const double r = rnd.uniform(range.lo, range.hi);
  const int64_t seed = rnd.randint(0, 999999);
  Json item = Json::object();
  item["k"] = tool;
  item["x"] = zen::round1(x);
  item["y"] = zen::round1(y);
  item["r"] = zen::round1(r);
  item["seed"] = seed;
  garden["items"].push_back(std::move(item));
  const double ext = r * zen::SPRITE_PAD;
  update(_dirty_rect(x - ext, y - ext, x + ext, y + ext, 4));
}

void SandView::mouseMoveEvent(QMouseEvent* event) {
  if (!_last) return;
  const QPointF sp = _to_sand(event->position());
  const double x = std::clamp(sp.x(), 0.0, double(zen::W)), y = std::clamp(sp.y(), 0.0, double(zen::H));
  const double lx = _last->x(), ly = _last->y();
  if (std::hypot(x - lx, y - ly) < MIN_STEP) return;
  {
    QPainter p(&buf);
    p.setRenderHint(QPainter::Antialiasing);
    zen::paint_rake(p, lx, ly, x, y);
  }
  ++sand_version_;
  Json& stroke = garden["ops"][*_stroke];
  stroke.push_back(zen::round1(x));
  stroke.push_back(zen::round1(y));
  _last = QPointF(x, y);
  update(_dirty_rect(lx, ly, x, y, zen::TINES * zen::TINE_GAP));
}

void SandView::mouseReleaseEvent(QMouseEvent*) {
  end_stroke();
}

std::vector<SandView::Shown> SandView::shown_items() const {
  const auto [s, ox, oy] = _frame();
  std::vector<Shown> out;
  const Json& items = garden["items"];
  out.reserve(items.size());
  for (const Json& it : items) {
    Shown shown{it.value("k", std::string()),
                it.value("x", 0.0),
                it.value("y", 0.0),
                it.value("r", 0.0),
                it.contains("seed") ? it["seed"].dump() : std::string(),
                {}};
    const double half = shown.r * zen::SPRITE_PAD;
    shown.place = QRectF(ox + (shown.x - half) * s, oy + (shown.y - half) * s, 2 * half * s, 2 * half * s)
                      .adjusted(-2, -2, 2, 2)
                      .toAlignedRect();
    out.push_back(std::move(shown));
  }
  return out;
}

void SandView::mark_changes() {
  std::vector<Shown> now = shown_items();
  if (sand_version_ != shown_sand_ || size() != shown_size_ || devicePixelRatioF() != shown_ratio_) {
    stale_ = rect();
    shown_sand_ = sand_version_;
    shown_size_ = size();
    shown_ratio_ = devicePixelRatioF();
  } else {
    // A pixel shows the sand and the sprites over it in their order: it changes only where an
    // item of the list, at its place in it, is no longer what it was.
    for (size_t i = 0; i < std::max(now.size(), shown_.size()); ++i) {
      const Shown* was = i < shown_.size() ? &shown_[i] : nullptr;
      const Shown* is = i < now.size() ? &now[i] : nullptr;
      if (was && is && *was == *is) continue;
      if (was) stale_ += was->place;
      if (is) stale_ += is->place;
    }
  }
  shown_ = std::move(now);
}

QPixmap SandView::at_scale(const QPixmap& sprite, QSize device, double dpr) {
  const std::pair<qint64, qint64> key(sprite.cacheKey(), (qint64(device.width()) << 32) | device.height());
  if (const QPixmap* hit = scaled_.object(key)) return *hit;
  auto* made = new QPixmap(sprite.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  made->setDevicePixelRatio(dpr);
  const QPixmap out = *made;
  scaled_.insert(key, made, qsizetype(device.width()) * device.height() * 4);
  return out;
}

void SandView::compose(const QRegion& region) {
  const auto [s, ox, oy] = _frame();
  const double dpr = picture_.devicePixelRatio();
  // The sprites that reach the region at the picture's own scale, on whole device pixels: laid
  // unscaled, each costs a copy of its pixels where drawing it scaled samples each of them.
  // Pixmaps belong to the GUI thread: they are made here.
  struct Laid {
    QPointF at;
    QPixmap pm;
  };
  std::vector<Laid> sprites;
  const QRect bounds = region.boundingRect();
  for (const Json& it : garden["items"]) {
    const zen::Sprite sp = zen::sprite(it);
    const QRectF on_widget(ox + (it.value("x", 0.0) - sp.half) * s, oy + (it.value("y", 0.0) - sp.half) * s,
                           2 * sp.half * s, 2 * sp.half * s);
    if (!on_widget.adjusted(-2, -2, 2, 2).intersects(bounds)) continue;
    const QSize device(std::max(1, qRound(on_widget.width() * dpr)),
                       std::max(1, qRound(on_widget.height() * dpr)));
    const QPointF at(std::round(on_widget.x() * dpr) / dpr, std::round(on_widget.y() * dpr) / dpr);
    sprites.push_back({at, at_scale(sp.pm, device, dpr)});
  }
  const QRect all = rect();
  paint_into(picture_, region, [&](QPainter& p) {
    // Beside the sand the picture is see-through, as the widget is.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(all, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(ox, oy);
    p.scale(s, s);
    p.drawImage(0, 0, buf);
    p.resetTransform();
    for (const Laid& sprite : sprites) p.drawPixmap(sprite.at, sprite.pm);
  });
}

void SandView::paintEvent(QPaintEvent* event) {
  const QRegion region = event->region() & rect();
  if (region.isEmpty()) return;
  if (fit_picture(picture_, *this, QImage::Format_ARGB32_Premultiplied)) stale_ = rect();
  mark_changes();
  const QRegion todo = stale_ & region;
  if (!todo.isEmpty()) {
    compose(todo);
    stale_ -= todo;
  }
  blit_region(this, picture_, region);
}

}  // namespace korvane

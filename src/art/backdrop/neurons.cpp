#include "art/backdrop/neurons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace korvane::backdrop {

NeuronNet::NeuronNet(Mt19937& rnd) : rnd_(rnd) {
  nodes.reserve(NEURON_COUNT);
  for (int i = 0; i < NEURON_COUNT; ++i) {
    NeuronNode n;
    n.x = rnd_.real();
    n.y = rnd_.real();
    n.vx = rnd_.uniform(-1, 1) * 0.018;
    n.vy = rnd_.uniform(-1, 1) * 0.018;
    n.r = rnd_.uniform(1.8, 3.2);
    nodes.push_back(n);
  }
}

std::optional<int> NeuronNet::neighbour(int i, int w, int h, std::optional<int> avoid, double reach) {
  const NeuronNode& from = nodes[static_cast<size_t>(i)];
  std::vector<int> candidates;
  for (int j = 0; j < static_cast<int>(nodes.size()); ++j) {
    if (j == i || (avoid && j == *avoid)) continue;
    const NeuronNode& n = nodes[static_cast<size_t>(j)];
    const double d = std::hypot((n.x - from.x) * w, (n.y - from.y) * h);
    if (d < reach) candidates.push_back(j);
  }
  if (candidates.empty()) return std::nullopt;
  return rnd_.choice(candidates);
}

void NeuronNet::step(double dt, int w, int h, std::optional<QPointF> mouse) {
  const int W = std::max(1, w), H = std::max(1, h);
  for (NeuronNode& n : nodes) {
    if (mouse) {
      const double dx = mouse->x() / W - n.x, dy = mouse->y() / H - n.y;
      if (dx * dx + dy * dy < 0.02) {
        n.vx += dx * dt * 0.25;
        n.vy += dy * dt * 0.25;
      }
    }
    const double s = std::hypot(n.vx, n.vy);
    if (s > 0.035) {
      n.vx = n.vx * 0.035 / s;
      n.vy = n.vy * 0.035 / s;
    }
    n.x += n.vx * dt;
    n.y += n.vy * dt;
    if (n.x < 0 || n.x > 1) {
      n.vx = -n.vx;
      n.x = std::clamp(n.x, 0.0, 1.0);
    }
    if (n.y < 0 || n.y > 1) {
      n.vy = -n.vy;
      n.y = std::clamp(n.y, 0.0, 1.0);
    }
    n.glow = std::max(0.0, n.glow - dt * 1.6 * PULSE_SPEED);
  }

  std::vector<NeuronPulse> alive;
  for (NeuronPulse pulse : pulses) {
    pulse.t += dt * pulse.speed;
    if (pulse.t < 1) {
      alive.push_back(pulse);
      continue;
    }
    nodes[static_cast<size_t>(pulse.b)].glow = 1.0;
    if (pulse.hops > 0)
      if (auto next = neighbour(pulse.b, W, H, pulse.a))
        alive.push_back({pulse.b, *next, 0.0, pulse.hops - 1, pulse.speed});
  }
  if (!pulses.empty() && alive.empty()) spawn_wait = rnd_.uniform(0.25, 0.7);
  pulses = std::move(alive);
  spawn_wait -= dt;
  if (spawn_wait <= 0 && static_cast<int>(pulses.size()) < PULSE_MAX) {
    const int a = static_cast<int>(rnd_.below(static_cast<uint32_t>(nodes.size())));
    if (auto b = neighbour(a, W, H)) {
      nodes[static_cast<size_t>(a)].glow = 1.0;
      const int hops = static_cast<int>(rnd_.randint(3, 8));
      const double speed = rnd_.uniform(1.4, 2.4) * PULSE_SPEED;
      pulses.push_back({a, *b, 0.0, hops, speed});
    }
    spawn_wait = rnd_.uniform(0.5, 1.4) / PULSE_RATE;
  }
}

std::vector<QPointF> neuron_points(const NeuronNet& net, int w, int h) {
  std::vector<QPointF> pts;
  pts.reserve(net.nodes.size());
  for (const NeuronNode& n : net.nodes) pts.emplace_back(n.x * w, n.y * h);
  return pts;
}

std::array<std::vector<QLineF>, 4> link_levels(const std::vector<QPointF>& points) {
  constexpr double LONGEST2 = 175.0 * 175.0;
  std::array<std::vector<QLineF>, 4> levels;
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j) {
      const double dx = points[j].x() - points[i].x(), dy = points[j].y() - points[i].y();
      const double d2 = dx * dx + dy * dy;
      if (d2 >= LONGEST2) continue;
      const int level = std::min(3, static_cast<int>(d2 / LONGEST2 * 4));
      levels[static_cast<size_t>(level)].emplace_back(points[i], points[j]);
    }
  return levels;
}

double link_alpha(int level, bool dark) {
  return (dark ? 0.42 : 0.3) * (1 - (level + 0.5) / 4);
}

double cursor_alpha(double dd, bool dark) {
  return (dark ? 0.5 : 0.38) * (1 - dd / 190);
}

namespace {

// The side of the cells the footprint is made of: small enough to follow a line closely, large
// enough to keep the region to a few hundred rectangles.
constexpr int CELL = 16;

// Marks the cells that a w × h page's shapes reach, and gives them as one region.
class CellGrid {
 public:
  CellGrid(int w, int h) : cols_((w + CELL - 1) / CELL), rows_((h + CELL - 1) / CELL) {
    cells_.assign(static_cast<size_t>(std::max(0, cols_ * rows_)), 0);
  }
  // Every cell meeting the box of a around b, each grown by pad pixels.
  void box(QPointF a, QPointF b, double pad) {
    const int c0 = std::max(0, static_cast<int>(std::floor((std::min(a.x(), b.x()) - pad) / CELL)));
    const int c1 = std::min(cols_ - 1, static_cast<int>(std::floor((std::max(a.x(), b.x()) + pad) / CELL)));
    const int r0 = std::max(0, static_cast<int>(std::floor((std::min(a.y(), b.y()) - pad) / CELL)));
    const int r1 = std::min(rows_ - 1, static_cast<int>(std::floor((std::max(a.y(), b.y()) + pad) / CELL)));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cells_[static_cast<size_t>(r * cols_ + c)] = 1;
  }
  // A line cut into pieces no longer than a cell, each piece's box grown by pad.
  void line(QPointF a, QPointF b, double pad) {
    const int pieces = std::max(1, static_cast<int>(std::ceil(QLineF(a, b).length() / CELL)));
    QPointF from = a;
    for (int i = 1; i <= pieces; ++i) {
      const QPointF to = a + (b - a) * (static_cast<double>(i) / pieces);
      box(from, to, pad);
      from = to;
    }
  }
  QRegion region() const {
    std::vector<QRect> runs;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_;) {
        if (!cells_[static_cast<size_t>(r * cols_ + c)]) {
          ++c;
          continue;
        }
        const int start = c;
        while (c < cols_ && cells_[static_cast<size_t>(r * cols_ + c)]) ++c;
        runs.emplace_back(start * CELL, r * CELL, (c - start) * CELL, CELL);
      }
    QRegion out;
    out.setRects(runs.data(), static_cast<int>(runs.size()));
    return out;
  }

 private:
  int cols_, rows_;
  std::vector<char> cells_;
};

}  // namespace

namespace {

// The reach of each shape past its geometry: half a pen and a pixel of antialiasing.
constexpr double LINE_PAD = 2.0;

}  // namespace

QRegion link_footprint(const std::vector<QPointF>& pts, const NeuronNet& net, int w, int h,
                       std::optional<QPointF> mouse) {
  CellGrid grid(w, h);
  for (const auto& level : link_levels(pts))
    for (const QLineF& l : level) grid.line(l.p1(), l.p2(), LINE_PAD);
  for (size_t i = 0; i < pts.size(); ++i) {
    if (mouse && std::hypot(pts[i].x() - mouse->x(), pts[i].y() - mouse->y()) < 190)
      grid.line(pts[i], *mouse, LINE_PAD);
    grid.box(pts[i], pts[i], net.nodes[i].r + LINE_PAD);
  }
  return grid.region();
}

QRegion spark_footprint(const std::vector<QPointF>& pts, const NeuronNet& net, int w, int h) {
  CellGrid grid(w, h);
  for (size_t i = 0; i < pts.size(); ++i)
    if (net.nodes[i].glow > 0) grid.box(pts[i], pts[i], 9.0 + LINE_PAD);
  for (const NeuronPulse& pulse : net.pulses) {
    const QPointF A = pts[static_cast<size_t>(pulse.a)], B = pts[static_cast<size_t>(pulse.b)];
    grid.line(A + (B - A) * std::max(0.0, pulse.t - 0.22), A + (B - A) * pulse.t, 4.5 + LINE_PAD);
  }
  return grid.region();
}

QColor net_colour(const Look& look) {
  return look.prestige && !look.prestige->empty() ? QColor("#C9A54E") : look.accent;
}

const QPixmap& neuron_ground(LayerCache& cache, int w, int h, const Look& look) {
  QColor top, bottom;
  if (look.night()) {
    top = blend_q(look.panel, QColor("#060912"), 0.55);
    bottom = blend_q(look.panel, QColor("#020308"), 0.70);
  } else {
    top = blend_q(look.panel, look.accent, 0.05);
    bottom = blend_q(look.panel, look.accent, 0.13);
  }
  return base(cache, w, h, top, bottom);
}

void paint_neurones(QPainter& p, int w, int h, const NeuronNet& net, const Look& look, LayerCache& cache,
                    std::optional<QPointF> mouse) {
  p.drawPixmap(0, 0, neuron_ground(cache, w, h, look));
  draw_network(p, w, h, net, look, mouse);
}

namespace {

// A premultiplied colour scaled by each coverage from 0 to 255: a level's many lines blend it
// without scaling it again at every pixel.
using Inks = std::array<QRgb, 256>;
Inks inks_of(QRgb premultiplied) {
  Inks inks;
  for (uint32_t c = 0; c < 256; ++c) inks[c] = raster::byte_mul(premultiplied, c);
  inks[255] = premultiplied;
  return inks;
}

// floor for the values a page's coordinates take, without the library call.
int floor_int(double v) {
  const int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}

// An antialiased line one pixel wide, as the raster engine's thin pen draws it: along the longer
// axis each pixel column (or row) shares its ink between the two pixels nearest the line, the end
// columns in proportion to the length they hold. Columns off the image are skipped, not walked.
void blend_line(Pixels& px, QPointF a, QPointF b, const Inks& inks) {
  double x0 = a.x() + px.origin().x() - 0.5, y0 = a.y() + px.origin().y() - 0.5;
  double x1 = b.x() + px.origin().x() - 0.5, y1 = b.y() + px.origin().y() - 0.5;
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0;
  const int first = floor_int(x0 + 0.5), last = floor_int(x1 + 0.5);
  const int along = steep ? px.height() : px.width();
  for (int i = std::max(first, 0), end = std::min(last, along - 1); i <= end; ++i) {
    // Only the end columns hold less than a whole pixel's length of the line.
    const bool inner = i != first && i != last;
    const double held = inner ? 1.0 : std::min(1.0, std::min(x1, i + 0.5) - std::max(x0, i - 0.5));
    if (held <= 0) continue;
    const double y = y0 + slope * ((inner ? i : std::clamp(static_cast<double>(i), x0, x1)) - x0);
    const int j = floor_int(y);
    const double below = y - j;
    const QRgb lower = inks[static_cast<size_t>(255 * held * (1 - below) + 0.5)];
    const QRgb upper = inks[static_cast<size_t>(255 * held * below + 0.5)];
    if (steep) {
      px.lay(j, i, lower);
      px.lay(j + 1, i, upper);
    } else {
      px.lay(i, j, lower);
      px.lay(i, j + 1, upper);
    }
  }
}

// A round shape of radius `reach` around c, each pixel given the premultiplied colour that
// `shade` returns for its centre's distance from c (none at 0 alpha).
template <typename Shade>
void blend_round(Pixels& px, QPointF c, double reach, Shade&& shade) {
  const double cx = c.x() + px.origin().x(), cy = c.y() + px.origin().y();
  const int x0 = static_cast<int>(std::floor(cx - reach)), x1 = static_cast<int>(std::ceil(cx + reach));
  const int y0 = static_cast<int>(std::floor(cy - reach)), y1 = static_cast<int>(std::ceil(cy + reach));
  // The square's corners are left by their squared distance, before any root is taken.
  const double outside2 = (reach + 0.5) * (reach + 0.5);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= outside2) continue;
      px.blend(x, y, shade(std::sqrt(d2)), 255);
    }
}

// White at alpha a (0 to 255), premultiplied.
QRgb white(double a) {
  const int v = std::clamp(static_cast<int>(a + 0.5), 0, 255);
  return qRgba(v, v, v, v);
}

// A disc of radius r in a premultiplied colour, its rim antialiased by the pixel's share inside.
void blend_dot(Pixels& px, QPointF c, double r, QRgb colour) {
  blend_round(px, c, r, [&](double d) {
    const double inside = std::clamp(r + 0.5 - d, 0.0, 1.0);
    return raster::byte_mul(colour, static_cast<uint32_t>(255 * inside + 0.5));
  });
}

}  // namespace

void draw_links(QPainter& p, const std::vector<QPointF>& pts, const NeuronNet& net, const Look& look,
                std::optional<QPointF> mouse) {
  const QColor colour = net_colour(look);
  // By hand where the painter allows it: a frame's hundred thin lines and seventy dots cost the
  // raster engine far more in setup and span handling than in ink.
  std::optional<Pixels> px;
  if (!p.hasClipping() && p.testRenderHint(QPainter::Antialiasing)) px = Pixels::of(p);
  QPen pen(colour, 1.0);
  const auto levels = link_levels(pts);
  for (int level = 0; level < 4; ++level) {
    const auto& lines = levels[static_cast<size_t>(level)];
    if (lines.empty()) continue;
    QColor c = colour;
    c.setAlphaF(static_cast<float>(link_alpha(level, look.dark)));
    if (px) {
      const Inks inks = inks_of(qPremultiply(c.rgba()));
      for (const QLineF& l : lines) blend_line(*px, l.p1(), l.p2(), inks);
      continue;
    }
    pen.setColor(c);
    p.setPen(pen);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  if (mouse)
    for (const QPointF& pt : pts) {
      const double dd = std::hypot(pt.x() - mouse->x(), pt.y() - mouse->y());
      if (dd >= 190) continue;
      QColor c = colour;
      c.setAlphaF(static_cast<float>(cursor_alpha(dd, look.dark)));
      if (px) {
        blend_line(*px, pt, *mouse, inks_of(qPremultiply(c.rgba())));
        continue;
      }
      pen.setColor(c);
      p.setPen(pen);
      p.drawLine(pt, *mouse);
    }

  p.setPen(Qt::NoPen);
  QColor dot = colour;
  dot.setAlphaF(look.dark ? 0.7f : 0.5f);
  for (size_t i = 0; i < pts.size(); ++i) {
    const double r = net.nodes[i].r;
    if (px) {
      blend_dot(*px, pts[i], r, qPremultiply(dot.rgba()));
      continue;
    }
    p.setBrush(dot);
    p.drawEllipse(pts[i], r, r);
  }
  p.setBrush(Qt::NoBrush);
}

void draw_sparks(QPainter& p, const std::vector<QPointF>& pts, const NeuronNet& net) {
  std::optional<Pixels> px;
  if (!p.hasClipping() && p.testRenderHint(QPainter::Antialiasing)) px = Pixels::of(p);
  p.setPen(Qt::NoPen);
  for (size_t i = 0; i < pts.size(); ++i) {
    const NeuronNode& n = net.nodes[i];
    if (n.glow <= 0) continue;
    const int centre = static_cast<int>(230 * n.glow);
    if (px) {
      blend_round(*px, pts[i], 9.0, [&](double d) { return white(centre * std::max(0.0, 1 - d / 9)); });
      continue;
    }
    QRadialGradient g(pts[i], 9);
    g.setColorAt(0, QColor(255, 255, 255, centre));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(g);
    p.drawEllipse(pts[i], 9.0, 9.0);
  }

  for (const NeuronPulse& pulse : net.pulses) {
    const QPointF A = pts[static_cast<size_t>(pulse.a)], B = pts[static_cast<size_t>(pulse.b)];
    const QPointF head = A + (B - A) * pulse.t;
    const QPointF tail = A + (B - A) * std::max(0.0, pulse.t - 0.22);
    QLinearGradient trail(tail, head);
    trail.setColorAt(0, QColor(255, 255, 255, 0));
    trail.setColorAt(1, QColor(255, 255, 255, 235));
    QPen tp(QBrush(trail), 1.6);
    tp.setCapStyle(Qt::RoundCap);
    p.setPen(tp);
    p.drawLine(tail, head);
    p.setPen(Qt::NoPen);
    if (px) {
      blend_round(*px, head, 4.5, [](double d) {
        const double t = d / 4.5;
        return white(t < 0.45 ? 255 - 55 * t / 0.45 : std::max(0.0, 200 * (1 - t) / 0.55));
      });
      continue;
    }
    QRadialGradient g(head, 4.5);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(0.45, QColor(255, 255, 255, 200));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(g);
    p.drawEllipse(head, 4.5, 4.5);
  }
  p.setBrush(Qt::NoBrush);
}

void draw_network(QPainter& p, int w, int h, const NeuronNet& net, const Look& look,
                  std::optional<QPointF> mouse) {
  const std::vector<QPointF> pts = neuron_points(net, w, h);
  draw_links(p, pts, net, look, mouse);
  draw_sparks(p, pts, net);
}

}  // namespace korvane::backdrop

#include "art/raster/fill_engine.h"

#include "art/raster/blend.h"

#include <QGradient>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QRgba64>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace korvane::raster {
namespace {

// How far, in device pixels, a flattened curve may lie inside the true one: well below what an
// antialiased edge shows.
constexpr double TOLERANCE = 0.15;
// The most pixels a layer may have.
constexpr qint64 MAX_LAYER = 1 << 19;

// How many straight pieces a curve is cut into: n rounded up, within [lo, hi] even when n is
// not a number or infinite.
int pieces(double n, int lo, int hi) {
  return n >= lo ? (n < hi ? static_cast<int>(std::ceil(n)) : hi) : lo;
}

// Premultiplied ARGB32 pixels we write into.
// Where the pixels may be painted, row by row: the spans [x, y) of device row r are
// spans[first[r]] … spans[first[r + 1] − 1], left to right.
struct RowClip {
  std::vector<int> first;
  std::vector<std::pair<int, int>> spans;

  explicit RowClip(const QRegion& region, int height) : first(static_cast<size_t>(height) + 1, 0) {
    // Count the spans of each row, then lay them out; a region's rectangles of one band come left
    // to right.
    for (const QRect& r : region)
      for (int y = std::max(0, r.top()); y <= std::min(height - 1, r.bottom()); ++y)
        ++first[static_cast<size_t>(y) + 1];
    for (size_t y = 1; y < first.size(); ++y) first[y] += first[y - 1];
    spans.resize(static_cast<size_t>(first.back()));
    std::vector<int> at(first.begin(), first.end() - 1);
    for (const QRect& r : region)
      for (int y = std::max(0, r.top()); y <= std::min(height - 1, r.bottom()); ++y)
        spans[static_cast<size_t>(at[static_cast<size_t>(y)]++)] = {r.left(), r.right() + 1};
  }
};

struct Pixels {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  int w = 0, h = 0;
  const RowClip* clip = nullptr;  // none: all of them
  // A clip rectangle of the drawing itself, in whole device pixels.
  std::optional<QRectF> box;
};

// The flattened outline of one fill in device pixels: every subpath is closed back to its start.
struct Outline {
  std::vector<QPointF> pts;
  std::vector<int> starts;  // where each subpath begins in pts
  void clear() {
    pts.clear();
    starts.clear();
  }
  void move_to(const QPointF& at) {
    starts.push_back(static_cast<int>(pts.size()));
    pts.push_back(at);
  }
  void line_to(const QPointF& at) { pts.push_back(at); }
  // A cubic of control-polygon length L is cut into about 0.4√(L / tol) pieces: enough for any
  // circular arc to stay within tol of its chords, whatever its radius.
  void cubic_to(const QPointF& c1, const QPointF& c2, const QPointF& to) {
    const QPointF p0 = pts.back();
    const auto len = [](const QPointF& v) { return std::sqrt(v.x() * v.x() + v.y() * v.y()); };
    const double l = len(c1 - p0) + len(c2 - c1) + len(to - c2);
    const int n = pieces(0.4 * std::sqrt(l / TOLERANCE), 1, 256);
    for (int i = 1; i < n; ++i) {
      const double t = static_cast<double>(i) / n, s = 1 - t;
      pts.push_back(s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * to);
    }
    pts.push_back(to);
  }
};

// What a fill lays down: one premultiplied colour, or a gradient read from a table of 256
// premultiplied colours at t = 0 … 1 (padded beyond), t being linear in the pixel's centre, or its
// distance from a centre, in the gradient's own frame.
struct Source {
  uint32_t col = 0;
  const uint32_t* table = nullptr;
  bool opaque_table = false;  // every colour of the table opaque
  bool radial = false;
  // Gradient frame coordinates (u, v) of a device point (x, y): u = ux·x + uy·y + u0, the same for
  // v. Linear: t = u. Radial: t = √(u² + v²).
  double ux = 0, uy = 0, u0 = 0, vx = 0, vy = 0, v0 = 0;
};

// The scanline fill: each edge adds its signed share of every pixel's area to an accumulation row;
// the running sum along the row is then the pixel's winding coverage.
class Scan {
 public:
  // Fills `o` with the premultiplied colour `col` into px, even-odd or non-zero; widens dirty by
  // the pixels it touched.
  void fill(const Outline& o, uint32_t col, bool even_odd, const Pixels& px, QRect& dirty) {
    Source s;
    s.col = col;
    fill(o, s, even_odd, px, dirty);
  }
  void fill(const Outline& o, const Source& src, bool even_odd, const Pixels& px, QRect& dirty) {
    if (o.pts.empty()) return;
    double minx = o.pts[0].x(), maxx = minx, miny = o.pts[0].y(), maxy = miny;
    bool finite = true;
    for (const QPointF& q : o.pts) {
      finite = finite && std::isfinite(q.x()) && std::isfinite(q.y());
      minx = std::min(minx, q.x());
      maxx = std::max(maxx, q.x());
      miny = std::min(miny, q.y());
      maxy = std::max(maxy, q.y());
    }
    // A shape with a point at infinity or not a number has no area Qt would paint either.
    if (!finite || !(minx < maxx) || !(miny < maxy)) return;
    const auto cell = [](double v, int limit) { return std::clamp(v, -1.0, double(limit)); };
    if (px.box) {
      minx = std::max(minx, px.box->left());
      maxx = std::min(maxx, px.box->right());
      miny = std::max(miny, px.box->top());
      maxy = std::min(maxy, px.box->bottom());
      if (!(minx < maxx) || !(miny < maxy)) return;
    }
    x0_ = std::max(0, static_cast<int>(std::floor(cell(minx, px.w))));
    y0_ = std::max(0, static_cast<int>(std::floor(cell(miny, px.h))));
    const int x1 = std::min(px.w, static_cast<int>(std::ceil(cell(maxx, px.w))));
    const int y1 = std::min(px.h, static_cast<int>(std::ceil(cell(maxy, px.h))));
    if (x1 <= x0_ || y1 <= y0_) return;
    bw_ = x1 - x0_;
    bh_ = y1 - y0_;
    stride_ = static_cast<size_t>(bw_) + 2;
    const size_t cells = stride_ * static_cast<size_t>(bh_);
    if (acc_.size() < cells) acc_.resize(cells, 0.0f);
    words_ = (stride_ + 63) / 64;
    if (touched_.size() < words_ * static_cast<size_t>(bh_))
      touched_.resize(words_ * static_cast<size_t>(bh_), 0);

    const size_t n = o.pts.size();
    for (size_t s = 0; s < o.starts.size(); ++s) {
      const size_t from = static_cast<size_t>(o.starts[s]);
      const size_t to = s + 1 < o.starts.size() ? static_cast<size_t>(o.starts[s + 1]) : n;
      for (size_t i = from; i < to; ++i) {
        const QPointF& a = o.pts[i];
        const QPointF& b = o.pts[i + 1 < to ? i + 1 : from];
        edge(a.x() - x0_, a.y() - y0_, b.x() - x0_, b.y() - y0_);
      }
    }
    sweep(src, even_odd, px, dirty);
  }

 private:
  void edge(double xa, double ya, double xb, double yb) {
    if (ya == yb) return;
    double dir = 1;
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
      dir = -1;
    }
    const double top = std::max(ya, 0.0), bottom = std::min(yb, double(bh_));
    if (!(top < bottom)) return;
    const double dxdy = (xb - xa) / (yb - ya);
    const int r0 = static_cast<int>(std::floor(top));
    const int r1 = std::min(bh_, static_cast<int>(std::ceil(bottom)));
    for (int r = r0; r < r1; ++r) {
      const double t = std::max(top, double(r)), b = std::min(bottom, double(r + 1));
      if (!(t < b)) continue;
      piece(r, xa + (t - ya) * dxdy, xa + (b - ya) * dxdy, dir * (b - t));
    }
  }

  // The part of an edge inside row r, from x = u to x = v over a height of |d|. What lies left of
  // the box covers its first column fully, as it covers every pixel to its right; what lies right
  // of it reaches no pixel of the box.
  [[gnu::always_inline]] void piece(int r, double u, double v, double d) {
    if ((u < 0 || v < 0) && (u < 0) != (v < 0) && u != v) [[unlikely]] {
      // The crossing at x = 0 lies k of the way from u to v, whichever side u is on: the part
      // before it holds k of the height.
      const double k = -u / (v - u);
      piece_within(r, std::max(u, 0.0), 0.0, d * k);
      piece_within(r, 0.0, std::max(v, 0.0), d * (1 - k));
      return;
    }
    piece_within(r, u, v, d);
  }

  // A piece that does not cross x = 0. It is laid for every row an edge crosses: inlined.
  [[gnu::always_inline]] void piece_within(int r, double u, double v, double d) {
    u = std::clamp(u, 0.0, double(bw_));
    v = std::clamp(v, 0.0, double(bw_));
    const double xl = std::min(u, v), xr = std::max(u, v);
    const int cl = static_cast<int>(xl), cr = static_cast<int>(xr);
    float* row = acc_.data() + static_cast<size_t>(r) * stride_;
    if (cl == cr || xr - xl < 1e-9) {
      const double f = (xl + xr) / 2 - cl;
      row[cl] += static_cast<float>(d * (1 - f));
      row[cl + 1] += static_cast<float>(d * f);
      note(r, cl, cl + 1);
      return;
    }
    // The share of column c is the area right of the piece within it: F(c) − F(c − 1), with F(c)
    // the piece's height times ∫ clamp(c + 1 − x, 0, 1) dx over its span, divided by the span. The
    // first and last columns hold triangles, each column between them s.
    const double s = d / (xr - xl);
    const double fl = s * (cl + 1 - xl) * (cl + 1 - xl) / 2;
    row[cl] += static_cast<float>(fl);
    double prev = fl;
    if (cr > cl + 1) {
      row[cl + 1] += static_cast<float>(s * (cl + 1.5 - xl) - fl);
      const auto step = static_cast<float>(s);
      for (int c = cl + 2; c < cr; ++c) row[c] += step;
      prev = s * (cr - 0.5 - xl);
    }
    const double tail = cr + 1 - xr;
    const double fr = s * ((cr - xl) + (1 - tail * tail) / 2);
    row[cr] += static_cast<float>(fr - prev);
    row[cr + 1] += static_cast<float>(d - fr);
    note(r, cl, cr + 1);
  }

  // Cells lo … hi of row r now hold a share of an edge.
  void note(int r, int lo, int hi) {
    uint64_t* w = touched_.data() + static_cast<size_t>(r) * words_;
    const int a = lo >> 6, b = hi >> 6;
    const uint64_t from = ~uint64_t{0} << (lo & 63), to = ~uint64_t{0} >> (63 - (hi & 63));
    if (a == b) {
      w[a] |= from & to;
      return;
    }
    w[a] |= from;
    for (int k = a + 1; k < b; ++k) w[k] = ~uint64_t{0};
    w[b] |= to;
  }

  void sweep(const Source& src, bool even_odd, const Pixels& px, QRect& dirty) {
    // Locals: the pixel stores below could otherwise alias the members and reload them.
    const int x0 = x0_, y0 = y0_, bw = bw_, bh = bh_;
    const size_t words = words_;
    const uint32_t col = src.col;
    const bool solid = src.table == nullptr;
    const bool opaque = solid && (col >> 24) == 255;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int r = 0; r < bh; ++r) {
      float* row = acc_.data() + static_cast<size_t>(r) * stride_;
      uint64_t* w = touched_.data() + static_cast<size_t>(r) * words;
      auto* dst = reinterpret_cast<uint32_t*>(px.bits + (y0 + r) * px.stride) + x0;
      int first = INT_MAX, last = -1;
      // From one touched cell to the next the running sum, and so the coverage, stay as they
      // are: each such run is painted at once.
      const auto run = [&](int c, int e, uint32_t a) {
        first = std::min(first, c);
        last = e - 1;
        if (a == 255 && opaque)
          fill_row(dst + c, col, e - c);
        else if (!solid)
          gradient_run(src, dst, c, e, x0, y0 + r, a);
        else
          over_solid(dst + c, a == 255 ? col : byte_mul(col, a), e - c);
      };
      const auto spans = [&](int c, int e, uint32_t a) {
        if (a == 0 || c >= e) return;
        if (!px.clip) return run(c, e, a);
        const auto y = static_cast<size_t>(y0 + r);
        for (int i = px.clip->first[y]; i < px.clip->first[y + 1]; ++i) {
          const auto [from, to] = px.clip->spans[static_cast<size_t>(i)];
          const int a0 = std::max(c, from - x0), a1 = std::min(e, to - x0);
          if (a0 < a1) run(a0, a1, a);
        }
      };
      const auto paint = [&](int c, int e, uint32_t a) { spans(c, std::min(e, bw), a); };
      float sum = 0;
      int from = -1;
      uint32_t alpha = 0;
      // Most runs are the single pixel an edge crosses: a solid colour lays it here at once.
      const bool single = solid && !px.clip;
      for (size_t k = 0; k < words; ++k) {
        uint64_t bits = w[k];
        w[k] = 0;
        while (bits) {
          const int c = static_cast<int>(k * 64) + std::countr_zero(bits);
          bits &= bits - 1;
          if (single && c == from + 1 && from < bw) {
            if (alpha != 0) {
              // An opaque colour at full coverage covers the pixel.
              dst[from] = alpha == 255 ? (opaque ? col : over(dst[from], col))
                                       : over(dst[from], byte_mul(col, alpha));
              first = std::min(first, from);
              last = from;
            }
          } else if (from >= 0) {
            paint(from, c, alpha);
          }
          sum += row[c];
          row[c] = 0;
          float cov = std::abs(sum);
          if (even_odd) {
            cov = std::fmod(cov, 2.0f);
            if (cov > 1) cov = 2 - cov;
          } else if (cov > 1) {
            cov = 1;
          }
          alpha = static_cast<uint32_t>(cov * 255 + 0.5f);
          from = c;
        }
      }
      if (from >= 0) paint(from, bw, alpha);
      if (last >= 0) {
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, r);
        bottom = r;
      }
    }
    if (right >= 0) dirty |= QRect(x0 + left, y0 + top, right - left + 1, bottom - top + 1);
  }

  // Pixels [c, e) of a row at device row y, coverage a, of a gradient: t moves by a fixed step
  // from one pixel centre to the next.
  static void gradient_run(const Source& src, uint32_t* dst, int c, int e, int x0, int y, uint32_t a) {
    const double cx = x0 + c + 0.5, cy = y + 0.5;
    const double u = src.ux * cx + src.uy * cy + src.u0;
    const uint32_t* table = src.table;
    // The run's colours are worked out a stretch at a time, then laid as a picture's row is.
    const auto lay = [&](auto&& next) {
      // Opaque colours at full coverage simply replace the pixels.
      if (a == 255 && src.opaque_table) {
        for (int x = c; x < e; ++x) dst[x] = next();
        return;
      }
      std::array<uint32_t, 64> part;
      for (int x = c; x < e; x += static_cast<int>(part.size())) {
        const int m = std::min(e - x, static_cast<int>(part.size()));
        for (int k = 0; k < m; ++k) {
          const uint32_t g = next();
          part[static_cast<size_t>(k)] = a == 255 ? g : byte_mul(g, a);
        }
        over_row(dst + x, part.data(), m);
      }
    };
    if (!src.radial && src.ux == 0) {
      // One colour along the whole run, as for a gradient running down the page.
      const uint32_t g = table[std::clamp(static_cast<int>(u * 255 + 0.5), 0, 255)];
      over_solid(dst + c, a == 255 ? g : byte_mul(g, a), e - c);
      return;
    }
    if (!src.radial) {
      // The table index itself moves by a fixed step.
      auto i = static_cast<float>(u * 255 + 0.5);
      const auto di = static_cast<float>(src.ux * 255);
      lay([&] {
        const uint32_t g = table[std::clamp(static_cast<int>(i), 0, 255)];
        i += di;
        return g;
      });
      return;
    }
    auto fu = static_cast<float>(u), fv = static_cast<float>(src.vx * cx + src.vy * cy + src.v0);
    const auto du = static_cast<float>(src.ux), dv = static_cast<float>(src.vx);
    lay([&] {
      const uint32_t g =
          table[std::clamp(static_cast<int>(std::sqrt(fu * fu + fv * fv) * 255 + 0.5f), 0, 255)];
      fu += du;
      fv += dv;
      return g;
    });
  }

  int x0_ = 0, y0_ = 0, bw_ = 0, bh_ = 0;
  size_t stride_ = 0;
  std::vector<float> acc_;
  // One bit per cell of each row: set where an edge left a share, cleared as the row is swept.
  size_t words_ = 0;
  std::vector<uint64_t> touched_;
};

// The colours of a gradient at t = i / 255, premultiplied, interpolated between its stops.
struct GradientTable {
  QGradientStops stops;
  std::array<uint32_t, 256> colours{};
  bool opaque = false;  // every colour opaque
  uint64_t used = 0;
};

// The tables of the gradients filled last, each thread its own: a drawing fills the same few
// gradients frame after frame. The table handed back stays as it is until the next call.
const GradientTable& table_for(const QGradientStops& stops) {
  thread_local std::array<GradientTable, 16> kept;
  thread_local uint64_t clock = 0;
  ++clock;
  GradientTable* oldest = &kept[0];
  for (GradientTable& k : kept) {
    if (k.used != 0 && k.stops == stops) {
      k.used = clock;
      return k;
    }
    if (k.used < oldest->used) oldest = &k;
  }
  GradientTable& table = *oldest;
  table.stops = stops;
  table.used = clock;
  for (int i = 0; i < 256; ++i) {
    const double t = i / 255.0;
    size_t k = 0;
    while (k + 1 < static_cast<size_t>(stops.size()) && stops[static_cast<qsizetype>(k + 1)].first < t) ++k;
    const auto& lo = stops[static_cast<qsizetype>(k)];
    const auto& hi =
        stops[static_cast<qsizetype>(std::min<size_t>(k + 1, static_cast<size_t>(stops.size()) - 1))];
    double f = 0;
    if (t <= lo.first)
      f = 0;
    else if (hi.first > lo.first)
      f = std::min(1.0, (t - lo.first) / (hi.first - lo.first));
    else
      f = 1;
    const QRgba64 a = lo.second.rgba64().premultiplied(), b = hi.second.rgba64().premultiplied();
    const auto mix = [f](quint16 x, quint16 y) { return static_cast<quint16>(std::lround(x + (y - x) * f)); };
    table.colours[static_cast<size_t>(i)] =
        static_cast<uint32_t>(QRgba64::fromRgba64(mix(a.red(), b.red()), mix(a.green(), b.green()),
                                                  mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()))
                                  .toArgb32());
  }
  table.opaque =
      std::all_of(table.colours.begin(), table.colours.end(), [](uint32_t c) { return (c >> 24) == 255; });
  return table;
}

// Scratch memory of one thread: fills run on the interface thread and on pool threads.
Scan& scan() {
  thread_local Scan s;
  return s;
}
Outline& outline() {
  thread_local Outline o;
  return o;
}

// Within the types Qt leaves to other engines (User to MaxUser): a value past MaxUser is outside
// the enumeration, which a compiler may take for any value at all.
constexpr auto FILL_ENGINE = static_cast<QPaintEngine::Type>(QPaintEngine::User + 27);
static_assert(FILL_ENGINE >= QPaintEngine::User && FILL_ENGINE <= QPaintEngine::MaxUser);

// Our engine: solid fills itself, the rest on `qt`, a raster painter on the same pixels.
class FillEngine : public QPaintEngine {
 public:
  // to_qt maps device pixels to qt's own coordinates.
  // outer is the caller's clip in device pixels when px has one.
  FillEngine(const Pixels& px, QPainter* qt, const QTransform& to_qt, const QRegion& outer)
      : QPaintEngine(AllFeatures), px_(px), qt_(qt), to_qt_(to_qt), outer_(outer) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return FILL_ENGINE; }
  const QRect& dirty() const { return dirty_; }

  void updateState(const QPaintEngineState& st) override {
    DirtyFlags f = st.state();
    if (f & DirtyTransform) tr_ = st.transform();
    if (f & DirtyBrush) brush_ = st.brush();
    if (f & DirtyPen) pen_ = st.pen();
    if (f & DirtyHints) hints_ = st.renderHints();
    if (f & DirtyOpacity) opacity_ = st.opacity();
    if (f & DirtyCompositionMode) mode_ = st.compositionMode();
    if (f & DirtyFont) font_ = st.font();
    if (f & DirtyBrushOrigin) origin_ = st.brushOrigin();
    if (f & DirtyBackground) background_ = st.backgroundBrush();
    if (f & DirtyBackgroundMode) bg_mode_ = st.backgroundMode();
    if (f & DirtyClipEnabled) clip_on_ = st.isClipEnabled();
    // Clips come in the transform of their moment; they are kept in device pixels.
    if (f & DirtyClipPath) clip_to(st.clipOperation(), tr_.map(st.clipPath()));
    if (f & DirtyClipRegion) {
      QPainterPath region;
      region.addRegion(st.clipRegion());
      clip_to(st.clipOperation(), tr_.map(region));
    }
    if (f & (DirtyClipPath | DirtyClipRegion)) f |= DirtyClipEnabled;
    stale_ |= f;
  }

  void drawPath(const QPainterPath& path) override {
    const std::optional<Source> src = ours();
    if (!src) return on_qt([&](QPainter& q) { q.drawPath(path); });
    Outline& o = outline();
    o.clear();
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
      const QPainterPath::Element& e = path.elementAt(i);
      const QPointF at = mapped(e.x, e.y);
      if (e.isMoveTo() || o.pts.empty()) {
        o.move_to(at);
      } else if (e.isLineTo()) {
        o.line_to(at);
      } else if (e.isCurveTo() && i + 2 < n) {
        const QPainterPath::Element& c2 = path.elementAt(i + 1);
        const QPainterPath::Element& to = path.elementAt(i + 2);
        o.cubic_to(at, mapped(c2.x, c2.y), mapped(to.x, to.y));
        i += 2;
      }
    }
    fill(o, *src, path.fillRule() == Qt::OddEvenFill);
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    const std::optional<Source> src = mode == PolylineMode ? std::nullopt : ours();
    if (!src)
      return on_qt([&](QPainter& q) {
        if (mode == PolylineMode)
          q.drawPolyline(points, count);
        else
          q.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
      });
    Outline& o = outline();
    o.clear();
    for (int i = 0; i < count; ++i) {
      if (i == 0)
        o.move_to(mapped(points[i].x(), points[i].y()));
      else
        o.line_to(mapped(points[i].x(), points[i].y()));
    }
    fill(o, *src, mode == OddEvenMode);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    QPolygonF f;
    f.reserve(count);
    for (int i = 0; i < count; ++i) f << QPointF(points[i]);
    drawPolygon(f.constData(), count, mode);
  }

  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF& r = rects[i];
      const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
      drawPolygon(corners, 4, WindingMode);
    }
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const QRectF r(rects[i]);
      drawRects(&r, 1);
    }
  }

  void drawEllipse(const QRectF& r) override {
    const std::optional<Source> src = ours();
    if (!src) return on_qt([&](QPainter& q) { q.drawEllipse(r); });
    const QPointF c = tr_.map(r.center());
    // The images of the half-axes; the chords of a circle of their larger length stay within the
    // tolerance for a step of 2·acos(1 − tol / radius).
    const QPointF ax(tr_.m11() * r.width() / 2, tr_.m12() * r.width() / 2);
    const QPointF ay(tr_.m21() * r.height() / 2, tr_.m22() * r.height() / 2);
    const double radius = std::max(std::hypot(ax.x(), ax.y()), std::hypot(ay.x(), ay.y()));
    if (!(radius > 0)) return;
    const double step = 2 * std::acos(std::max(-1.0, 1 - TOLERANCE / radius));
    const int n = pieces(2 * std::numbers::pi / step, 8, 1024);
    Outline& o = outline();
    o.clear();
    const double dc = std::cos(2 * std::numbers::pi / n), ds = std::sin(2 * std::numbers::pi / n);
    double cs = 1, sn = 0;
    for (int i = 0; i < n; ++i) {
      const QPointF at = c + cs * ax + sn * ay;
      if (i == 0)
        o.move_to(at);
      else
        o.line_to(at);
      const double next = cs * dc - sn * ds;
      sn = sn * dc + cs * ds;
      cs = next;
    }
    fill(o, *src, false);
  }
  void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }

  void drawLines(const QLineF* lines, int count) override {
    if (!pen_ours()) return on_qt([&](QPainter& q) { q.drawLines(lines, count); });
    const QColor& c = pen_.color();
    if (c.alpha() == 0) return;
    const auto col = static_cast<uint32_t>(c.rgba64().premultiplied().toArgb32());
    Outline& o = outline();
    if (pen_.capStyle() != Qt::RoundCap) {
      // Qt lays each straight-ended line on its own: where two cross, their pixels are painted twice.
      for (int i = 0; i < count; ++i) {
        o.clear();
        add_line(o, lines[i]);
        scan().fill(o, col, false, target(), dirty_);
      }
      return;
    }
    // Round-ended lines Qt strokes sixteen at a time as one outline: one fill of their union.
    for (int i = 0; i < count; i += 16) {
      o.clear();
      for (int k = i; k < std::min(count, i + 16); ++k) add_line(o, lines[k]);
      scan().fill(o, col, false, target(), dirty_);
    }
  }

  void drawLines(const QLine* lines, int count) override {
    std::vector<QLineF> f(lines, lines + count);
    drawLines(f.data(), count);
  }
  void drawPoints(const QPointF* points, int count) override {
    on_qt([&](QPainter& q) { q.drawPoints(points, count); });
  }
  void drawPoints(const QPoint* points, int count) override {
    on_qt([&](QPainter& q) { q.drawPoints(points, count); });
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    on_qt([&](QPainter& q) { q.drawPixmap(r, pm, sr); });
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
    on_qt([&](QPainter& q) { q.drawTiledPixmap(r, pm, s); });
  }
  void drawImage(const QRectF& r, const QImage& img, const QRectF& sr,
                 Qt::ImageConversionFlags flags) override {
    on_qt([&](QPainter& q) { q.drawImage(r, img, sr, flags); });
  }
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    on_qt([&](QPainter& q) { q.drawTextItem(at, item); });
  }

 private:
  // A fill of one colour or a plain gradient with no pen, antialiased, opaque painter, source-over,
  // no clip but a rectangle: ours, from this source.
  std::optional<Source> ours() const {
    if (pen_.style() != Qt::NoPen || !(hints_ & QPainter::Antialiasing) || opacity_ != 1.0 ||
        mode_ != QPainter::CompositionMode_SourceOver || !clip_ours() || !tr_.isAffine())
      return std::nullopt;
    return source();
  }

  // The brush as a fill source, when it is one we paint: a colour, or a linear or centred radial
  // gradient in the painter's coordinates, padded, with no brush transform or origin.
  std::optional<Source> source() const {
    Source s;
    if (brush_.style() == Qt::SolidPattern) {
      s.col = static_cast<uint32_t>(brush_.color().rgba64().premultiplied().toArgb32());
      return s;
    }
    const QGradient* g = brush_.gradient();
    if (!g || g->coordinateMode() != QGradient::LogicalMode || g->spread() != QGradient::PadSpread ||
        g->interpolationMode() != QGradient::ColorInterpolation || !brush_.transform().isIdentity() ||
        !origin_.isNull() || g->stops().isEmpty())
      return std::nullopt;
    // From device pixels back to the painter's coordinates, where the gradient is given.
    bool invertible = false;
    const QTransform back = tr_.inverted(&invertible);
    if (!invertible) return std::nullopt;
    if (g->type() == QGradient::LinearGradient) {
      const auto* lin = static_cast<const QLinearGradient*>(g);
      const QPointF a = lin->start(), d = lin->finalStop() - a;
      const double len2 = d.x() * d.x() + d.y() * d.y();
      if (!(len2 > 0)) return std::nullopt;
      // t = ((back·p) − a)·d / |d|²
      s.ux = (back.m11() * d.x() + back.m12() * d.y()) / len2;
      s.uy = (back.m21() * d.x() + back.m22() * d.y()) / len2;
      s.u0 = ((back.dx() - a.x()) * d.x() + (back.dy() - a.y()) * d.y()) / len2;
    } else if (g->type() == QGradient::RadialGradient) {
      const auto* rad = static_cast<const QRadialGradient*>(g);
      const double r = rad->radius();
      if (rad->focalPoint() != rad->center() || rad->focalRadius() != 0 || !(r > 0)) return std::nullopt;
      const QPointF c = rad->center();
      s.radial = true;
      s.ux = back.m11() / r, s.uy = back.m21() / r, s.u0 = (back.dx() - c.x()) / r;
      s.vx = back.m12() / r, s.vy = back.m22() / r, s.v0 = (back.dy() - c.y()) / r;
    } else {
      return std::nullopt;
    }
    const GradientTable& table = table_for(g->stops());
    s.table = table.colours.data();
    s.opaque_table = table.opaque;
    return s;
  }

  // A point through the painter's transform, affine wherever we fill: what QTransform::map gives it
  // (finite points), without a call for each point.
  QPointF mapped(double x, double y) const {
    return {tr_.m11() * x + tr_.m21() * y + tr_.dx(), tr_.m12() * x + tr_.m22() * y + tr_.dy()};
  }
  bool clipped() const { return clip_on_ && clip_.has_value(); }
  // A clip we keep to ourselves: none, or one rectangle along the device axes.
  bool clip_ours() const { return !clipped() || clip_box_.has_value(); }
  // The pixels a fill goes to, with the drawing's clip rectangle.
  Pixels target() const {
    Pixels px = px_;
    if (clipped()) px.box = clip_box_;
    return px;
  }
  // A plain solid pen that is not cosmetic, under the same conditions: its lines are ours.
  bool pen_ours() const {
    return pen_.style() == Qt::SolidLine && pen_.brush().style() == Qt::SolidPattern && !pen_.isCosmetic() &&
           pen_.widthF() > 0 && (hints_ & QPainter::Antialiasing) && opacity_ == 1.0 &&
           mode_ == QPainter::CompositionMode_SourceOver && clip_ours() && tr_.isAffine();
  }

  // The band the pen covers along one line, with its caps, as a subpath turning the same way as
  // every other (a non-zero fill of several then takes their union).
  void add_line(Outline& o, const QLineF& l) const {
    const double h = pen_.widthF() / 2;
    const double len = l.length();
    const Qt::PenCapStyle cap = pen_.capStyle();
    if (len == 0 && cap == Qt::FlatCap) return;
    const QPointF d = len > 0 ? (l.p2() - l.p1()) / len : QPointF(1, 0);
    const QPointF n(-d.y() * h, d.x() * h);
    const QPointF a = l.p1(), b = l.p2();
    const size_t from = o.pts.size();
    if (cap == Qt::RoundCap) {
      // Each end a half circle, cut into chords within the tolerance of its image.
      const double radius = h * std::max(std::hypot(tr_.m11(), tr_.m12()), std::hypot(tr_.m21(), tr_.m22()));
      const double step = 2 * std::acos(std::max(-1.0, 1 - TOLERANCE / std::max(radius, TOLERANCE)));
      const int k = pieces(std::numbers::pi / step, 2, 256);
      const auto half = [&](const QPointF& c, const QPointF& r0) {
        for (int i = 0; i <= k; ++i) {
          const double t = std::numbers::pi * i / k;
          const QPointF r = std::cos(t) * r0 + std::sin(t) * QPointF(-r0.y(), r0.x());
          o.pts.push_back(tr_.map(c + r));
        }
      };
      o.starts.push_back(static_cast<int>(from));
      half(b, -n);
      half(a, n);
    } else {
      const QPointF e = cap == Qt::SquareCap ? d * h : QPointF();
      o.move_to(tr_.map(a - e + n));
      o.line_to(tr_.map(b + e + n));
      o.line_to(tr_.map(b + e - n));
      o.line_to(tr_.map(a - e - n));
    }
    double area = 0;
    for (size_t i = from, m = o.pts.size(); i < m; ++i) {
      const QPointF &p = o.pts[i], &q = o.pts[i + 1 < m ? i + 1 : from];
      area += p.x() * q.y() - q.x() * p.y();
    }
    if (area < 0) std::reverse(o.pts.begin() + static_cast<std::ptrdiff_t>(from), o.pts.end());
  }

  void fill(const Outline& o, const Source& s, bool even_odd) {
    if (s.table == nullptr && (s.col >> 24) == 0) return;
    scan().fill(o, s, even_odd, target(), dirty_);
  }

  void clip_to(Qt::ClipOperation op, const QPainterPath& device) {
    if (op == Qt::NoClip)
      clip_.reset();
    else if (op == Qt::IntersectClip && clip_)
      clip_ = clip_->intersected(device);
    else
      clip_ = device;
    clip_box_ = clip_ ? as_box(*clip_) : std::nullopt;
  }

  // The rectangle along the device axes that the path outlines, if it is one, its edges rounded to
  // whole pixels as Qt's raster engine rounds a clip rectangle.
  static std::optional<QRectF> as_box(const QPainterPath& path) {
    const int n = path.elementCount();
    if (n < 4 || n > 5) return std::nullopt;
    const QRectF b = path.controlPointRect();
    for (int i = 0; i < n; ++i) {
      const QPainterPath::Element& e = path.elementAt(i);
      if (e.isCurveTo() || (e.x != b.left() && e.x != b.right()) || (e.y != b.top() && e.y != b.bottom()))
        return std::nullopt;
      if (i > 0 && e.x != path.elementAt(i - 1).x && e.y != path.elementAt(i - 1).y) return std::nullopt;
    }
    return QRectF(QPointF(qRound(b.left()), qRound(b.top())), QPointF(qRound(b.right()), qRound(b.bottom())));
  }

  template <typename Draw>
  void on_qt(const Draw& draw) {
    // Only what changed since Qt last painted is handed on: each setting makes Qt work again.
    const DirtyFlags f = stale_;
    stale_ = {};
    if (f & (DirtyClipEnabled | DirtyTransform)) {
      if (f & DirtyClipEnabled) {
        // The caller's own clip, then the drawing's within it.
        qt_->setTransform(to_qt_);
        if (px_.clip)
          qt_->setClipRegion(outer_);
        else
          qt_->setClipping(false);
        if (clipped()) qt_->setClipPath(*clip_, px_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
      }
      qt_->setTransform(tr_ * to_qt_);
    }
    if (f & DirtyBrush) qt_->setBrush(brush_);
    if (f & DirtyPen) qt_->setPen(pen_);
    if (f & DirtyHints) {
      qt_->setRenderHints(hints_);
      qt_->setRenderHints(~hints_, false);
    }
    if (f & DirtyOpacity) qt_->setOpacity(opacity_);
    if (f & DirtyCompositionMode) qt_->setCompositionMode(mode_);
    if (f & DirtyFont) qt_->setFont(font_);
    if (f & DirtyBrushOrigin) qt_->setBrushOrigin(origin_);
    if (f & DirtyBackground) qt_->setBackground(background_);
    if (f & DirtyBackgroundMode) qt_->setBackgroundMode(bg_mode_);
    draw(*qt_);
    // Qt may have painted anywhere on the pixels.
    dirty_ = QRect(0, 0, px_.w, px_.h);
  }

  Pixels px_;
  QPainter* qt_;
  QTransform to_qt_;
  QRegion outer_;
  QRect dirty_;
  DirtyFlags stale_ = AllDirty;
  QTransform tr_;
  QBrush brush_;
  QPen pen_;
  QPainter::RenderHints hints_;
  qreal opacity_ = 1.0;
  QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
  QFont font_;
  QPointF origin_;
  QBrush background_;
  Qt::BGMode bg_mode_ = Qt::TransparentMode;
  bool clip_on_ = false;
  std::optional<QPainterPath> clip_;
  std::optional<QRectF> clip_box_;
};

// The device our painter opens: pixels in device units, measured like the device they stand for.
class FillDevice : public QPaintDevice {
 public:
  FillDevice(const Pixels& px, QPainter* qt, const QTransform& to_qt, const QPaintDevice& like,
             const QRegion& outer = {})
      : engine_(px, qt, to_qt, outer), px_(px), like_(like) {}
  ~FillDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const FillEngine& engine() const { return engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return px_.w;
      case PdmHeight:
        return px_.h;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmWidthMM:
        return qRound(px_.w * 25.4 / like_.logicalDpiX());
      case PdmHeightMM:
        return qRound(px_.h * 25.4 / like_.logicalDpiY());
      case PdmDpiX:
        return like_.logicalDpiX();
      case PdmDpiY:
        return like_.logicalDpiY();
      case PdmPhysicalDpiX:
        return like_.physicalDpiX();
      case PdmPhysicalDpiY:
        return like_.physicalDpiY();
    }
    return 0;
  }

 private:
  mutable FillEngine engine_;
  Pixels px_;
  const QPaintDevice& like_;
};

// What a drawing leaves of the painter's state for its caller.
struct Left {
  QPen pen;
  QBrush brush;
  QFont font;
};

// Runs paint on a painter over dev that starts from p's state and maps to dev's pixels.
Left run_on(FillDevice& dev, const QPainter& p, const QTransform& to_pixels,
            const std::function<void(QPainter&)>& paint) {
  QPainter inner(&dev);
  inner.setRenderHints(p.renderHints());
  inner.setTransform(to_pixels);
  inner.setPen(p.pen());
  inner.setBrush(p.brush());
  inner.setFont(p.font());
  inner.setBrushOrigin(p.brushOrigin());
  paint(inner);
  return {inner.pen(), inner.brush(), inner.font()};
}

void hand_back(QPainter& p, const Left& left) {
  p.setPen(left.pen);
  p.setBrush(left.brush);
  p.setFont(left.font);
}

// The painter's clip in device pixels, when it is none (an empty region then) or a region of
// whole pixels we can keep to ourselves: set as a region, under a whole-pixel translation.
std::optional<QRegion> device_clip(const QPainter& p) {
  if (!p.hasClipping()) return QRegion();
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxScale) return std::nullopt;
  // Only straight edges along the pixel grid: anything else has antialiased edges.
  const QPainterPath path = t.map(p.clipPath());
  for (int i = 0, n = path.elementCount(); i < n; ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    if (e.isCurveTo() || e.x != std::round(e.x) || e.y != std::round(e.y)) return std::nullopt;
    if (e.isLineTo() && i > 0 && e.x != path.elementAt(i - 1).x && e.y != path.elementAt(i - 1).y)
      return std::nullopt;
  }
  return t.map(p.clipRegion());
}

// The pixels p's engine paints on, in its device pixels: the whole picture under a widget, cut to
// the part the window system lets it paint.
QRect painted_pixels(const QPainter& p) {
  const QPaintEngine* engine = p.paintEngine();
  const QPaintDevice* real = engine->paintDevice();
  QRect all;
  if (real && real->devType() == QInternal::Image)
    all = static_cast<const QImage*>(real)->rect();
  else if (real && real->devType() == QInternal::Pixmap)
    all = static_cast<const QPixmap*>(real)->rect();
  else
    all = QRect(0, 0, INT_MAX / 4, INT_MAX / 4);
  const QRegion system = engine->systemClip();
  return system.isEmpty() ? all : all & system.boundingRect();
}

}  // namespace

bool is_filled(const QPainter& p) {
  const QPaintEngine* e = p.paintEngine();
  return e && e->type() == FILL_ENGINE;
}

void paint_filled(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& paint) {
  if (is_filled(p)) {  // a drawing within a drawing: already ours
    paint(p);
    return;
  }
  QPaintDevice* dev = p.device();
  const QPaintEngine* engine = p.paintEngine();
  const QTransform to_device = p.deviceTransform();
  if (!dev || !engine || engine->type() != QPaintEngine::Raster ||
      !p.testRenderHint(QPainter::Antialiasing) || p.opacity() != 1.0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || !to_device.isAffine()) {
    paint(p);
    return;
  }
  const double dpr = dev->devicePixelRatio();
  // An image painted with no view transform, and no clip or one of whole pixels, takes our fills
  // straight into its pixels.
  if (dev->devType() == QInternal::Image && p.combinedTransform() == p.worldTransform() &&
      (static_cast<QImage*>(dev)->format() == QImage::Format_ARGB32_Premultiplied ||
       static_cast<QImage*>(dev)->format() == QImage::Format_RGB32)) {
    auto* image = static_cast<QImage*>(dev);
    std::optional<QRegion> outer = device_clip(p);
    if (outer) {
      // The painter already holds these pixels; reading them through the const accessor keeps the
      // image from detaching under it.
      const std::optional<RowClip> rows =
          p.hasClipping() ? std::optional<RowClip>(std::in_place, *outer, image->height()) : std::nullopt;
      const Pixels px{const_cast<uchar*>(image->constBits()), image->bytesPerLine(), image->width(),
                      image->height(), rows ? &*rows : nullptr};
      // Whatever we cannot fill ourselves is painted by p itself, in the state it is given.
      p.save();
      FillDevice fd(px, &p, QTransform::fromScale(1 / dpr, 1 / dpr), *dev, *outer);
      const Left left = run_on(fd, p, to_device, paint);
      p.restore();
      hand_back(p, left);
      return;
    }
  }
  // A widget's painter maps its coordinates onto pixels it shares with the whole window: the device
  // transform then holds the widget's place in it and the pixel ratio. The layer is laid out in
  // those pixels, within what the engine really paints on and what its clips let through.
  // Under a clip with soft edges, a layer laid at once lets more of the ground through its edge than
  // the drawing's shapes laid one over another: Qt paints those itself.
  bool invertible = false;
  const QTransform from_device = to_device.inverted(&invertible);
  if (!invertible || !device_clip(p)) {
    paint(p);
    return;
  }
  QRect box = to_device.mapRect(bounds).toAlignedRect() & painted_pixels(p);
  if (p.hasClipping()) box &= to_device.mapRect(p.clipBoundingRect()).toAlignedRect();
  // Nothing of it shows, yet the painter must be left as the drawing leaves it; or a layer so large
  // that clearing and laying it would cost more than the fills gain.
  if (box.isEmpty() || qint64(box.width()) * box.height() > MAX_LAYER) {
    paint(p);
    return;
  }
  QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  layer.setDotsPerMeterX(qRound(dev->logicalDpiX() / 0.0254));
  layer.setDotsPerMeterY(qRound(dev->logicalDpiY() / 0.0254));
  const Pixels px{layer.bits(), layer.bytesPerLine(), layer.width(), layer.height()};
  QRect dirty;
  Left left;
  {
    QPainter qt(&layer);
    FillDevice fd(px, &qt, QTransform(), *dev);
    left = run_on(fd, p, to_device * QTransform::fromTranslate(-box.x(), -box.y()), paint);
    dirty = fd.engine().dirty();
  }
  hand_back(p, left);
  if (dirty.isEmpty()) return;
  // Laid pixel for pixel: a world transform that cancels everything after it, the widget's place
  // and the pixel ratio included.
  p.save();
  p.setWorldTransform(from_device * p.worldTransform());
  p.drawImage(QPointF(box.x() + dirty.x(), box.y() + dirty.y()), layer, QRectF(dirty));
  p.restore();
}

}  // namespace korvane::raster

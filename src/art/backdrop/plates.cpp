#include "art/backdrop/plates.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvane::backdrop {

const std::vector<std::string>& PLATE_STEMS() {
  static const std::vector<std::string> stems = {
      "vessaro_crane",      "vessaro_epaule",           "vessaro_main",        "vessaro_jambe",
      "vessaro_etudes",     "vessaro_coeur_coronaires", "vessaro_epaule_cou",  "vessaro_bras",
      "vessaro_crane_1489", "vessaro_jambes_cheval",    "vessaro_visage_bras", "vessaro_epaule_bras",
      "vessaro_1504"};
  return stems;
}

namespace {

QString plate_path(const std::string& dir, const std::string& stem) {
  return QString::fromStdString(dir) + QStringLiteral("/") + QString::fromStdString(stem) +
         QStringLiteral(".png");
}

}  // namespace

std::vector<PlateDraw> plate_schedule(double t, int n) {
  std::vector<PlateDraw> out;
  if (n <= 0) return out;
  for (int slot = 0; slot < 2; ++slot) {
    const double tt = t * ANAT_SPEED / PERIOD + (slot == 0 ? 0.0 : 0.5);
    const int idx = static_cast<int>(std::floor(tt));
    const double frac = tt - idx;
    const double f = (frac * PERIOD - (PERIOD - FADE)) / FADE;
    auto stem_of = [&](int which) { return ((which * 2 + slot) % n + n) % n; };
    out.push_back({slot, stem_of(idx), 1 - ease(std::clamp(f, 0.0, 1.0)), frac});
    if (f > 0) out.push_back({slot, stem_of(idx + 1), ease(std::min(1.0, f)), 0.0});
  }
  return out;
}

Plates::Plates(std::string dir) : dir_(std::move(dir)) {
  for (const std::string& stem : PLATE_STEMS())
    if (QFileInfo::exists(plate_path(dir_, stem))) stems_.push_back(stem);
}

std::optional<QPixmap> Plates::plate(LayerCache& cache, const std::string& stem, double height, double dpr,
                                     const QColor& ink) {
  const LayerKey k{"plate", stem, static_cast<int>(height), 0};
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  auto m = masks_.find(stem);
  if (m == masks_.end()) {
    QImage image(plate_path(dir_, stem));
    ++loads;
    if (image.isNull()) return std::nullopt;
    m = masks_.emplace(stem, std::move(image)).first;
  }
  const int device_h = std::max(1, static_cast<int>(height * dpr));
  const QImage sc = m->second.scaledToHeight(device_h, Qt::SmoothTransformation);
  QImage tinted(sc.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  {
    QPainter p(&tinted);
    p.drawImage(0, 0, sc);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), ink);
  }
  ++tints;
  auto mask = std::make_shared<PlateMask>();
  mask->alpha = tinted.convertToFormat(QImage::Format_Alpha8);
  mask->inked.resize(static_cast<size_t>(mask->alpha.height()));
  for (int y = 0; y < mask->alpha.height(); ++y) {
    const uchar* row = mask->alpha.constScanLine(y);
    int first = 0, last = mask->alpha.width() - 1;
    while (first <= last && row[first] == 0) ++first;
    while (last >= first && row[last] == 0) --last;
    mask->inked[static_cast<size_t>(y)] = {first, last};
  }
  scaled_[stem] = std::move(mask);
  QPixmap pm = QPixmap::fromImage(tinted);
  pm.setDevicePixelRatio(dpr);
  return cache.emplace(k, std::move(pm)).first->second;
}

std::shared_ptr<const PlateMask> Plates::mask(const std::string& stem, const QPixmap& tinted) const {
  auto it = scaled_.find(stem);
  if (it == scaled_.end() || it->second->alpha.size() != tinted.size()) return nullptr;
  return it->second;
}

namespace {

// The device pixels from `from` to `to` (exclusive) along one axis of a target running from lo to
// hi over `size` mask pixels: for each, the two mask taps of its centre's bilinear sample (clamped
// to the mask, as the engine clamps them), the second tap's weight out of 256 and how much of the
// pixel the target covers, out of 256 (without antialiasing: all where the centre is inside, the
// engine's rounding of the edges, or nothing).
struct Tap {
  int i0, i1;
  uint32_t w, cover;
};
std::vector<Tap> taps(int from, int to, double lo, double hi, int size, bool antialiased) {
  std::vector<Tap> out;
  out.reserve(static_cast<size_t>(std::max(0, to - from)));
  const double k = size / (hi - lo);
  for (int d = from; d < to; ++d) {
    const double cover = antialiased ? std::clamp(std::min(d + 1.0, hi) - std::max(double(d), lo), 0.0, 1.0)
                                     : (d + 0.5 > lo && d + 0.5 <= hi ? 1.0 : 0.0);
    const double s = (d + 0.5 - lo) * k - 0.5;
    const int i = static_cast<int>(std::floor(s));
    Tap t{i, i + 1, static_cast<uint32_t>(std::clamp(static_cast<int>((s - i) * 256), 0, 255)),
          static_cast<uint32_t>(std::lround(cover * 256))};
    if (i < 0) t.i0 = t.i1 = 0;
    if (i >= size - 1) t.i0 = t.i1 = size - 1;
    out.push_back(t);
  }
  return out;
}

// The same for a picture copied pixel for pixel with its first pixel at `at`.
std::vector<Tap> copied(int from, int to, int at, int size) {
  std::vector<Tap> out;
  out.reserve(static_cast<size_t>(std::max(0, to - from)));
  for (int d = from; d < to; ++d) {
    const int i = std::clamp(d - at, 0, size - 1);
    out.push_back({i, i, 0, 256});
  }
  return out;
}

// A column of the target: its taps and their weights, scaled by its coverage.
struct Column {
  int i0, i1;
  uint32_t w0, w1;
};

// One plate's ink blended through its bilinearly sampled mask into rows of device pixels, set up
// once per draw for a target in device pixels on a width × height image.
class PlateRows {
 public:
  PlateRows(const PlateMask& mask, const QRectF& t, const QColor& ink, double opacity, bool antialiased,
            int width, int height)
      : mask_(mask), sw_(mask.alpha.width()) {
    const int sh = mask.alpha.height();
    // The engine keeps the opacity in 256ths and scales each span's coverage (255 inside) by it.
    faded_ = (255U * static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256))) >> 8;
    if (sw_ <= 0 || sh <= 0 || static_cast<int>(mask.inked.size()) != sh || t.isEmpty() || faded_ == 0)
      return;
    // At its own size the engine does not sample: it copies the picture onto the pixels of the
    // target rounded to whole pixels, without antialiasing.
    const bool unscaled = t.width() == sw_ && t.height() == sh;
    const QRect whole = t.toRect();
    x0_ = std::max(0, unscaled ? whole.left() : static_cast<int>(std::floor(t.left())));
    x1_ = std::min(width, unscaled ? whole.right() + 1 : static_cast<int>(std::ceil(t.right())));
    y0_ = std::max(0, unscaled ? whole.top() : static_cast<int>(std::floor(t.top())));
    y1_ = std::min(height, unscaled ? whole.bottom() + 1 : static_cast<int>(std::ceil(t.bottom())));
    if (x0_ >= x1_ || y0_ >= y1_) return;
    const std::vector<Tap> cols = unscaled ? copied(x0_, x1_, whole.left(), sw_)
                                           : taps(x0_, x1_, t.left(), t.right(), sw_, antialiased);
    cols_.reserve(cols.size());
    for (const Tap& c : cols)
      cols_.push_back({c.i0, c.i1, ((256 - c.w) * c.cover + 128) >> 8, (c.w * c.cover + 128) >> 8});
    rows_ =
        unscaled ? copied(y0_, y1_, whole.top(), sh) : taps(y0_, y1_, t.top(), t.bottom(), sh, antialiased);
    const uint32_t opaque = ink.rgb() | 0xff000000U;
    for (uint32_t a = 0; a < 256; ++a) inks_[a] = raster::byte_mul(opaque, a);
    between_.resize(static_cast<size_t>(sw_));
  }
  // The device pixels the target touches; empty when it lays nothing.
  QRect bounds() const { return cols_.empty() ? QRect() : QRect(x0_, y0_, x1_ - x0_, y1_ - y0_); }

  // Blends device row y from column `from` to `to` (exclusive); `row` is the image's row y.
  void blend(int y, int from, int to, uint32_t* row) {
    from = std::max(from, x0_);
    to = std::min(to, x1_);
    if (y < y0_ || y >= y1_ || from >= to) return;
    const Tap& ty = rows_[static_cast<size_t>(y - y0_)];
    // The row's coverage times the opacity, 0 to 255.
    const uint32_t row_alpha = (faded_ * ty.cover + 128) >> 8;
    if (row_alpha == 0) return;
    const auto [f0, l0] = mask_.inked[static_cast<size_t>(ty.i0)];
    const auto [f1, l1] = mask_.inked[static_cast<size_t>(ty.i1)];
    const int first = std::min(f0 <= l0 ? f0 : sw_, f1 <= l1 ? f1 : sw_);
    const int last = std::max(f0 <= l0 ? l0 : -1, f1 <= l1 ? l1 : -1);
    if (first > last) return;
    // Only the columns whose taps reach an inked column: the taps grow from left to right.
    const auto cols_end = cols_.begin() + (to - x0_);
    const auto begin = std::partition_point(cols_.begin() + (from - x0_), cols_end,
                                            [&](const Column& c) { return c.i1 < first; });
    const auto end = std::partition_point(begin, cols_end, [&](const Column& c) { return c.i0 <= last; });
    if (begin == end) return;
    const int c0 = begin->i0, c1 = (end - 1)->i1;
    const uchar* a0 = mask_.alpha.constScanLine(ty.i0);
    const uchar* a1 = mask_.alpha.constScanLine(ty.i1);
    const uint32_t wy1 = ty.w, wy0 = 256 - ty.w;
    uint32_t* between = between_.data();
    for (int c = c0; c <= c1; ++c) between[c] = a0[c] * wy0 + a1[c] * wy1;  // 0 to 255 × 256
    uint32_t* out = row + x0_;
    for (auto it = begin; it != end; ++it) {
      const uint32_t v = between[it->i0] * it->w0 + between[it->i1] * it->w1;
      if (v == 0) continue;  // all four taps clear: most of a plate
      // The sample, 0 to 255 × 256, then scaled by the row's alpha to 0 to 255.
      const uint32_t sample = v >> 8;
      const uint32_t a = ((sample + (sample >> 8)) * row_alpha + 0x8000) >> 16;
      if (a == 0) continue;
      uint32_t& d = out[it - cols_.begin()];
      d = inks_[a] + raster::byte_mul(d, 255 - a);
    }
  }

 private:
  const PlateMask& mask_;
  int sw_;
  uint32_t faded_ = 0;
  int x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
  std::vector<Column> cols_;
  std::vector<Tap> rows_;
  uint32_t inks_[256] = {};
  std::vector<uint32_t> between_;
};

// The ink blended through the mask straight into the painter's image; false when the painter's
// device or state asks for the engine.
bool blend_plate(QPainter& p, const PlateMask& mask, const QRectF& target, const QColor& ink,
                 double opacity) {
  if (p.opacity() != 1.0) return false;
  std::optional<Pixels> px = Pixels::of(p);
  if (!px) return false;
  PlateRows rows(mask, target.translated(px->origin()), ink, opacity,
                 p.testRenderHint(QPainter::Antialiasing), px->width(), px->height());
  for (const QRect& r : px->clip(p) & rows.bounds())
    for (int y = r.top(); y <= r.bottom(); ++y) rows.blend(y, r.left(), r.right() + 1, px->row(y));
  return true;
}

}  // namespace

QColor plate_ink(const Look& look) {
  return look.night() ? QColor("#E9D5AE") : QColor("#4E3519");
}

const QPixmap& paper(LayerCache& cache, int w, int h, const Look& look) {
  const LayerKey k{"paper", {}, w, h};
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  QPixmap pm = look.night() ? base(cache, w, h, QColor("#1C1812"), QColor("#110E0A"), "paperbase")
                            : base(cache, w, h, QColor("#F8F3E9"), QColor("#EEE4D0"), "paperbase");
  pm.detach();
  {
    QPainter p(&pm);
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), 0.75 * std::max(w, h));
    g.setColorAt(0.5, QColor(0, 0, 0, 0));
    g.setColorAt(1, look.dark ? QColor(0, 0, 0, 90) : QColor(110, 80, 40, 40));
    p.fillRect(pm.rect(), g);
  }
  return cache.emplace(k, std::move(pm)).first->second;
}

namespace {

// The band's gradient starting at `from` on a w × h page: clear, then warm at its middle, then
// clear again, reaching 0.4 w to the right over the page's height.
QLinearGradient band_gradient(QPointF from, int w, int h, const Look& look) {
  QLinearGradient band(from, from + QPointF(0.4 * w, h));
  const int peak = look.dark ? 26 : 40;
  band.setColorAt(0, QColor(255, 240, 210, 0));
  band.setColorAt(0.5, QColor(255, 240, 210, peak));
  band.setColorAt(1, QColor(255, 240, 210, 0));
  return band;
}

}  // namespace

int band_shift(int y, int w, int h) {
  // The gradient runs 0.4 w to the right over the page's height: down one row is h / 0.4 w pixels
  // further along it.
  return static_cast<int>(std::lround(y * std::max(1, h) / (0.4 * std::max(1, w))));
}

BandLight band_light(LayerCache& cache, int w, int h, const Look& look) {
  // The gradient's start runs from -0.5 w to 1.1 w as the band sweeps: the picture holds every
  // pixel of the page it can light, and no more of the band's own lit width.
  const double W = std::max(1, w), H = std::max(1, h), run = 0.4 * W;
  const int left = static_cast<int>(std::ceil(std::min(H * H / run + 1, 1.1 * W)));
  const int right = static_cast<int>(std::ceil(std::min(run + H * H / run + 1, 1.5 * W))) + 1;
  auto make = [&](const char* key, int width, int height) -> const QPixmap& {
    const LayerKey k{key, {}, w, h};
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      p.fillRect(img.rect(), band_gradient(QPointF(left, 0), w, h, look));
    }
    return cache.emplace(k, QPixmap::fromImage(img)).first->second;
  };
  const int rows = std::max(1, h);
  return {make("band", left + right, rows), left,
          make("bandrow", left + right + band_shift(rows - 1, w, h), 1)};
}

AnatomieLayers anatomie_layers(int w, int h, double t, Plates& plates, const Look& look, LayerCache& cache,
                               double dpr) {
  AnatomieLayers layers{paper(cache, w, h, look), {}};
  const auto& stems = plates.stems();
  if (stems.empty()) return layers;
  layers.band = true;
  layers.light = band_light(cache, w, h, look);
  const QColor ink = plate_ink(look);
  for (const PlateDraw& d : plate_schedule(t, static_cast<int>(stems.size())))
    if (auto pm = plates.plate(cache, stems[static_cast<size_t>(d.plate)], h * 1.05, dpr, ink)) {
      const std::string& stem = stems[static_cast<size_t>(d.plate)];
      layers.plates.push_back({d, *pm, plates.mask(stem, *pm)});
    }
  return layers;
}

void lay_plate(QPainter& p, const PlateLayer& plate, const QRectF& target, const QColor& ink,
               double opacity) {
  if (plate.mask && blend_plate(p, *plate.mask, target, ink, opacity)) return;
  const QPixmap& pm = plate.tinted;
  const double before = p.opacity();
  const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(before * opacity);
  p.drawPixmap(target, pm, QRectF(0, 0, pm.width(), pm.height()));
  p.setOpacity(before);
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

namespace {

// Where and how strongly each plate of a frame is laid, in the painter's coordinates.
struct PlacedPlate {
  const PlateLayer* plate;
  QRectF target;
  double opacity;
};
std::vector<PlacedPlate> place_plates(int w, int h, const AnatomieLayers& layers, const Look& look) {
  std::vector<PlacedPlate> out;
  const double base_op = look.dark ? 0.5 : 0.58;
  for (const PlateLayer& plate : layers.plates) {
    const PlateDraw& d = plate.draw;
    const double zoom = 1 + 0.1 * d.u;
    const QPixmap& pm = plate.tinted;
    const double pw = pm.width() / pm.devicePixelRatio(), ph = pm.height() / pm.devicePixelRatio();
    const double cx = d.slot == 0 ? 0.2 : 0.8;
    const double drift = (d.slot == 0 ? 1 : -1) * 40 * d.u;
    const double x = cx * w - pw * zoom / 2 + drift;
    const double y = (h - ph * zoom) / 2 - 18 * d.u;
    out.push_back({&plate, QRectF(x, y, pw * zoom, ph * zoom), base_op * d.opacity});
  }
  return out;
}

// The whole page laid row by row straight into the painter's image: each row of the clip gets the
// paper, the plates and the band while it is in the processor's cache, where the engine would walk
// the whole region three times. The engine's paper, lay_plate's plates and the band's picture to
// within a level; false when the painter or the pictures ask for the engine.
bool compose_by_hand(QPainter& p, int w, int h, const std::vector<PlacedPlate>& placed,
                     const AnatomieLayers& layers, const Look& look, QPoint band_at) {
  if (p.opacity() != 1.0) return false;
  std::optional<Pixels> px = Pixels::of(p);
  if (!px) return false;
  const std::optional<QImage> paper = plain_pixels(layers.paper);
  if (!paper) return false;
  std::optional<QImage> band;
  if (layers.band) {
    band = plain_pixels(layers.light.row);
    if (!band || band->format() != QImage::Format_ARGB32_Premultiplied || layers.light.picture.isNull())
      return false;
  }
  const QRect image(0, 0, px->width(), px->height());
  const QRect paper_at = QRect(QPoint(), paper->size()).translated(px->origin()) & image;
  const QRegion clip = px->clip(p);
  // Beyond the paper the engine would lay plates and band on what was there: left to it.
  if (!(clip - paper_at).isEmpty()) return false;
  const bool aa = p.testRenderHint(QPainter::Antialiasing);
  std::vector<PlateRows> rows;
  rows.reserve(placed.size());
  const QColor ink = plate_ink(look);
  for (const PlacedPlate& pl : placed) {
    if (!pl.plate->mask) return false;
    rows.emplace_back(*pl.plate->mask, pl.target.translated(px->origin()), ink, pl.opacity, aa, px->width(),
                      px->height());
  }
  // Where the band's picture would lie, read from its first row.
  const QPoint band_origin = band_at + px->origin();
  const QRect band_rect = band ? QRect(band_origin, layers.light.picture.size()) : QRect();
  const auto* light = band ? reinterpret_cast<const uint32_t*>(band->constScanLine(0)) : nullptr;
  // Only the band's lit pixels change a row: most of its picture is clear, and a clear pixel laid
  // over leaves the row as it was.
  int lit_from = 0, lit_to = 0;
  if (band) {
    const int n = band->width();
    while (lit_from < n && light[lit_from] == 0) ++lit_from;
    lit_to = n;
    while (lit_to > lit_from && light[lit_to - 1] == 0) --lit_to;
  }
  for (const QRect& r : clip) {
    const int from = r.left(), to = r.right() + 1;
    const int band_from = std::max(from, band_rect.left()), band_to = std::min(to, band_rect.right() + 1);
    for (int y = r.top(); y <= r.bottom(); ++y) {
      uint32_t* row = px->row(y);
      const auto* ground = reinterpret_cast<const uint32_t*>(paper->constScanLine(y - px->origin().y()));
      std::copy(ground + (from - px->origin().x()), ground + (to - px->origin().x()), row + from);
      for (PlateRows& plate : rows) plate.blend(y, from, to, row);
      if (y < band_rect.top() || y > band_rect.bottom()) continue;
      const int along = band_shift(y - band_origin.y(), w, h) - band_origin.x();
      const int lit0 = std::max(band_from, lit_from - along), lit1 = std::min(band_to, lit_to - along);
      if (lit0 < lit1) over_row(row + lit0, light + (lit0 + along), lit1 - lit0);
    }
  }
  return true;
}

}  // namespace

void draw_anatomie(QPainter& p, int w, int h, double t, const AnatomieLayers& layers, const Look& look) {
  const std::vector<PlacedPlate> placed = place_plates(w, h, layers, look);
  const double sweep = std::fmod(t * ANAT_SPEED * 0.05, 1.6) - 0.3;
  // To the nearest pixel: the band's light changes by far less than a level over a pixel.
  const int start = static_cast<int>(std::lround((sweep - 0.2) * w));
  const QPoint band_at(start - layers.light.left, 0);
  if (compose_by_hand(p, w, h, placed, layers, look, band_at)) {
    if (layers.band) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return;
  }
  lay_ground(p, layers.paper);
  if (!layers.band) return;
  const QColor ink = plate_ink(look);
  for (const PlacedPlate& pl : placed) lay_plate(p, *pl.plate, pl.target, ink, pl.opacity);
  if (!layers.light.picture.isNull()) {
    // Pixel for pixel: without the smoothing hint the engine copies rows instead of sampling.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    lay_ground(p, layers.light.picture, band_at);
    return;
  }
  p.fillRect(QRectF(0, 0, w, h), band_gradient(QPointF(start, 0), w, h, look));
}

void paint_anatomie(QPainter& p, int w, int h, double t, Plates& plates, const Look& look, LayerCache& cache,
                    double dpr) {
  draw_anatomie(p, w, h, t, anatomie_layers(w, h, t, plates, look, cache, dpr), look);
}

}  // namespace korvane::backdrop

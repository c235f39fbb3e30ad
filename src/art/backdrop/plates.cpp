#include "art/backdrop/plates.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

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
  QPixmap pm = QPixmap::fromImage(tinted);
  pm.setDevicePixelRatio(dpr);
  return cache.emplace(k, std::move(pm)).first->second;
}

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

BandLight band_light(LayerCache& cache, int w, int h, const Look& look) {
  // The gradient's start runs from -0.5 w to 1.1 w as the band sweeps: the picture holds every
  // pixel of the page it can light, and no more of the band's own lit width.
  const double W = std::max(1, w), H = std::max(1, h), run = 0.4 * W;
  const int left = static_cast<int>(std::ceil(std::min(H * H / run + 1, 1.1 * W)));
  const LayerKey k{"band", {}, w, h};
  if (auto it = cache.find(k); it != cache.end()) return {it->second, left};
  const int right = static_cast<int>(std::ceil(std::min(run + H * H / run + 1, 1.5 * W))) + 1;
  QImage img(left + right, std::max(1, h), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.fillRect(img.rect(), band_gradient(QPointF(left, 0), w, h, look));
  }
  return {cache.emplace(k, QPixmap::fromImage(img)).first->second, left};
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
    if (auto pm = plates.plate(cache, stems[static_cast<size_t>(d.plate)], h * 1.05, dpr, ink))
      layers.plates.emplace_back(d, std::move(*pm));
  return layers;
}

void draw_anatomie(QPainter& p, int w, int h, double t, const AnatomieLayers& layers, const Look& look) {
  lay_ground(p, layers.paper);
  if (!layers.band) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double base_op = look.dark ? 0.5 : 0.58;
  for (const auto& [d, pm] : layers.plates) {
    const double zoom = 1 + 0.1 * d.u;
    const double pw = pm.width() / pm.devicePixelRatio(), ph = pm.height() / pm.devicePixelRatio();
    const double cx = d.slot == 0 ? 0.2 : 0.8;
    const double drift = (d.slot == 0 ? 1 : -1) * 40 * d.u;
    const double x = cx * w - pw * zoom / 2 + drift;
    const double y = (h - ph * zoom) / 2 - 18 * d.u;
    p.setOpacity(base_op * d.opacity);
    p.drawPixmap(QRectF(x, y, pw * zoom, ph * zoom), pm, QRectF(0, 0, pm.width(), pm.height()));
  }
  p.setOpacity(1.0);
  const double sweep = std::fmod(t * ANAT_SPEED * 0.05, 1.6) - 0.3;
  // To the nearest pixel: the band's light changes by far less than a level over a pixel.
  const int start = static_cast<int>(std::lround((sweep - 0.2) * w));
  if (!layers.light.picture.isNull()) {
    // Pixel for pixel: without the smoothing hint the engine copies rows instead of sampling.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    lay_ground(p, layers.light.picture, QPoint(start - layers.light.left, 0));
    return;
  }
  p.fillRect(QRectF(0, 0, w, h), band_gradient(QPointF(start, 0), w, h, look));
}

void paint_anatomie(QPainter& p, int w, int h, double t, Plates& plates, const Look& look, LayerCache& cache,
                    double dpr) {
  draw_anatomie(p, w, h, t, anatomie_layers(w, h, t, plates, look, cache, dpr), look);
}

}  // namespace korvane::backdrop

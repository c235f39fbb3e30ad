#pragma once

// Anatomy plates on old paper: the program's own plate images (the drawing in their alpha
// channel) tinted to the theme, two slots zooming, drifting and cross-fading, and a warm band of
// light sweeping across the page.

#include <QImage>
#include <QPixmap>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art/backdrop/layers.h"

class QPainter;

namespace korvane::backdrop {

// The 13 plate stems, in their fixed order; each plate is the file stem + ".png".
const std::vector<std::string>& PLATE_STEMS();

inline constexpr double PERIOD = 26.0;     // plate clock seconds per turn
inline constexpr double FADE = 4.0;        // plate clock seconds of cross-fade, ending a turn
inline constexpr double ANAT_SPEED = 0.8;  // plate clock against the background's clock

// One plate drawn in one slot at one moment.
struct PlateDraw {
  int slot = 0;
  int plate = 0;       // index into the present plates
  double opacity = 0;  // before the theme's base opacity
  double u = 0;        // progress through the plate's turn, 0 to 1
};
// What the two slots show at time t (seconds) with n plates present (none when n is 0), in
// painting order: slot 0, then slot 1, each its current plate and then the incoming one.
std::vector<PlateDraw> plate_schedule(double t, int n);

class Plates {
 public:
  // The stems whose file exists in dir at construction, in the fixed order.
  explicit Plates(std::string dir);
  const std::vector<std::string>& stems() const { return stems_; }

  // The plate tinted with ink, `height` logical pixels tall at device ratio dpr, cached under its
  // stem and whole height; none while the image cannot be read (tried again on the next call).
  std::optional<QPixmap> plate(LayerCache& cache, const std::string& stem, double height, double dpr,
                               const QColor& ink);

  int loads = 0;  // image files read
  int tints = 0;  // tinted pictures made

 private:
  std::string dir_;
  std::vector<std::string> stems_;
  std::map<std::string, QImage> masks_;
};

// The paper with its vignette, cached under ("paper", w, h) over its base ("paperbase", w, h).
const QPixmap& paper(LayerCache& cache, int w, int h, const Look& look);
QColor plate_ink(const Look& look);

// The band of light at every sweep, drawn once per page size: the band's gradient starts `left`
// pixels from the picture's left edge. Moving the band is moving this picture, which the raster
// engine blends at a fraction of the cost of filling the gradient afresh.
struct BandLight {
  QPixmap picture;
  int left = 0;
};
BandLight band_light(LayerCache& cache, int w, int h, const Look& look);

// The pictures one frame draws: the paper and each plate of the schedule that could be had.
struct AnatomieLayers {
  QPixmap paper;
  std::vector<std::pair<PlateDraw, QPixmap>> plates;
  bool band = false;  // the sweeping light, over any plate stem present
  BandLight light;    // its picture, when band
};
// Made on the GUI thread: reads the plate files and makes the cached pixmaps it lacks.
AnatomieLayers anatomie_layers(int w, int h, double t, Plates& plates, const Look& look, LayerCache& cache,
                               double dpr);
// The page from those pictures; makes no pixmap, so it may run away from the GUI thread.
void draw_anatomie(QPainter& p, int w, int h, double t, const AnatomieLayers& layers, const Look& look);
void paint_anatomie(QPainter& p, int w, int h, double t, Plates& plates, const Look& look, LayerCache& cache,
                    double dpr);

}  // namespace korvane::backdrop

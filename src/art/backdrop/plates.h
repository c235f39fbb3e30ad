#pragma once

// Anatomy plates on old paper: the program's own plate images (the drawing in their alpha
// channel) tinted to the theme, two slots zooming, drifting and cross-fading, and a warm band of
// light sweeping across the page.

#include <QImage>
#include <QPixmap>
#include <map>
#include <memory>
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

// A plate's drawing as 8-bit coverage, the twin of its tinted picture: every pixel of the tinted
// plate is the ink times this alpha. Each row keeps its first and last inked column (first > last
// when the row is clear), so that the clear parts of a mostly clear plate cost nothing.
struct PlateMask {
  QImage alpha;  // Format_Alpha8
  std::vector<std::pair<int, int>> inked;
};

class Plates {
 public:
  // The stems whose file exists in dir at construction, in the fixed order.
  explicit Plates(std::string dir);
  const std::vector<std::string>& stems() const { return stems_; }

  // The plate tinted with ink, `height` logical pixels tall at device ratio dpr, cached under its
  // stem and whole height; none while the image cannot be read (tried again on the next call).
  std::optional<QPixmap> plate(LayerCache& cache, const std::string& stem, double height, double dpr,
                               const QColor& ink);

  // The mask the tinted picture of stem was made from, while it is the one kept for that stem (the
  // latest height made); none otherwise.
  std::shared_ptr<const PlateMask> mask(const std::string& stem, const QPixmap& tinted) const;

  int loads = 0;  // image files read
  int tints = 0;  // tinted pictures made

 private:
  std::string dir_;
  std::vector<std::string> stems_;
  std::map<std::string, QImage> masks_;
  // Per stem, the mask of the latest tinted height.
  std::map<std::string, std::shared_ptr<const PlateMask>> scaled_;
};

// One plate of a frame: where it is in the schedule, its tinted picture and, when it could be had,
// its mask.
struct PlateLayer {
  PlateDraw draw;
  QPixmap tinted;
  std::shared_ptr<const PlateMask> mask;
};

// Lays a plate's picture smoothly scaled onto `target` (the painter's coordinates) at `opacity`,
// as QPainter::drawPixmap does with SmoothPixmapTransform, under the painter's clip. On a plain
// 32-bit image under a whole-pixel translation, with the plate's mask, it blends the ink through
// the bilinearly sampled mask by hand: the engine's generic fetch of four channels and its
// opacity blend cost several times one coverage sample and one source-over of a solid colour.
void lay_plate(QPainter& p, const PlateLayer& plate, const QRectF& target, const QColor& ink, double opacity);

// The paper with its vignette, cached under ("paper", w, h) over its base ("paperbase", w, h).
const QPixmap& paper(LayerCache& cache, int w, int h, const Look& look);
QColor plate_ink(const Look& look);

// The band of light at every sweep, drawn once per page size: the band's gradient starts `left`
// pixels from the picture's left edge. Moving the band is moving this picture, which the raster
// engine blends at a fraction of the cost of filling the gradient afresh.
// Each of its rows is its first row moved left by band_shift of the row's index, to within half a
// pixel (far under a level of light): `row` is that first row, long enough for the last, from
// which the band is laid by hand out of the processor's cache instead of from a picture of many
// megabytes.
struct BandLight {
  QPixmap picture;
  int left = 0;
  QPixmap row;  // one pixel tall
};
int band_shift(int y, int w, int h);
BandLight band_light(LayerCache& cache, int w, int h, const Look& look);

// The pictures one frame draws: the paper and each plate of the schedule that could be had.
struct AnatomieLayers {
  QPixmap paper;
  std::vector<PlateLayer> plates;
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

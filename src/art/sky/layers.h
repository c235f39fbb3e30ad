#pragma once

// The two scenery layers of the sky, painted once per (width, height, device pixel ratio) and kept:
// the background (gradient, stars of the night Medina theme, sun or moon, mountains) covers the
// whole sky; the foreground (hills, the Medina town, the framed sky's caption pill) covers only the
// band from fg_top down and is transparent where nothing is painted.

#include <QPixmap>
#include <QPointF>
#include <optional>
#include <tuple>
#include <vector>

#include "art/sky/colours.h"
#include "art/sky/paint_hills.h"

namespace korvane::sky {

inline constexpr const char* CAPTION =
    "\u2601  Une fiche apr\u00E8s l'autre\u00a0: bonne r\u00E9vision, Docteur.";

// The top of the foreground layer: just above the highest hill crest and, in the Medina themes,
// above the tip of the minarets' finials.
int fg_top(int h, bool medina);

QPointF sun_point(double w, double h, bool framed);

struct Star {
  QPointF centre;
  int alpha;
  double radius;
};
// The stars of the night Medina theme: always the same 46 for one size, in the upper half.
std::vector<Star> night_stars(double w, double h);

class SkyLayers {
 public:
  SkyLayers(const SkyColours& colours, bool framed) : c_(colours), framed_(framed) {}

  struct Pair {
    QPixmap bg;
    QPixmap fg;
  };
  // The layers for this size and ratio: the kept pair itself when the key matches, else a new
  // pair, kept only once both layers are complete.
  const Pair& layers(int w, int h, double dpr);
  int fg_top(int h) const { return sky::fg_top(h, !c_.medina.empty()); }

  int builds() const { return builds_; }
  const HillOutlines& hills() const { return hills_; }

 private:
  QPixmap background(int w, int h, double dpr) const;
  QPixmap foreground(int w, int h, double dpr);
  void round_corners(QPixmap& pixmap, int w, int h, double dy) const;

  const SkyColours& c_;
  bool framed_;
  HillOutlines hills_;
  std::optional<std::tuple<int, int, double>> key_;
  Pair layers_;
  int builds_ = 0;
};

}  // namespace korvane::sky

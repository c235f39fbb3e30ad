#pragma once

// The living neuron network: 72 neurons drifting in normalised page units, lines between close
// neighbours in four alpha levels, lines to the cursor, and one impulse at a time running from
// neuron to neuron. Stepped by the background's timer, painted from its state only.

#include <QLineF>
#include <QPointF>
#include <QRegion>
#include <array>
#include <optional>
#include <vector>

#include "art/backdrop/layers.h"
#include "core/random/mt19937.h"

class QPainter;

namespace korvane::backdrop {

inline constexpr double PULSE_SPEED = 2.0;
inline constexpr double PULSE_RATE = 1.0;
inline constexpr int PULSE_MAX = 1;
inline constexpr int NEURON_COUNT = 72;

struct NeuronNode {
  double x = 0, y = 0;    // fractions of the width and the height
  double vx = 0, vy = 0;  // per second
  double glow = 0;        // 0 to 1
  double r = 0;           // dot radius, pixels
};

struct NeuronPulse {
  int a = 0, b = 0;
  double t = 0;  // 0 at a, 1 at b
  int hops = 0;  // further hops after reaching b
  double speed = 0;
  bool operator==(const NeuronPulse&) const = default;
};

class NeuronNet {
 public:
  // The 72 neurons, five draws each from rnd in the order x, y, vx, vy, r.
  explicit NeuronNet(Mt19937& rnd);

  // One frame of dt seconds on a w × h page (each at least 1), the cursor in page pixels.
  void step(double dt, int w, int h, std::optional<QPointF> mouse);
  // A neuron strictly closer than reach pixels to neuron i, other than i and avoid, chosen
  // uniformly (one draw); none without candidates (no draw).
  std::optional<int> neighbour(int i, int w, int h, std::optional<int> avoid = {}, double reach = 170.0);

  std::vector<NeuronNode> nodes;
  std::vector<NeuronPulse> pulses;
  double spawn_wait = 0.0;

 private:
  Mt19937& rnd_;
};

// The neurons' pixel points on a w × h page.
std::vector<QPointF> neuron_points(const NeuronNet& net, int w, int h);
// The lines shorter than 175 px, bucketed by their squared length into four alpha levels.
std::array<std::vector<QLineF>, 4> link_levels(const std::vector<QPointF>& points);
// Alpha (0 to 1) of a level's lines, and of a cursor line dd pixels long (below 190).
double link_alpha(int level, bool dark);
double cursor_alpha(double dd, bool dark);

// Every pixel that draw_links or draw_sparks may change beyond the ground, with the neurons at
// `pts` on a w × h page, in cells of a few pixels: what a frame must repaint when that layer
// moves from one state to another.
QRegion link_footprint(const std::vector<QPointF>& pts, const NeuronNet& net, int w, int h,
                       std::optional<QPointF> mouse);
QRegion spark_footprint(const std::vector<QPointF>& pts, const NeuronNet& net, int w, int h);

// The network's colour: gold under a prestige look, else the accent.
QColor net_colour(const Look& look);
// The cached gradient the network lies on.
const QPixmap& neuron_ground(LayerCache& cache, int w, int h, const Look& look);
// The network's slow layer with the neurons at `pts`: lines, cursor lines and dots.
void draw_links(QPainter& p, const std::vector<QPointF>& pts, const NeuronNet& net, const Look& look,
                std::optional<QPointF> mouse);
// Its quick layer: the halos of the neurons an impulse lit, and the impulse.
void draw_sparks(QPainter& p, const std::vector<QPointF>& pts, const NeuronNet& net);
// The network alone: lines, cursor lines, dots, then halos and the impulse. Makes no pixmap, so it
// may run away from the GUI thread.
void draw_network(QPainter& p, int w, int h, const NeuronNet& net, const Look& look,
                  std::optional<QPointF> mouse);
// The whole page: cached gradient, then draw_network.
void paint_neurones(QPainter& p, int w, int h, const NeuronNet& net, const Look& look, LayerCache& cache,
                    std::optional<QPointF> mouse);

}  // namespace korvane::backdrop

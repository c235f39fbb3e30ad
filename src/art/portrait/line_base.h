#pragma once

// The fine-line style's shared ground: thin pencil lines drawn in two slightly offset passes with
// small overshoots at their ends, light grey washes for colours and a very light dot screen for
// matte and dark skin. Every line goes through `sk`, whose offsets come from a generator made in
// the call from its seed and its point count: the same stroke every time.

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <array>
#include <span>
#include <vector>

#include "core/play/flat_look.h"

class QPainter;

namespace korvane::line {

using flat::AvatarLook;

inline const QColor LINE{0x1A, 0x1A, 0x1A};
inline const QColor SOFT{0x5A, 0x5A, 0x5A};
inline const QColor PAPER{0xFF, 0xFF, 0xFF};

// The right jaw from the temple to the chin, and its mirror image about x = 80.
inline constexpr std::array<QPointF, 6> FACE_R{
    {{102.5, 58}, {103, 70}, {101, 82}, {95.5, 94}, {85, 105.5}, {80, 107.5}}};
inline constexpr std::array<QPointF, 6> FACE_L{
    {{57.5, 58}, {57, 70}, {59, 82}, {64.5, 94}, {75, 105.5}, {80, 107.5}}};

struct SketchPass {
  QPainterPath path;
  QPen pen;
};
// The passes `sk` draws, in order; none for fewer than two points.
std::vector<SketchPass> sketch(std::span<const QPointF> pts, double w = 1.0, int seed = 0,
                               const QColor& col = LINE, int passes = 2, double overshoot = 0.8);
// Draws the passes with no brush; leaves the last pass's pen and no brush.
void sk(QPainter& p, std::span<const QPointF> pts, double w = 1.0, int seed = 0, const QColor& col = LINE,
        int passes = 2, double overshoot = 0.8);

// sk through the two points a and b.
void sk_line(QPainter& p, QPointF a, QPointF b, double w, int seed, const QColor& col = LINE, int passes = 2,
             double overshoot = 0.8);

// At least nine points spread evenly along the path, its start and end included.
std::vector<QPointF> _path_pts(const QPainterPath& path, double step = 1.6);
// The grey wash for a hair or fabric colour: darker colours give greyer washes.
QColor _wash(const QColor& col);
void _fill(QPainter& p, const QPainterPath& path, const QColor& col);
// White, with a light dot screen for skins of luminance under 205 (denser under 150).
void _skin(QPainter& p, const AvatarLook& lk, const QPainterPath& path);
QPainterPath _face_path();
void _neck(QPainter& p, const AvatarLook& lk);

}  // namespace korvane::line

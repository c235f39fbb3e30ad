#pragma once

// One frame of the cat game's play area: sky, clouds, hills, the falling objects, the student's
// cat, hearts and floating points, the "×2" badge, and between games the panel with its title,
// its text and the start button or the lock line. The scene is drawn in logical units, scaled
// uniformly and centred in the target; nothing is drawn in the strips beside it. Colours, fonts
// and shapes are made on the first frame and kept; a frame builds none of them.

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include "core/play/game.h"

class QPainter;

namespace korvane::game {

// The three shapes of the falling objects, around their own origin.
QPainterPath _star_path();
QPainterPath _drop_path();
QPainterPath _leaf_path();

// The line the cat stands on.
inline constexpr double CAT_Y = H - 26;

// Paints the whole frame for a target of that size; the painter is left as it was given.
void paint_play_area(QPainter& p, const Game& g, const QSizeF& size);
// One falling object, the painter already in logical units; its state is restored on return.
void _draw_obj(QPainter& p, const FallingObject& o);

// The title and the text of the panel between games.
QString panel_title(const Game& g);
QString panel_text(const Game& g);

}  // namespace korvane::game

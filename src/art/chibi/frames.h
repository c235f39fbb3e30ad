#pragma once

// The companion's three pictures, one per pose, compiled into the program (tools/gen_chibi_frames
// draws them), and the cache of their scaled pixmaps. GUI thread only.

#include <QPixmap>
#include <QString>
#include <array>

namespace korvane::chibi {

// "salut" the resting pose, "cligne" the same with the eyes closed, "coeur" holding up a heart.
inline constexpr std::array<const char*, 3> POSES{"salut", "cligne", "coeur"};

// The frame of a pose, `height` logical pixels high on a screen of ratio `dpr`, scaled once per
// (pose, height, ratio to two decimals) and handed out again after that; callers must not change
// it. A name outside the three gives "salut"; a picture that did not decode gives a null pixmap.
QPixmap frame(const QString& name, int height, double dpr);

// How many pictures were decoded since the program started.
int frame_decodes();

}  // namespace korvane::chibi

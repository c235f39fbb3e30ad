#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace korvane {

// The font of clock digits: "Bahnschrift" when installed, else "Segoe UI" (chosen once per run),
// Light unless another weight is asked, at the whole part of px but never below 8 pixels.
QFont clock_font(double px, std::optional<QFont::Weight> weight = std::nullopt);

// The largest pixel size from 8 to 600 at which `sample` in clock_font fits w × h: its advance
// within w and its inked height within h. 8 when nothing fits.
int fit_clock_px(const QString& sample, double w, double h);

}  // namespace korvane

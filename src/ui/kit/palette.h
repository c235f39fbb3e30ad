#pragma once

// The colour grid shared by the editor's colour buttons and the settings that take a colour: a
// menu of named swatches, a full colour picker and, when allowed, the default colour.

#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace korvane {

struct NamedColor {
  const char* name;
  const char* hex;
};
inline constexpr std::array<NamedColor, 12> PALETTE_COLORS = {{{"Rouge", "#EF4444"},
                                                               {"Orange", "#F97316"},
                                                               {"Ambre", "#F59E0B"},
                                                               {"Jaune", "#EAB308"},
                                                               {"Vert", "#10B981"},
                                                               {"Turquoise", "#14B8A6"},
                                                               {"Bleu", "#0EA5E9"},
                                                               {"Indigo", "#6366F1"},
                                                               {"Violet", "#8B5CF6"},
                                                               {"Rose", "#EC4899"},
                                                               {"Brun", "#92400E"},
                                                               {"Gris", "#64748B"}}};

// The colour chosen ("#RRGGBB"), or none for the default entry.
using ColorPick = std::function<void(const std::optional<QString>& color)>;

// A menu, child of `parent`, whose one entry is the colour grid: the named colours in rows of six,
// "🎨  Autre couleur…" and, when `allow_default`, "✖  Couleur par défaut". Any choice closes the
// menu, then calls on_pick. The menu is not shown.
QMenu* palette_menu(QWidget* parent, ColorPick on_pick, bool allow_default = true);

// A rounded swatch of the colour on a transparent square, or, with `bar`, a bold "A" over a bar.
QIcon swatch_icon(const QString& hexcol, int size = 16, bool bar = false);

}  // namespace korvane

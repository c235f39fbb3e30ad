#pragma once

// The window in which the student draws on one card picture: seven tools, seven colours, three
// sizes, undo, redo and erase-all, the drawing canvas, and saving as a new annotated picture.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

namespace korvane {

class Theme;

struct AnnotationApp {
  const Theme* theme = nullptr;
  QPointer<QWidget> window;
  QString images_dir;  // empty: the student's image folder
};

inline const std::array<std::pair<const char*, const char*>, 7> ANNOT_TOOLS = {{{"pen", "✏️  Stylo"},
                                                                                {"hl", "🖍️  Surligneur"},
                                                                                {"arrow", "➜  Flèche"},
                                                                                {"rect", "▭  Cadre"},
                                                                                {"ellipse", "◯  Cercle"},
                                                                                {"text", "🔤  Texte"},
                                                                                {"eraser", "🧽  Gomme"}}};
inline const std::array<std::pair<const char*, const char*>, 7> ANNOT_COLORS = {{{"#E11D48", "Rouge"},
                                                                                 {"#2563EB", "Bleu"},
                                                                                 {"#16A34A", "Vert"},
                                                                                 {"#111827", "Noir"},
                                                                                 {"#FACC15", "Jaune"},
                                                                                 {"#FFFFFF", "Blanc"},
                                                                                 {"#9333EA", "Violet"}}};
inline const std::array<std::pair<int, const char*>, 3> ANNOT_SIZES = {
    {{1, "Fin"}, {2, "Moyen"}, {3, "Épais"}}};

// The hint under the canvas for a tool.
QString annotation_hint(const QString& tool);

// Modal. The new annotated picture, the source itself when saved with no stroke, none when closed
// without saving or when the picture cannot be read.
std::optional<QString> annotate_dialog(const AnnotationApp& app, const QString& path,
                                       QWidget* parent = nullptr);

}  // namespace korvane

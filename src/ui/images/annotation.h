#pragma once

// The drawing over a card picture belongs to its own window, which the controller plugs in here.
// Both functions look the seam up at the moment of the call; until the drawing window exists the
// stand-in says so and nothing counts as annotated.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane {

struct AnnotationSeam {
  // The path of the annotated copy, `path` itself when the drawing was erased, none when closed.
  std::function<std::optional<QString>(const QString& path, QWidget* parent)> annotate_dialog;
  // Whether a drawing is kept beside the picture.
  std::function<bool(const QString& path)> is_annotated;
};

inline const QString ANNOTATION_LATER = QStringLiteral("Cette fenêtre arrive dans une prochaine version.");

// The seam (filled with the stand-in at first); assign its members to plug the real window in.
AnnotationSeam& annotation_seam();
// The stand-in: an information box with ANNOTATION_LATER, and false.
AnnotationSeam annotation_standin();

std::optional<QString> annotate_dialog(const QString& path, QWidget* parent = nullptr);
bool is_annotated(const QString& path);

}  // namespace korvane

/*
 * Keeps one shared set of annotation callbacks, filled with placeholders on first use, and
 * forwards each request to whichever callback is plugged in at that moment.
 */
#include "ui/images/annotation.h"

#include "ui/kit/widgets.h"

namespace korvane {

AnnotationSeam annotation_standin() {
  AnnotationSeam seam;
  seam.annotate_dialog = [](const QString&, QWidget* parent) -> std::optional<QString> {
    info(parent, QStringLiteral("Annoter"), ANNOTATION_LATER);
    return std::nullopt;
  };
  seam.is_annotated = [](const QString&) { return false; };
  return seam;
}

AnnotationSeam& annotation_seam() {
  static AnnotationSeam seam = annotation_standin();
  return seam;
}

std::optional<QString> annotate_dialog(const QString& path, QWidget* parent) {
  const auto& fn = annotation_seam().annotate_dialog;
  // An emptied member reads as a closed dialog instead of throwing std::bad_function_call.
  return fn ? fn(path, parent) : std::nullopt;
}

bool is_annotated(const QString& path) {
  const auto& fn = annotation_seam().is_annotated;
  return !path.isEmpty() && fn && fn(path);
}

}  // namespace korvane

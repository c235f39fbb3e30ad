#include "ui/controller/drawing_wiring.h"
#include "ui/controller/services.h"

#include "core/annotation/files.h"
#include "ui/controller/images_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/images/annotation.h"

namespace korvane {

namespace {
// Which controller the seam is plugged into, so that an older one ending leaves a newer alone.
KorvaneApp* plugged = nullptr;
}  // namespace

OcclusionApp occlusion_app(KorvaneApp& app) {
  OcclusionApp out;
  out.state = app.state.get();
  out.theme = app.theme.get();
  out.window = app.window.get();
  out.crop = [&app](const QString& src, QWidget* parent, const QString& title, bool allow_skip) {
    return crop_dialog(app, src, parent, title, allow_skip);
  };
  // Reads the services slot when a file is asked for, so a picker replaced later is still the one
  // used.
  out.open_file = [&app](QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) {
    return app.services.open_file_name(parent, caption, folder, filter);
  };
  return out;
}

AnnotationApp annotation_app(KorvaneApp& app) {
  AnnotationApp out;
  out.theme = app.theme.get();
  out.window = app.window.get();
  return out;
}

void plug_annotation(KorvaneApp& app) {
  plugged = &app;
  auto& seam = annotation_seam();
  seam.annotate_dialog = [&app](const QString& path, QWidget* parent) {
    return annotate_dialog(annotation_app(app), path, parent);
  };
  seam.is_annotated = [](const QString& path) { return annotation::is_annotated(path); };
}

void unplug_annotation(KorvaneApp& app) {
  if (plugged != &app) return;
  plugged = nullptr;
  annotation_seam() = annotation_standin();
}

void wire_drawing(ControllerServices& s) {
  s.edit_occlusion_flow = [](KorvaneApp& app, const FicheRef& fiche, const std::string& module,
                             QWidget* parent) {
    return edit_occlusion_flow(occlusion_app(app), fiche, module, parent);
  };
  s.create_occlusion_flow = [](KorvaneApp& app, const std::string& module, QWidget* parent) {
    return create_occlusion_flow(occlusion_app(app), module, parent);
  };
}

}  // namespace korvane

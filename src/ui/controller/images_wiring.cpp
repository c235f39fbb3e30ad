/*
 * Adapts the image windows and the module preview to the controller. Two small structures carry
 * the pointers and closures those windows need, and thin overloads taking the controller build one
 * and pass the call on.
 */
#include "ui/controller/images_wiring.h"
#include "ui/controller/services.h"

#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/images/image_manager.h"

namespace korvane {

ImagesApp images_app(KorvaneApp& app) {
  ImagesApp out;
  out.theme = app.theme.get();
  out.window = app.window.get();
  return out;
}

PreviewApp preview_app(KorvaneApp& app) {
  PreviewApp out;
  out.state = app.state.get();
  out.theme = app.theme.get();
  out.window = app.window.get();
  // Editing from the preview goes through the controller's own edit_fiche, whose result is handed
  // back. The closure holds the controller by reference and must not outlive it.
  out.edit_fiche = [&app](const FicheRef& fiche, QWidget* parent, const std::string& module) {
    return app.edit_fiche(fiche, parent, module);
  };
  out.refresh_current = [&app] { app.refresh_current(); };
  return out;
}

QStringList image_manager(KorvaneApp& app, const QString& title, const QStringList& paths, QWidget* parent) {
  // The ImagesApp argument selects the image unit's overload; passing the controller here would
  // make the function call itself.
  return image_manager(images_app(app), title, paths, parent);
}

std::optional<QString> crop_dialog(KorvaneApp& app, const QString& src_path, QWidget* parent,
                                   const QString& title, bool allow_skip) {
  return crop_dialog(images_app(app), src_path, parent, title, allow_skip);
}

void open_module_view(KorvaneApp& app, const std::string& module) {
  open_module_view(preview_app(app), module);
}

void wire_images(ControllerServices& s) {
  s.image_manager = [](KorvaneApp& app, const QString& title, const QStringList& paths, QWidget* parent) {
    return image_manager(app, title, paths, parent);
  };
}

}  // namespace korvane

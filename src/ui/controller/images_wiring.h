#pragma once

// The card images windows and the module preview as the rest of the program opens them: the
// controller fills what those windows need of it.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "ui/images/crop_dialog.h"
#include "ui/images/images_app.h"
#include "ui/preview/module_view.h"

class QWidget;

namespace korvane {

struct ControllerServices;

class KorvaneApp;

ImagesApp images_app(KorvaneApp& app);
PreviewApp preview_app(KorvaneApp& app);

// The pictures of one card side in their own window; the new list, however it was closed.
QStringList image_manager(KorvaneApp& app, const QString& title, const QStringList& paths,
                          QWidget* parent = nullptr);
std::optional<QString> crop_dialog(KorvaneApp& app, const QString& src_path, QWidget* parent = nullptr,
                                   const QString& title = CROP_TITLE, bool allow_skip = false);

// What the dashboard calls on a module or on the favourites row.
void open_module_view(KorvaneApp& app, const std::string& module);

// Fills the services slots of the image manager of a card side.
void wire_images(ControllerServices& s);

}  // namespace korvane

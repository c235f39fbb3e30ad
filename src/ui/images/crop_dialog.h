#pragma once

#include <QString>
#include <optional>

#include "ui/images/images_app.h"

class QWidget;

namespace korvane {

inline const QString CROP_TITLE = QStringLiteral("Rogner l'image");

// "Sélection : W × H px   (image d'origine : iw × ih px)", the frame's sides rounded half to even.
QString crop_size_line(double w, double h, int iw, int ih);

// Lets the student cut a part of the picture; the source file is never changed. Returns the new
// picture stored in the image folder, `src_path` itself when the frame still covers everything or
// the student chose "Continuer sans rogner" (allow_skip), none when the picture is unreadable or
// the dialog was closed. Modal, through run_modal.
std::optional<QString> crop_dialog(const ImagesApp& app, const QString& src_path, QWidget* parent = nullptr,
                                   const QString& title = CROP_TITLE, bool allow_skip = false);

}  // namespace korvane

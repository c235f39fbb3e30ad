/*
 * Loads a picture, shows it under a crop frame in a modal dialog and hands back the path of the
 * outcome. An unreadable picture ends the call before the dialog is built. After that the canvas
 * holds the frame, its changed signal refreshes the size line, and the buttons put their outcome
 * into a local variable that is returned once the dialog has closed. Cropping starts from the
 * source path and a box computed from the frame, not from the scaled display.
 */
#include "ui/images/crop_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/error.h"
#include "core/images/intake.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "core/text/imaging.h"
#include "ui/images/crop_canvas.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/widgets.h"

namespace korvane {

// A frame of 100.5 by 101.5 reads 100 × 102, since each half goes to the even neighbour.
QString crop_size_line(double w, double h, int iw, int ih) {
  // nearbyint rounds half to even in the default rounding mode.
  const auto whole = [](double v) { return QString::number(static_cast<long long>(std::nearbyint(v))); };
  return QStringLiteral("Sélection\u00a0: ") + whole(w) + QStringLiteral(" × ") + whole(h) +
         QStringLiteral(" px   (image d'origine\u00a0: ") + QString::number(iw) + QStringLiteral(" × ") +
         QString::number(ih) + QStringLiteral(" px)");
}

std::optional<QString> crop_dialog(const ImagesApp& app, const QString& src_path, QWidget* parent,
                                   const QString& title, bool allow_skip) {
  QWidget* owner = app.parent_or_window(parent);
  QImage image;
  try {
    image = images::_load_white(src_path);
  } catch (const std::exception& e) {
    warn(owner, QStringLiteral("Erreur"),
         QStringLiteral("Image illisible\u00a0: ") + QString::fromStdString(shown_message(e)));
    return std::nullopt;
  }

  QDialog dlg(owner);
  dlg.setWindowTitle(title);
  dlg.resize(fit_to_screen(owner, 960, 800, 40, 60));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(18, 14, 18, 14);
  lay->addWidget(
      label(QStringLiteral("Tracez un cadre sur l'image pour garder cette partie. Glissez le cadre "
                           "pour le déplacer, ses bords pour l'ajuster."),
            {.size = 12, .color = app.color("fg_muted"), .wrap = true}));
  auto* canvas = new CropCanvas(image, app.color("accent"));
  lay->addWidget(canvas, 1);

  // Stays none unless finish runs, so cancelling and closing the window look the same to the
  // caller.
  std::optional<QString> value;
  auto* bar = new QHBoxLayout;
  QLabel* size_line = label(QString(), {.size = 12, .color = app.color("fg_muted")});
  size_line->setObjectName(QStringLiteral("size"));
  const auto update_info = [canvas, size_line] {
    const auto& r = canvas->rect_;
    size_line->setText(crop_size_line(r[2] - r[0], r[3] - r[1], canvas->iw, canvas->ih));
  };
  // The button handlers hold references to these locals, so the dialog must not outlive this call.
  const auto finish = [&dlg, &value](const QString& path) {
    value = path;
    dlg.accept();
  };
  const auto apply = [&] {
    // Tested before any cropping, so an untouched frame does not store a second copy of the same
    // picture.
    if (canvas->is_full()) return finish(src_path);
    try {
      const imaging::Box box = imaging::crop_box(canvas->rect_, canvas->iw, canvas->ih);
      const QString dir = app.images_dir.isEmpty() ? text::qstr(IMAGES_DIR()) : app.images_dir;
      // finish is reached only if the crop was stored. When it throws, the warning appears over
      // the dialog, which stays open with the frame as it was.
      finish(imaging::crop_to_store(src_path, box, dir));
    } catch (const std::exception& e) {
      warn(&dlg, QStringLiteral("Erreur"),
           QStringLiteral("Rognage impossible\u00a0: ") + QString::fromStdString(shown_message(e)));
    }
  };
  bar->addWidget(size_line);
  bar->addStretch(1);
  bar->addWidget(ghost_button(QStringLiteral("↺ Toute l'image"),
                              {.on_click =
                                   [canvas, update_info] {
                                     // Setting the frame directly emits no changed signal, so the
                                     // repaint and the size line are both refreshed by hand.
                                     canvas->rect_ = {0.0, 0.0, double(canvas->iw), double(canvas->ih)};
                                     canvas->update();
                                     update_info();
                                   },
                               .height = 36}));
  // With allow_skip there is no cancel button: closing the window is then the way to get none,
  // which differs from skipping, where the source path comes back.
  if (allow_skip) {
    bar->addWidget(ghost_button(QStringLiteral("Continuer sans rogner"),
                                {.on_click = [&finish, &src_path] { finish(src_path); }, .height = 36}));
    bar->addWidget(color_button(QStringLiteral("✂️ Rogner puis continuer"), app.color("accent"),
                                {.on_click = apply, .height = 36, .radius = 8}));
  } else {
    bar->addWidget(
        ghost_button(QStringLiteral("Annuler"), {.on_click = [&dlg] { dlg.reject(); }, .height = 36}));
    bar->addWidget(color_button(QStringLiteral("✂️ Rogner"), app.color("accent"),
                                {.on_click = apply, .height = 36, .radius = 8}));
  }
  lay->addLayout(bar);
  QObject::connect(canvas, &CropCanvas::changed, size_line, update_info);
  // The signal only reports later changes, so the first text has to be set here.
  update_info();
  run_modal(dlg);
  return value;
}

}  // namespace korvane

#pragma once

// What the card form's tests read and drive inside the "Nouvelle fiche" panel, where no public way
// shows it: the rows of the multiple-choice tab with their buttons, the field the image buttons
// fill, and files dropped on a row of images. `seam(x)` (seam.h) opens the one of x.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/cards/form_panel.h"
#include "ui/cards/image_row.h"

namespace korvane {

template <>
struct TestSeam<FormPanel> {
  FormPanel& of;

  decltype(FormPanel::_qcm_add)& _qcm_add = of._qcm_add;
  decltype(FormPanel::_qcm_row_widgets)& _qcm_row_widgets = of._qcm_row_widgets;
  decltype(FormPanel::_target)& _target = of._target;
};

template <>
struct TestSeam<ImageRow> {
  ImageRow& of;

  void _dropped(QStringList& lst, const QStringList& paths, const QString& where) {
    of._dropped(lst, paths, where);
  }
};

}  // namespace korvane

#pragma once

// What the card form's tests read inside the "Nouvelle fiche" panel, where no public way shows
// it: the rows of the multiple-choice tab with their buttons, and the field the image buttons fill.
// `seam(x)` (seam.h) opens it.

#include "core/test_seam.h"
#include "seam.h"

#include "ui/cards/form_panel.h"

namespace korvane {

template <>
struct TestSeam<FormPanel> {
  FormPanel& of;

  decltype(FormPanel::_qcm_add)& _qcm_add = of._qcm_add;
  decltype(FormPanel::_qcm_row_widgets)& _qcm_row_widgets = of._qcm_row_widgets;
  decltype(FormPanel::_target)& _target = of._target;
};

}  // namespace korvane

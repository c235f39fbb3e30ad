#pragma once

// The mask editor's flows and the annotation window as the rest of the program opens them: the
// controller fills what they need of it.

#include "ui/annotation/annotate_dialog.h"
#include "ui/occlusion/occlusion_editor.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;

OcclusionApp occlusion_app(KorvaneApp& app);
AnnotationApp annotation_app(KorvaneApp& app);

// Points the image windows' annotation seam at the real window over `app`; the stand-in is put
// back by unplug_annotation (the controller's end).
void plug_annotation(KorvaneApp& app);
void unplug_annotation(KorvaneApp& app);

// Fills the services slots of the mask editor's two flows.
void wire_drawing(ControllerServices& s);

}  // namespace korvane

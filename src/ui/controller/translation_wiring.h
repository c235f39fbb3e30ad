#pragma once

// The card translation's module job and command, given the controller's window, state and
// neighbours.

#include <string>

#include "ui/translation/trad_jobs.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// The run's translation host: created on first use as a child of the main window.
traduction::JobHost& translation_job_host(KorvaneApp& app);
// The dashboard's module menu entry.
void translate_module(KorvaneApp& app, const std::string& module);

// The translation has no slot of its own: it points the live and module translations at the
// student's saved keys.
void wire_translation(ControllerServices& s);

}  // namespace korvane

#pragma once

// The card translation's module job and command, given the controller's window, state and
// neighbours.

#include <string>

#include "ui/translation/trad_jobs.h"

namespace korvane {

class KorvaneApp;

traduction::JobHost translation_job_host(KorvaneApp& app);
// The dashboard's module menu entry.
void translate_module(KorvaneApp& app, const std::string& module);

}  // namespace korvane

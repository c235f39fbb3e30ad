#pragma once

// The AI assistant and the background AI jobs as the controller sees them.

#include <optional>

#include "ui/ai/ai_host.h"
#include "ui/controller/services.h"

namespace korvane {

class KorvaneApp;

// The run's AI host: created on first use as a child of the main window, which it outlives not;
// it points the AI files at the state's data folder and the AI journal at that folder.
AiHost& ai_host(KorvaneApp& app);
// The job in the slot as the close check reads it.
std::optional<AiJobStatus> ai_job_status();

// Fills the services slots of the AI assistant and the job in the single slot.
void wire_ai(ControllerServices& s);

}  // namespace korvane

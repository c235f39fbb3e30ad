#pragma once

// The module menu's "translate" command: the English cards of a module and of its sub-modules
// that still need a translation go to the background job; the command answers with a box or a
// toast and returns at once.

#include <functional>
#include <string>

#include "ui/translation/trad_jobs.h"

namespace korvane::traduction {

// `open_ai` opens the AI assistant, offered when no key is saved.
void translate_module_dialog(JobHost& host, const std::function<void()>& open_ai, const std::string& module);

}  // namespace korvane::traduction

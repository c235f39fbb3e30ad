#include "ui/controller/translation_wiring.h"

#include "core/ai/keys.h"
#include "core/config/settings.h"
#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/translation/live.h"
#include "ui/translation/module_command.h"

namespace korvane {

traduction::JobHost translation_job_host(KorvaneApp& app) {
  traduction::JobHost host;
  host.window = app.window.get();
  host.state = app.state.get();
  host.ai_pill_shown = [&app] { return app.services.ai_job_pill && app.services.ai_job_pill(); };
  AppState* state = app.state.get();
  host.allowed = [state] { return settings::TRADUIRE.read(state->config); };
  return host;
}

void translate_module(KorvaneApp& app, const std::string& module) {
  traduction::translate_module_dialog(
      translation_job_host(app), [&app] { app.open("ai"); }, module);
}

void wire_translation(ControllerServices&) {
  // The live and module translations ask the student's saved keys, Gemini first.
  traduction::Service translation = traduction::service();
  translation.keys = [] {
    Json keys = Json::object();
    for (const auto& [provider, key] : load_all_keys())
      if (!keys.contains(provider)) keys[provider] = key;
    return keys;
  };
  traduction::set_service(std::move(translation));
}

}  // namespace korvane

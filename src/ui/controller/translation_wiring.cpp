#include "ui/controller/translation_wiring.h"

#include <QObject>
#include <QString>

#include "core/ai/keys.h"
#include "core/config/settings.h"
#include "core/state/state.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/translation/live.h"
#include "ui/translation/module_command.h"

namespace korvane {

namespace {

// A child of the main window, which owns the job's pill and timer, through which alone the job
// calls its host.
class AppJobHost : public QObject, public ControllerHost<traduction::JobHost> {
 public:
  explicit AppJobHost(KorvaneApp& app) : QObject(app.window.get()), ControllerHost(app) {
    setObjectName(QStringLiteral("translation_job_host"));
  }
  bool allowed() const override { return settings::TRADUIRE.read(app_.state->config); }
};

}  // namespace

traduction::JobHost& translation_job_host(KorvaneApp& app) {
  QObject* found =
      app.window->findChild<QObject*>(QStringLiteral("translation_job_host"), Qt::FindDirectChildrenOnly);
  if (auto* host = dynamic_cast<AppJobHost*>(found)) return *host;
  return *new AppJobHost(app);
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

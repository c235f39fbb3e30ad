/*
 * Links the AI windows and the background job to the controller. wire_ai fills the service slots;
 * those that need a host get it from ai_host, and the AI code calls back through it for menus,
 * file dialogs, sounds and refreshes. The job is held outside the host: ai_job_status reads it
 * directly, and the host's destructor clears it.
 */
#include "ui/controller/ai_wiring.h"
#include "ui/ai/assistant.h"
#include "ui/ai/ia_jobs.h"
#include "ui/controller/services.h"

#include <QAction>
#include <QMenu>
#include <QObject>

#include "core/ai/job.h"
#include "core/state/state.h"
#include "ui/ai/web_jobs.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/widgets.h"
#include "ui/music/music.h"

namespace korvane {

namespace {

// Being a QObject child of the main window ties its lifetime to that window, and the object name
// is what ai_host searches for.
class AppAiHost : public QObject, public ControllerHost<AiHost> {
 public:
  explicit AppAiHost(KorvaneApp& app) : QObject(app.window.get()), ControllerHost(app) {
    setObjectName(QStringLiteral("ai_host"));
  }
  // The window goes: the job in the slot leaves it, its record stays for the next start.
  ~AppAiHost() override { current_job().reset(); }

  void pack_readonly(QWidget* parent, const QString& what) override { app_.pack_readonly(parent, what); }
  void refresh_current() override { app_.refresh_current(); }
  void sfx(const QString& kind) override { play_sfx(kind); }
  QString open_file(QWidget* parent, const QString& caption, const QString& filter) override {
    return app_.services.open_file_name(parent, caption, QString(), filter);
  }
  void pick_module(QWidget* anchor, const std::optional<std::string>& current,
                   std::function<void(const std::string&)> choose, const QString& new_name) override {
    picker::Options opt;
    opt.allow_new = true;
    pick_module_menu(*app_.state, anchor, current.value_or(std::string()), std::move(choose), opt,
                     new_name.toStdString());
  }
};

}  // namespace

// Searching the window's children instead of keeping a static pointer means a new window gets a
// fresh host. dynamic_cast is needed because the class has no Q_OBJECT for qobject_cast, and it
// turns a failed search into null.
AiHost& ai_host(KorvaneApp& app) {
  QObject* found = app.window->findChild<QObject*>(QStringLiteral("ai_host"), Qt::FindDirectChildrenOnly);
  if (auto* host = dynamic_cast<AppAiHost*>(found)) return *host;
  return *new AppAiHost(app);
}

std::optional<AiJobStatus> ai_job_status() {
  // Held by reference, so looking at the job takes no share in it; the caller gets a copy of its
  // state.
  const auto& job = current_job();
  if (!job) return std::nullopt;
  return AiJobStatus{job->state, job->saved_on_disk()};
}

void wire_ai(ControllerServices& s) {
  s.ia_restore = [](KorvaneApp& app) { restore(ai_host(app)); };
  s.ai_job = [] { return ai_job_status(); };
  s.ai_assistant_dialog = [](KorvaneApp& app) { ai_assistant_dialog(ai_host(app)); };
  add_window(
      s, "ai", [](KorvaneApp& app, QWidget*) { app.services.ai_assistant_dialog(app); },
      QStringLiteral("🤖  Assistant IA"));
}

}  // namespace korvane

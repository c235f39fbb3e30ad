#include "ui/controller/ai_wiring.h"

#include <QObject>
#include <mutex>

#include "core/ai/job.h"
#include "core/ai/keys.h"
#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/music.h"

namespace korvane {

namespace {

class AppAiHost : public QObject, public AiHost {
 public:
  explicit AppAiHost(KorvaneApp& app) : QObject(app.window.get()), app_(app) {
    setObjectName(QStringLiteral("ai_host"));
    set_ai_data_dir(app.state->data_dir());
    static std::once_flag journal;
    std::call_once(journal, install_ai_journal);
  }
  // The window goes: the job in the slot leaves it, its record stays for the next start.
  ~AppAiHost() override { current_job().reset(); }

  QWidget* main_window() const override { return app_.window.get(); }
  AppState& state() const override { return *app_.state; }
  const Theme& theme() const override { return *app_.theme; }
  void pack_readonly(QWidget* parent, const QString& what) override { app_.pack_readonly(parent, what); }
  void refresh_current() override { app_.refresh_current(); }
  void sfx(const QString& kind) override {
    if (app_.music) app_.music->sfx(kind.toStdString());
  }

 private:
  KorvaneApp& app_;
};

}  // namespace

AiHost& ai_host(KorvaneApp& app) {
  QObject* found = app.window->findChild<QObject*>(QStringLiteral("ai_host"), Qt::FindDirectChildrenOnly);
  if (auto* host = dynamic_cast<AppAiHost*>(found)) return *host;
  return *new AppAiHost(app);
}

std::optional<AiJobStatus> ai_job_status() {
  const auto& job = current_job();
  if (!job) return std::nullopt;
  return AiJobStatus{job->state, job->saved_on_disk()};
}

}  // namespace korvane

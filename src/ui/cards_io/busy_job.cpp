/*
 * Holds the caller inside a busy window's own event loop until a job ends. run_busy gives the work
 * to a background job and takes its progress and its end through callbacks; run_busy_steps calls
 * its step from a timer on the calling thread. In both, done() ends the window and lets exec()
 * return.
 */
#include "ui/cards_io/busy_job.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "ui/kit/applink.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::cards_io {

bool detail::run_busy(const AppLink& link, QWidget* parent, const QString& title, const QString& heading,
                      const QString& subtitle, const QString& failed,
                      std::function<void(const StepFn&)> work) {
  BusyDialog busy = _busy_dialog(link, heading, subtitle, true);
  bool ended_well = false;
  // The busy window is the job's parent: were it gone, the job's end would touch nothing.
  run_background(
      busy.dialog,
      [work = std::move(work)](const Progress& p) {
        work([&p](std::int64_t done, std::int64_t total) { p(done, total); });
      },
      [&, busy](JobEnd kind, const JobPayload<void>& payload) {
        busy.dialog->busy = false;
        // done() only asks the loop to end: exec() returns after this callback has finished, so
        // the warning or the write to ended_well below still comes before run_busy returns.
        busy.dialog->done(0);
        if (kind != JobEnd::ok) {
          warn(parent, title, failed + payload.message());
          return;
        }
        ended_well = true;
      },
      [busy](long long done, long long total, const std::optional<QString>&) {
        busy.bar->setValue(progress_permille(done, total));
      });
  busy.dialog->exec();
  busy.dialog->deleteLater();
  return ended_well;
}

void run_busy_steps(const AppLink& link, const QString& heading, const QString& subtitle,
                    const std::function<bool()>& step) {
  BusyDialog busy = _busy_dialog(link, heading, subtitle);
  QTimer next(busy.dialog);
  // Zero means one call per turn of the loop, so painting and progress go on between steps.
  next.setInterval(0);
  QObject::connect(&next, &QTimer::timeout, busy.dialog, [&] {
    if (!step()) return;
    next.stop();
    busy.dialog->busy = false;
    busy.dialog->done(0);
  });
  next.start();
  busy.dialog->exec();
  busy.dialog->deleteLater();
}

}  // namespace korvane::cards_io

#include "ui/kit/picture_intake.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "core/images/intake.h"
#include "ui/kit/applink.h"
#include "ui/kit/jobs.h"

namespace korvane {

namespace {

// The busy window's link: the program's theme where a window up the chain carries the
// controller, and the window the picture goes into as the one it covers.
class OverWindow : public AppLink {
 public:
  explicit OverWindow(QWidget* over) : window_(over->window()) {
    for (QWidget* w = over; w && !app_; w = w->parentWidget()) app_ = app_of(w);
  }
  const Json* config() const override { return app_ ? app_->config() : nullptr; }
  const Theme* theme() const override { return app_ ? app_->theme() : nullptr; }
  QWidget* window() const override { return window_; }

 private:
  AppLink* app_ = nullptr;
  QWidget* window_;
};

}  // namespace

void take_in_pictures(QWidget* over, const QMimeData* md, const QString& images_dir,
                      std::function<void(const QStringList& stored)> done) {
  images::MimePictures pictures = images::mime_pictures(md);
  const BusyDialog busy = _busy_dialog(OverWindow(over), QStringLiteral("🖼️ Ajout de l'image"),
                                       QStringLiteral("Lecture de l'image…"));
  QPointer<GuardedDialog> waiting = busy.dialog;
  waiting->setWindowModality(Qt::WindowModal);
  // A timer of the busy window's own, and only while the work runs: its wait may run out after the
  // end, before the window is gone (a message box that `done` opens holds off the deletion), and
  // the window must not come up over that answer then.
  auto* show_later = new QTimer(waiting);
  show_later->setSingleShot(true);
  QObject::connect(show_later, &QTimer::timeout, waiting, [waiting] {
    if (waiting->busy) waiting->show();
  });
  show_later->start(PICTURE_BUSY_DELAY_MS);
  QPointer<QWidget> target = over;
  // The busy window is the job's parent: the job ends with it, and it goes with the window it covers.
  run_background(
      waiting.data(),
      [pictures = std::move(pictures), images_dir](const Progress&) {
        return images::images_from_mime(pictures, images_dir);
      },
      [waiting, target, done = std::move(done)](JobEnd kind, const JobPayload<QStringList>& payload) {
        if (waiting) {
          waiting->busy = false;
          waiting->close();
          waiting->deleteLater();
        }
        if (!target || !done) return;
        done(kind == JobEnd::ok && payload.value ? *payload.value : QStringList());
      });
}

}  // namespace korvane

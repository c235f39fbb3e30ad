#include "ui/kit/page_background.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

namespace korvane {

namespace {

// Keeps where the pointer was last seen over one of the program's windows, from the events the
// windows receive, whichever widget they go on to.
class PointerWatch : public QObject {
 public:
  using QObject::QObject;
  std::optional<QPoint> at;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        break;
      case QEvent::Leave:
        at.reset();
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

std::optional<QPoint> pointer_position() {
  static QPointer<PointerWatch> watch;
  if (!watch && qApp) {
    watch = new PointerWatch(qApp);
    // Asked of the display once, until the first event says more.
    watch->at = QCursor::pos();
    qApp->installEventFilter(watch);
  }
  return watch ? watch->at : std::nullopt;
}

}  // namespace korvane

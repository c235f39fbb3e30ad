#include "ui/kit/drop_target.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "core/images/intake.h"
#include "ui/kit/picture_intake.h"

namespace korvane {

DropTarget::DropTarget(QWidget* widget, OnImages on_images_, QString images_dir)
    : QObject(widget), on_images(std::move(on_images_)), images_dir_(std::move(images_dir)), widget_(widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* obj, QEvent* e) {
  (void)obj;
  switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(e);
      if (!images::mime_has_images(drag->mimeData())) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(e);
      if (!images::mime_has_images(drop->mimeData())) return false;
      // Taken in on a worker: the drop ends at once, and on_images hears of the pictures later,
      // unless this target went meanwhile (the intake only follows the widget).
      take_in_pictures(widget_, drop->mimeData(), images_dir_,
                       [self = QPointer<DropTarget>(this)](const QStringList& paths) {
                         if (self && !paths.isEmpty() && self->on_images) self->on_images(paths);
                       });
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace korvane

#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

namespace korvane {

// Makes any widget accept dropped pictures: a drop whose data holds pictures is stored into the
// image folder on a worker (take_in_pictures) and the stored paths are handed to `on_images` once
// stored (never with an empty list). Other
// drags are left to the widget. Owned by the widget; callers keep no reference.
class DropTarget : public QObject {
  Q_OBJECT
 public:
  using OnImages = std::function<void(const QStringList& paths)>;
  // `images_dir` empty: the student's image folder.
  DropTarget(QWidget* widget, OnImages on_images, QString images_dir = {});

  bool eventFilter(QObject* obj, QEvent* e) override;

  OnImages on_images;

 private:
  QString images_dir_;
  QWidget* widget_;
};

}  // namespace korvane

#pragma once

// Pictures pasted or dropped into a window, taken into the image folder on a worker: checking and
// storing a large picture takes seconds (a 15,000 × 15,000 PNG, a small file whose header announces
// a vast picture), which the window must not spend frozen.

#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace korvane {

// How long a picture's intake may run before the busy window shows over the window.
inline constexpr int PICTURE_BUSY_DELAY_MS = 250;

// What a window says when nothing of a paste or a drop of pictures could be used.
inline const QString NO_PICTURE_TAKEN =
    QStringLiteral("⚠️ Image illisible ou incomplète\u00a0: rien n'a été ajouté.");

// Copies the pictures out of `md` (files, bytes; nothing is decoded here), returns at once and takes
// them into `images_dir` (empty: the student's image folder) on a worker, behind the kit's busy
// window over `over`'s window once the work outlasts PICTURE_BUSY_DELAY_MS. `done` then gets the
// stored paths on the interface thread (empty when none could be used), unless `over` is gone.
void take_in_pictures(QWidget* over, const QMimeData* md, const QString& images_dir,
                      std::function<void(const QStringList& stored)> done);

}  // namespace korvane

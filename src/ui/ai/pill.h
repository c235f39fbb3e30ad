#pragma once

// The corner pill of a background AI job: a rounded button over the main window, 22 px from its
// right edge and 20 px from its bottom edge (in the pages' bottom row), kept there on every resize.

#include <QPointer>
#include <QString>
#include <functional>

class QObject;
class QPushButton;
class QWidget;

namespace korvane {

struct CornerPill {
  QPointer<QPushButton> pill;
  QPointer<QObject> follow;  // the resize follower installed on the main window
};
// Makes and shows the pill; `on_click` runs on its clicks, `place` on every resize of `main`.
CornerPill make_corner_pill(QWidget* main, std::function<void()> on_click, std::function<void()> place);
// Text, tooltip and colours, then the corner.
void show_pill(QPushButton* pill, const QString& text, const QString& tooltip, const QString& background);
// Puts the pill in its corner above its siblings; nothing when it is gone.
void place_pill(QPushButton* pill);
// Removes the follower and the pill (deleted later); both become empty.
void drop_pill(QWidget* main, CornerPill& pill);

}  // namespace korvane

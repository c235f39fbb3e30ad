#pragma once

// The corner pills of the background jobs (an AI generation, a module's translation): rounded
// buttons over the main window, in the empty right end of its pages' bottom row, 20 px above the
// window's bottom edge. They stand side by side from 22 px inside the window's right edge, the
// oldest rightmost, and all keep to the right of every control, field or text that stands in
// that row. When that free end cannot hold them all at full length they share it, each text cut
// with an ellipsis (the whole text then heads the tooltip). They are laid out again whenever the
// window is resized or its widgets are laid out anew (a page, a theme, the sidebar), and whenever
// a pill comes, changes or goes.

#include <QPointer>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace korvane {

// Makes and shows a pill in `main`'s bottom row; `on_click` runs on its clicks.
QPushButton* make_corner_pill(QWidget* main, std::function<void()> on_click);
// Text, tooltip and colours, then the row laid out again; nothing when the pill is gone.
void show_pill(QPushButton* pill, const QString& text, const QString& tooltip, const QString& background);
// Lays out every pill of `main`'s bottom row.
void place_pills(QWidget* main);
// Removes the pill (deleted later) and lays out those that stay; the pointer becomes empty.
void drop_pill(QPointer<QPushButton>& pill);

}  // namespace korvane

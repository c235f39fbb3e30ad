#pragma once

// The frame of the program's small windows (review settings, summaries, friends, pet, badges,
// garden, profile): a dialog over the main window, sized to the screen the main window stands on,
// with one vertical layout of fixed margins; and the figure tiles and centred labels they show.

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

#include "ui/kit/dialogs.h"

class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace korvane {

class Card;
class Theme;

// The area a dialog may take is available_area (ui/kit/dialogs.h): one seam for every dialog.

// The requested size clipped, each side on its own, to the available width - 40 and height - 60.
QSize fit_dialog_size(int w, int h, const QRect& available);

// Titles and sizes `dialog` and installs its layout (margins 26, 20, 26, 18; spacing 10). The size
// comes from the main window's screen whoever the dialog's parent is.
QVBoxLayout* frame_dialog(QDialog* dialog, const QWidget* main_window, const QString& title, int w, int h);

struct DialogFrame {
  QDialog* dialog;
  QVBoxLayout* layout;
};
// A new framed dialog, a child of `parent` or else of the main window; neither shown nor run.
DialogFrame dialog_frame(QWidget* main_window, const QString& title, int w, int h, QWidget* parent = nullptr);

// Centres the label's text and hands the same label back.
QLabel* centered(QLabel* label);

// A figure on a rounded panel: the value (20 px bold, `col`), the caption (11 px bold) and, when
// `sub` is not empty, a wrapping sub-line (10 px, muted). The tile has no parent yet.
Card* figure_tile(const QString& value, const QString& caption, const QString& sub, const QString& col,
                  const Theme& theme);

}  // namespace korvane

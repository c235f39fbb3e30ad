#pragma once

// The two things every dialog of the program asks of its surroundings, each behind one seam so
// that tests decide: the screen area a dialog is sized from, and running a dialog modally.

#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace korvane {

// The available area (without task bars) of the screen `anchor` stands on, or of the primary
// screen. Installing a function (empty: the real screens) returns the previous one.
using ScreenArea = std::function<QRect(const QWidget* anchor)>;
ScreenArea set_screen_area(ScreenArea area);
QRect available_area(const QWidget* anchor);

// min(max_w, area width − margin_w) × min(max_h, area height − margin_h) over `anchor`'s screen.
QSize fit_to_screen(const QWidget* anchor, int max_w, int max_h, int margin_w, int margin_h);

// Keeps a message box that has just sized itself to its text within the available area: a text too
// tall for it (a long report, a list of many names) scrolls in a pane of its own, the buttons in
// view below it, and the box is placed back inside the area. Every box the kit dresses does it as
// it shows; nothing changes for a box that fits.
void fit_box_to_screen(QMessageBox* box);

// Runs `dialog` modally and returns its result code. Tests install a runner that drives the
// dialog and closes it, so that nothing blocks; empty: QDialog::exec.
using ModalRunner = std::function<int(QDialog& dialog)>;
ModalRunner set_modal_runner(ModalRunner runner);
int run_modal(QDialog& dialog);

// The platform's dialog for several existing files; an empty list when cancelled. Tests install
// their own chooser (empty: open_file_names of ui/kit/file_dialogs.h).
using FilesChooser =
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& filter)>;
FilesChooser set_files_chooser(FilesChooser chooser);
QStringList choose_files(QWidget* parent, const QString& caption, const QString& filter);

}  // namespace korvane

#pragma once

// The program's large windows: a dialog nearly as large as the main window's screen, with a
// maximise button, and the vertical layout that fills it. Not shown: the caller fills and runs it.
// Such a dialog may also get a button that switches it in and out of full screen.

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

class QWidget;

namespace korvane {

struct BigDialog {
  QDialog* dialog;
  QVBoxLayout* layout;
};

// Owned by `parent`, or by `main_window` when there is none; sized from `main_window`'s screen.
BigDialog big_dialog(QWidget* main_window, const QString& title, QWidget* parent = nullptr);

// A button, owned by `dlg` and for the caller to place, that puts `dlg` in full screen and back to
// its normal state (never maximised); F11 does the same, and Escape leaves full screen before it
// closes the dialog. The button never takes the keyboard focus; `css` styles it when not empty.
QPushButton* fullscreen_button(QDialog* dlg, const QString& css = {});

}  // namespace korvane

#pragma once

// The program's large windows: a dialog nearly as large as the main window's screen, with a
// maximise button, and the vertical layout that fills it. Not shown: the caller fills and runs it.

#include <QDialog>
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

}  // namespace korvane

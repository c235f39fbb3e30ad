#pragma once

// The small tool windows the "Menu & outils" popup opens: the frame they share and the To-Do list.

#include <QDialog>
#include <QString>

#include "ui/kit/dialog_frame.h"

class QLineEdit;
class QListWidget;

namespace korvane {

class ToolWindowsHost;

// A new dialog over the main window, titled, first sized to min(w, available width − 40) ×
// min(h, available height − 60) of the main window's screen, with its vertical layout (margins
// 22, 18, 22, 16; spacing 8). Neither shown nor run.
DialogFrame tool_frame(ToolWindowsHost& host, const QString& title, int w, int h);

// The day's tasks: every change is saved at once and the list rebuilt from the state's tasks, so
// row i always shows task i.
class TodoWindow {
 public:
  explicit TodoWindow(ToolWindowsHost& host);
  QDialog* dialog() const { return frame_.dialog; }

  // Rebuilds the list; `selected` becomes the current row when it is one.
  void refresh(int selected = -1);
  void add();
  void toggle();
  void remove();

  QLineEdit* entry = nullptr;
  QListWidget* list = nullptr;

 private:
  void save();

  ToolWindowsHost& host_;
  DialogFrame frame_;
};

// Opens the To-Do list modally and returns once it is closed.
void todo_dialog(ToolWindowsHost& host);

}  // namespace korvane

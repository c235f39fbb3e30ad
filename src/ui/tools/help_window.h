#pragma once

// The study-method help: a fixed guide to modules, free browsing, spaced repetition and keys.

#include "ui/kit/dialog_frame.h"

class QPushButton;
class QTextBrowser;

namespace korvane {

class ToolWindowsHost;

class HelpWindow {
 public:
  explicit HelpWindow(ToolWindowsHost& host);
  QDialog* dialog() const { return frame_.dialog; }

  QTextBrowser* page = nullptr;
  QPushButton* done = nullptr;  // accepts the window

 private:
  DialogFrame frame_;
};

// Opens the help modally and returns once it is closed.
void help_dialog(ToolWindowsHost& host);

}  // namespace korvane

#pragma once

// The window where the student picks the keys of the everyday actions.

#include <vector>

#include "ui/kit/dialog_frame.h"

class QComboBox;

namespace korvane {

class ToolWindowsHost;

class ShortcutsWindow {
 public:
  explicit ShortcutsWindow(ToolWindowsHost& host);
  QDialog* dialog() const { return frame_.dialog; }

  // Stores every row's choice, writes the configuration and closes the window as accepted.
  void save();

  std::vector<QComboBox*> combos;  // one per row, in row order
  bool saved = false;

 private:
  ToolWindowsHost& host_;
  DialogFrame frame_;
};

// Runs the window; true when the keys were saved (even if the file could not be written: they
// then hold in memory for this run).
bool shortcuts_dialog(ToolWindowsHost& host);

}  // namespace korvane

#pragma once

// The About window (logo, name, version, what the program is for) and the viewer of the terms of
// use it leads to. Both are built afresh at each opening from the palette of that moment.

#include <string>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace korvane {

class ToolWindowsHost;

class TermsWindow {
 public:
  // Over `parent`, or the main window when there is none; the file is read now.
  TermsWindow(ToolWindowsHost& host, const std::string& terms_path, QWidget* parent = nullptr);
  QDialog* dialog() const { return dialog_; }

  QPlainTextEdit* text = nullptr;
  QPushButton* close_btn = nullptr;

 private:
  QDialog* dialog_ = nullptr;
};

// Runs the terms viewer modally over `parent` (or the main window) and returns once it is closed.
void terms_dialog(ToolWindowsHost& host, const std::string& terms_path, QWidget* parent = nullptr);

class AboutWindow {
 public:
  AboutWindow(ToolWindowsHost& host, std::string terms_path);
  QDialog* dialog() const { return dialog_; }

  QLabel* logo = nullptr;
  QLabel* version = nullptr;
  QPushButton* terms_btn = nullptr;  // runs the terms viewer over this window
  QPushButton* close_btn = nullptr;

 private:
  QDialog* dialog_ = nullptr;
};

// Runs the About window over the main window and returns once it is closed.
void about_dialog(ToolWindowsHost& host, const std::string& terms_path);

}  // namespace korvane

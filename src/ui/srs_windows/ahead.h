#pragma once

// "Réviser en avance": the cards of one module planned for the next 1 to 60 days, counted as the
// student moves the span, and a session over exactly those cards. The span is remembered once a
// session is started, never on closing.

#include <QDate>
#include <QDialog>
#include <string>

#include "ui/srs_windows/srs_host.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace korvane {

class AheadDialog : public QDialog {
  Q_OBJECT
 public:
  AheadDialog(SrsWindowsHost& host, const std::string& module, bool bravo = false, QWidget* parent = nullptr);

  void refresh();
  void start();

  QSpinBox* days = nullptr;
  QLabel* count = nullptr;
  // What studying ahead does, naming the scheduler in use.
  QLabel* about = nullptr;
  QPushButton *close_btn = nullptr, *go = nullptr;
  // The congratulation sub-line, when `bravo`.
  QLabel* bravo_text = nullptr;

 private:
  SrsWindowsHost& host_;
  std::string module_;
  QDate today_;
};

// The module's short name as the window shows it: "⭐ Favoris" for the favourites.
QString ahead_module_name(const std::string& module);

void ahead_dialog(SrsWindowsHost& host, const std::string& module, bool bravo = false);

}  // namespace korvane

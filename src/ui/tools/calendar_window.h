#pragma once

// The revision calendar: one month of days, each with the number of cards due on it.

#include <QDate>
#include <QString>
#include <vector>

#include "core/tools/calendar.h"
#include "ui/kit/dialog_frame.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace korvane {

class ToolWindowsHost;

class CalendarWindow {
 public:
  explicit CalendarWindow(ToolWindowsHost& host);
  QDialog* dialog() const { return frame_.dialog; }

  void draw();
  void move(int d);

  YearMonth shown;
  QLabel* title = nullptr;
  QGridLayout* grid = nullptr;
  // The day buttons of the shown month, by day (index 0 is the 1st).
  std::vector<QPushButton*> days;

 private:
  ToolWindowsHost& host_;
  DialogFrame frame_;
  DayCounts counts_;
  QDate today_;
};

void calendar_dialog(ToolWindowsHost& host);

}  // namespace korvane

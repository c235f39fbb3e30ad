#pragma once

// The "Mes badges" and "Mes examens" windows. Each is built by a function that hands the window
// back unshown, so that tests drive it; the other runs it modally and returns once it is closed.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/storage/fiche.h"
#include "ui/play/badges.h"

class QDateEdit;
class QDialog;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace korvane {

// The read-only summary of the student's regularity, over the main window.
std::unique_ptr<QDialog> build_badges_dialog(BadgesHost& host);
void badges_dialog(BadgesHost& host);

namespace badges_ui {
// "12/06/2025" of a stored exam day; the text itself when it names no day.
QString _fr(const std::string& iso);
}  // namespace badges_ui

// The exams window: the planned exams with their countdown and readiness, and the form that adds one.
class ExamsWindow {
 public:
  ExamsWindow(BadgesHost& host, std::function<void()> on_change);
  ~ExamsWindow();
  ExamsWindow(const ExamsWindow&) = delete;
  ExamsWindow& operator=(const ExamsWindow&) = delete;

  QDialog* dialog() const { return dialog_.get(); }
  // The add button's steps: checks, append, sort, clear the form, save.
  void add();
  void remove(const Json& exam);
  // The working list, as last written.
  const Json& list() const { return list_; }

  QLineEdit* name = nullptr;
  QDateEdit* date = nullptr;
  QListWidget* modules = nullptr;
  QVBoxLayout* rows = nullptr;

 private:
  void show_list();
  void save();

  BadgesHost& host_;
  std::function<void()> on_change_;
  std::unique_ptr<QDialog> dialog_;
  Json list_;
};

void exams_dialog(BadgesHost& host, std::function<void()> on_change = {});

}  // namespace korvane

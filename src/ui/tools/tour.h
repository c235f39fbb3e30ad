#pragma once

// The guided tour: a contents list on the left and one page per step, each built the first time it
// is shown.

#include <QPixmap>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "core/tools/tour_pages.h"

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace korvane {

class ToolWindowsHost;

// The step's screenshot "<dir>/<name>.webp" scaled to `width`; none for no name or an unreadable file.
std::optional<QPixmap> tour_shot(const QString& dir, const std::string& name, int width);

class TourWindow {
 public:
  TourWindow(ToolWindowsHost& host, std::vector<TourPage> pages, QString picture_dir);
  QDialog* dialog() const { return dialog_; }

  void build(int i);
  void show(int i);
  void go_next();
  bool built(int i) const { return built_.contains(i); }

  QListWidget* contents = nullptr;
  QStackedWidget* stack = nullptr;
  QLabel* step_label = nullptr;
  QPushButton* skip_btn = nullptr;
  QPushButton* prev_btn = nullptr;
  QPushButton* next_btn = nullptr;
  int picture_width = 0;

 private:
  ToolWindowsHost& host_;
  std::vector<TourPage> pages_;
  QString picture_dir_;
  QDialog* dialog_;
  std::set<int> built_;
};

// Runs the tour; once it is closed, whatever the way, `tour_done` is set and saved.
void tour_dialog(ToolWindowsHost& host, std::vector<TourPage> pages, const QString& picture_dir);
// At start-up: opens the tour once for a student without cards of their own; a student who has
// some never sees it by itself.
void tour_maybe_show(ToolWindowsHost& host, std::vector<TourPage> pages, const QString& picture_dir);

}  // namespace korvane

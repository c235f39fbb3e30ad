#pragma once

// The home page's card of the next exam: its title and days left, how ready the student is, the
// pace it asks for and a button reviewing the module it names; hidden when no exam is ahead.

#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

class HomePage;
class Theme;

class ExamCard {
 public:
  explicit ExamCard(HomePage& page);

  void build(const Theme& th, QVBoxLayout* body);

  QLabel* exam_title = nullptr;
  QProgressBar* exam_bar = nullptr;
  QLabel* exam_pct = nullptr;
  QLabel* exam_hint = nullptr;
  QPushButton* exam_btn = nullptr;
  QWidget* exam_card = nullptr;

  // The module its review button reviews; none while the button hides.
  const std::optional<std::string>& module() const { return _exam_module; }

 private:
  friend class HomePage;
  friend class StreakCard;
  friend class TodayList;
  friend class ContinueCard;

  void _refresh_exam();
  void _exams();
  void _exam_review();
  std::optional<std::string> _exam_module;

  HomePage& page;
};

}  // namespace korvane

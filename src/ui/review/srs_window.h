#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/review/session.h"
#include "core/srs/srs.h"
#include "ui/review/review_host.h"
#include "ui/review/review_window.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace korvane {

class RateButton;

struct GradeRow {
  srs::Grade grade;
  const char* label;
  const char* color;
  const char* key_setting;
  const char* digit;
};

// The text of a grade's interval on its button: minutes for a card seen again today, else the
// short day text with " j" spelt " jours".
QString interval_text(long long days, int return_minutes);
// The pet's line of the session summary; none when no croquette was earned or lost. `reserve` is
// the size of the pet's reserve, named when it is full.
std::optional<QString> pet_line(bool adopted, const QString& name, int got, int bonus, bool lost, int stock,
                                int reserve);

// A spaced-repetition session over due cards: each question, then the answer with the interval
// every grade would give, the grade applied through the scheduler, cards due again today brought
// back after their delay, undo of the last grades, a pause hint after 25 minutes, and at the end
// the session's rewards and its summary.
class SrsWindow : public ReviewWindow {
  Q_OBJECT
 public:
  static const std::array<GradeRow, 4> GRADES;
  static constexpr double PAUSE_AFTER = ReviewSession::PAUSE_AFTER;

  using UndoEntry = ReviewSession::UndoEntry;
  struct RateEntry {
    srs::Grade grade;
    RateButton* button;
    QString label;
    std::string key_setting;
  };

  SrsWindow(ReviewHost& app, const std::string& module, const FicheList& due,
            std::optional<QString> label_text = std::nullopt);

  // Queue and end of session.
  FicheRef current_fiche() const override;
  void update_card();
  void after_edit(const FicheRef& fiche) override;
  void after_delete(const FicheRef& fiche) override;
  // The record handed to the summary, as it stands now.
  SessionStats session_stats(const std::optional<QString>& pet) const;

  // Answer and previews.
  void show_answer();
  void reveal_answer() override;
  FicheList upcoming(int n) const override;

  // Grading, timed returns, pause hint, undo.
  void rate(srs::Grade grade);
  void undo();

  // How the rate row stands: in a narrow window the turn, edit and delete buttons leave the grades'
  // line for a row of their own above it.
  struct RateRowShown {
    bool narrow = false;
    const QWidget* side_row = nullptr;
    std::vector<const QPushButton*> side;  // turn, edit, delete
  };
  RateRowShown rate_row_shown() const;

  // The session on screen.
  ReviewSession session;

  QLabel* leech_banner = nullptr;
  QWidget* show_row = nullptr;
  QWidget* rate_row = nullptr;
  std::vector<RateEntry> rate_btns;
  QPushButton* face_btn = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _key_hint(const std::string& cfg_key) const;
  std::optional<srs::DueLoad> _module_load(const FicheRef& fiche) const;
  void _release_pending();
  void _pause_hint();
  void _fit_rate_row();
  QPushButton* _soft_delete(int height);
  int _croq = 0;
  int _croq_lost = 0;
  std::vector<QPushButton*> _side;
  QHBoxLayout* _grades_layout = nullptr;
  QWidget* _side_row = nullptr;
  QHBoxLayout* _side_layout = nullptr;
  std::optional<bool> _narrow;

  void _end_session();
};

}  // namespace korvane

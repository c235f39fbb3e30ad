#pragma once

// "Session terminée": the end of a spaced-repetition session with its figures, grades, streak,
// badges, pet and leeches, and the offers to study ahead or to take a pause with the mini-game.
// It writes nothing; its offers open their windows once the summary and the review window behind
// it are closed.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/srs_windows/srs_host.h"

class QLabel;
class QPushButton;

namespace korvane {

// The proportional bar of the grades, left to right again, hard, good, easy; a share that belongs
// to no grade stays as track. It paints whatever `counts` holds at paint time.
class GradeBar : public QWidget {
  Q_OBJECT
 public:
  explicit GradeBar(const Json& counts, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const Json& counts_;
};

class SessionSummary : public QDialog {
  Q_OBJECT
 public:
  // Throws Error when `stats` has no "counts".
  SessionSummary(SrsWindowsHost& host, QWidget* parent, const Json& stats);

  // Confetti over the window, then the sound of a new badge or of a finished series.
  void play_effects();
  // "badge" when the session earned a badge, else "succes".
  QString sound() const;
  // The study-ahead offer and the pause: each closes the summary first.
  void ahead();
  void pause();

  // The labels in the order shown, and the widgets the tests look at.
  std::vector<QLabel*> lines;
  std::vector<QLabel*> figures;  // total, rate, time
  std::vector<QLabel*> pills;    // again, hard, good, easy
  GradeBar* bar = nullptr;
  QPushButton *ahead_btn = nullptr, *pause_btn = nullptr, *finish = nullptr;

 private:
  QLabel* add_line(QLabel* label);

  SrsWindowsHost& host_;
  Json stats_;
  Json counts_;
  bool badges_ = false;
};

void session_summary(SrsWindowsHost& host, QWidget* parent, const Json& stats);

}  // namespace korvane

#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/review/card_host.h"

namespace korvane {

// A multiple-choice card to answer: the stem, one checkable button per proposition, and under them
// the verdict and the explanation, hidden until set_answer(true).
class QcmView : public QWidget {
  Q_OBJECT
 public:
  QcmView(CardHost& app, FicheRef fiche, const QString& accent, QWidget* parent = nullptr,
          const std::optional<Json>& trad = std::nullopt, bool fr_only = false);

  void set_answer(bool show);
  // True when the checked propositions are exactly the right ones.
  bool score() const;

  CardHost& app;
  FicheRef fiche;
  Palette c;
  std::vector<QPushButton*> buttons;
  QFrame* expl_card = nullptr;
  QLabel* verdict = nullptr;
  QLabel* expl = nullptr;
  bool revealed = false;

 private:
  void _style(QPushButton* b);

  static bool is_right(const QPushButton* b);
  QString col(const char* role) const;
};

// Percentage of right answers, rounded to the nearest integer with halves going to the even one.
int quiz_percent(int good, int count);

// The scored training quiz over the given multiple-choice cards, in the order given.
class QcmQuiz : public QDialog {
  Q_OBJECT
 public:
  QcmQuiz(CardHost& app, FicheList cards, const QString& title, QWidget* parent = nullptr);
  void show_item();
  void next_step();

  CardHost& app;
  FicheList cards;
  int i = 0;
  int good = 0;
  QPointer<QcmView> view;
  bool checked = false;
  QLabel* progress = nullptr;
  QLabel* score_label = nullptr;
  QScrollArea* area = nullptr;
  QPushButton* action = nullptr;
};

// Keeps the usable multiple-choice cards of `fiches`, shuffles them and runs the quiz modally; an
// information box instead when there is none.
void quiz_dialog(CardHost& app, const FicheList& fiches, const QString& title);

}  // namespace korvane

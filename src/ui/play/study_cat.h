#pragma once

// Stand-in for the study companion unit, until it lands: whether the cat studies beside the
// review window, its look and scale, the week's tally of the home page, and a plain cat widget
// with the interface the review windows drive (scale, wake-up, reactions).

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "core/storage/fiche.h"

class QTimer;

namespace korvane {

class AppLink;
class AppState;

bool study_enabled(const AppState& state);
// The pet cat's look with its mood set to "content"; none without an adopted cat.
std::optional<Json> study_look(const AppState& state);
double study_scale(const AppState& state, int win_h, int card_w);
// Counts one graded card for the top-level module in this week's tally ("companion"); no save.
void note_rating(AppState& state, const std::string& module);

class StudyCat : public QWidget {
  Q_OBJECT
 public:
  StudyCat(const AppLink* app, const Json& look, QWidget* parent);

  double k = 1.0;
  // The last reaction played ("" before any); the real cat animates it.
  QString reaction;
  bool asleep = false;

  bool set_scale(double k);
  void wake();
  void react(const QString& kind);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Json look_;
  QTimer* timer_ = nullptr;
  int frame_ = 0;
};

}  // namespace korvane

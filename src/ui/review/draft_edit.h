#pragma once

#include <QPlainTextEdit>

namespace korvane {

// The "Ma réponse" scratch box under the card: what is typed stays in the box instead of driving
// the review window, except Ctrl+Return (show the answer) and Escape (give the keyboard back).
class DraftEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;
  void leave();

 signals:
  void reveal_requested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace korvane

/*
 * Filters the keys typed in the box: Ctrl with Return or Enter emits reveal_requested, Escape
 * moves focus to the window, and other keys go to QPlainTextEdit.
 */
#include "ui/review/draft_edit.h"

#include <QKeyEvent>

namespace korvane {

void DraftEdit::leave() {
  clearFocus();
  window()->setFocus();
}

void DraftEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
    emit reveal_requested();
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    leave();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace korvane

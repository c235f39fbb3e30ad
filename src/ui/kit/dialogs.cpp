#include "ui/kit/dialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/kit/file_dialogs.h"

namespace korvane {

namespace {

ScreenArea& area_fn() {
  static ScreenArea fn;
  return fn;
}
ModalRunner& runner_fn() {
  static ModalRunner fn;
  return fn;
}
FilesChooser& chooser_fn() {
  static FilesChooser fn;
  return fn;
}

}  // namespace

ScreenArea set_screen_area(ScreenArea area) {
  return std::exchange(area_fn(), std::move(area));
}

QRect available_area(const QWidget* anchor) {
  if (area_fn()) return area_fn()(anchor);
  QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

QSize fit_to_screen(const QWidget* anchor, int max_w, int max_h, int margin_w, int margin_h) {
  const QRect area = available_area(anchor);
  return {std::min(max_w, area.width() - margin_w), std::min(max_h, area.height() - margin_h)};
}

void fit_box_to_screen(QMessageBox* box) {
  // The window's title bar and borders lie outside the box's own height.
  constexpr int FRAME = 48;
  constexpr int LEAST_PANE = 120;
  if (!box) return;
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"), Qt::FindDirectChildrenOnly);
  if (!grid || !text || text->isHidden() || grid->indexOf(text) < 0) return;  // made to fit already
  const QRect area = available_area(box);
  const int room = area.height() - FRAME;
  if (box->height() <= room) return;

  // The text goes into a read-only pane of its own in the label's place, written and wrapped as
  // the label was (a word longer than the line breaks anywhere), the label kept but hidden.
  const int around = box->height() - text->height();
  const int pane_height = std::max(LEAST_PANE, room - around);
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(grid->indexOf(text), &row, &column, &rows, &columns);
  auto* pane = new QPlainTextEdit(box);
  pane->setObjectName(QStringLiteral("KitBoxText"));
  pane->setReadOnly(true);
  pane->setFocusPolicy(Qt::ClickFocus);  // Enter still answers with the default button
  pane->setFrameShape(QFrame::NoFrame);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  pane->setFont(text->font());
  pane->setStyleSheet(
      QStringLiteral("QPlainTextEdit#KitBoxText { background: transparent; border: none; color: ") +
      text->palette().color(text->foregroundRole()).name() + QStringLiteral("; }"));
  pane->document()->setDocumentMargin(0);
  pane->setPlainText(text->text());
  const int bar = pane->verticalScrollBar()->sizeHint().width() + 6;
  pane->setFixedSize(text->width() + bar, pane_height);
  text->hide();
  grid->addWidget(pane, row, column, rows, columns);
  pane->show();  // made after the box showed
  box->setFixedSize(box->width() + bar, around + pane_height);

  // Placed as the dialog places itself, over its parent's window, but wholly inside the area.
  const QWidget* over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
  const QPoint centre = over ? over->geometry().center() : area.center();
  const int left = std::clamp(centre.x() - box->width() / 2, area.left(),
                              std::max(area.left(), area.right() + 1 - box->width()));
  const int top = std::clamp(centre.y() - box->height() / 2, area.top() + FRAME / 2,
                             std::max(area.top() + FRAME / 2, area.bottom() + 1 - box->height()));
  box->move(left, top);
}

ModalRunner set_modal_runner(ModalRunner runner) {
  return std::exchange(runner_fn(), std::move(runner));
}

int run_modal(QDialog& dialog) {
  if (runner_fn()) return runner_fn()(dialog);
  return dialog.exec();
}

FilesChooser set_files_chooser(FilesChooser chooser) {
  return std::exchange(chooser_fn(), std::move(chooser));
}

QStringList choose_files(QWidget* parent, const QString& caption, const QString& filter) {
  if (chooser_fn()) return chooser_fn()(parent, caption, filter);
  return open_file_names(parent, caption, QString(), filter);
}

}  // namespace korvane

/*
 * Gives small dialogs a common size rule, title and layout, and builds the labels and tiles placed
 * in them. A new dialog goes through the same framing step as one the caller already has, so both
 * look alike. Sizes are taken from the main window's screen, even when another widget is the
 * parent.
 */
#include "ui/kit/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

QSize fit_dialog_size(int w, int h, const QRect& available) {
  // A request of 1400 x 600 on a 1280 x 720 area gives 1240 x 600; there is no lower limit.
  return {std::min(w, available.width() - 40), std::min(h, available.height() - 60)};
}

QVBoxLayout* frame_dialog(QDialog* dialog, const QWidget* main_window, const QString& title, int w, int h) {
  dialog->setWindowTitle(title);
  dialog->resize(fit_dialog_size(w, h, available_area(main_window)));
  auto* lay = new QVBoxLayout(dialog);
  lay->setContentsMargins(26, 20, 26, 18);
  lay->setSpacing(10);
  return lay;
}

DialogFrame dialog_frame(QWidget* main_window, const QString& title, int w, int h, QWidget* parent) {
  auto* dialog = new QDialog(parent ? parent : main_window);
  return {dialog, frame_dialog(dialog, main_window, title, w, h)};
}

QLabel* centered(QLabel* label) {
  label->setAlignment(Qt::AlignCenter);
  return label;
}

Card* figure_tile(const QString& value, const QString& caption, const QString& sub, const QString& col,
                  const Theme& theme) {
  auto* tile = new Card;
  auto* lay = new QVBoxLayout(tile);
  lay->setContentsMargins(14, 10, 14, 10);
  lay->setSpacing(2);
  lay->addWidget(label(value, {.size = 20, .weight = "bold", .color = col}));
  lay->addWidget(label(caption, {.size = 11, .weight = "bold", .color = theme.role("fg_text")}));
  // Without a sub-line no label is added, so no empty row or spacing remains.
  if (!sub.isEmpty()) lay->addWidget(label(sub, {.size = 10, .color = theme.role("fg_muted"), .wrap = true}));
  return tile;
}

}  // namespace korvane

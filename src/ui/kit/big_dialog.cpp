/*
 * Builds a large dialog with an empty layout, and a button that takes such a dialog in and out of
 * full screen. The click, F11 and Escape share one toggle, which reads the dialog's current state
 * rather than a stored flag.
 */
#include "ui/kit/big_dialog.h"

#include <QShortcut>

#include "ui/kit/dialogs.h"

namespace korvane {

BigDialog big_dialog(QWidget* main_window, const QString& title, QWidget* parent) {
  auto* dlg = new QDialog(parent ? parent : main_window);
  dlg->setWindowTitle(title);
  // 4000 x 3000 acts as a ceiling: an available area of 1920 x 1040 gives 1880 x 980.
  dlg->resize(fit_to_screen(main_window, 4000, 3000, 40, 60));
  dlg->setWindowFlags(dlg->windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* lay = new QVBoxLayout(dlg);
  lay->setContentsMargins(26, 20, 26, 18);
  lay->setSpacing(10);
  return {dlg, lay};
}

QPushButton* fullscreen_button(QDialog* dlg, const QString& css) {
  auto* btn = new QPushButton(dlg);
  if (!css.isEmpty()) btn->setStyleSheet(css);
  btn->setMinimumHeight(34);
  btn->setCursor(Qt::PointingHandCursor);
  btn->setFocusPolicy(Qt::NoFocus);
  // The text follows only the switches made here, not a full screen set by other means.
  const auto sync = [dlg, btn] {
    btn->setText(dlg->isFullScreen() ? QStringLiteral("🗗  Quitter le plein écran")
                                     : QStringLiteral("⛶  Plein écran"));
  };
  const auto toggle = [dlg, sync] {
    if (dlg->isFullScreen())
      dlg->showNormal();
    else
      dlg->showFullScreen();
    sync();
  };
  // The button is the context object of the connections, so they end with it and the lambdas never
  // use a dead pointer.
  QObject::connect(btn, &QPushButton::clicked, btn, toggle);
  QObject::connect(new QShortcut(QKeySequence(QStringLiteral("F11")), dlg), &QShortcut::activated, btn,
                   toggle);
  // QDialog rejects on Escape by itself; this shortcut takes the key first.
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), dlg), &QShortcut::activated, btn,
                   [dlg, toggle] {
                     if (dlg->isFullScreen())
                       toggle();
                     else
                       dlg->reject();
                   });
  sync();
  return btn;
}

}  // namespace korvane

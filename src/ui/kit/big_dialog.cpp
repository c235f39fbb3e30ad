#include "ui/kit/big_dialog.h"

#include "ui/kit/dialogs.h"

namespace korvane {

BigDialog big_dialog(QWidget* main_window, const QString& title, QWidget* parent) {
  auto* dlg = new QDialog(parent ? parent : main_window);
  dlg->setWindowTitle(title);
  dlg->resize(fit_to_screen(main_window, 4000, 3000, 40, 60));
  dlg->setWindowFlags(dlg->windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* lay = new QVBoxLayout(dlg);
  lay->setContentsMargins(26, 20, 26, 18);
  lay->setSpacing(10);
  return {dlg, lay};
}

}  // namespace korvane

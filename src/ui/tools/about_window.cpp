/*
 * Builds the about window and the terms of use window, and runs each as a modal dialog. Each class
 * fills a heap-allocated QDialog and exposes its main widgets, while the matching free function
 * owns that dialog for the length of the run. The terms button of the about window opens the
 * second dialog over the first.
 */
#include "ui/tools/about_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/tools/about.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tools_host.h"

namespace korvane {

// Without a parent the dialog attaches to the main window. The terms are read from terms_path each
// time the window is built.
TermsWindow::TermsWindow(ToolWindowsHost& host, const std::string& terms_path, QWidget* parent)
    : dialog_(new QDialog(parent ? parent : host.main_window())) {
  const Theme& th = host.theme();
  dialog_->setWindowTitle(QStringLiteral("Conditions d'utilisation"));
  dialog_->resize(720, 640);
  auto* lay = new QVBoxLayout(dialog_);
  lay->setContentsMargins(22, 18, 22, 16);
  lay->addWidget(label(QStringLiteral("📜  Conditions d'utilisation"),
                       {.size = 18, .weight = "bold", .color = th.role("accent"), .parent = dialog_}));

  text = new QPlainTextEdit(dialog_);
  text->setPlainText(read_terms(terms_path));
  text->setReadOnly(true);
  text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: ") + th.role("bg_main") +
                      QStringLiteral("; color: ") + th.role("fg_text") +
                      QStringLiteral("; border: 1px solid ") + th.role("border") +
                      QStringLiteral("; border-radius: 10px; padding: 8px; }"));
  lay->addWidget(text, 1);

  // The button captures the dialog pointer rather than this, so its handler does not depend on the
  // TermsWindow object.
  QDialog* dlg = dialog_;
  close_btn = color_button(QStringLiteral("Fermer"), th.role("accent"),
                           {.on_click = [dlg] { dlg->accept(); }, .height = 38, .radius = 10, .parent = dlg});
  lay->addWidget(close_btn);
}

void terms_dialog(ToolWindowsHost& host, const std::string& terms_path, QWidget* parent) {
  TermsWindow window(host, terms_path, parent);
  // Takes ownership so that the dialog is deleted on return; otherwise it would stay alive under
  // its Qt parent after each opening. Deleting it also detaches it from that parent, so it is not
  // deleted twice. The widget pointers held by window must not be used after that.
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
}

// terms_path is taken by value because the terms button needs its own copy, moved into its handler
// below.
AboutWindow::AboutWindow(ToolWindowsHost& host, std::string terms_path)
    : dialog_(new QDialog(host.main_window())) {
  const Theme& th = host.theme();
  dialog_->setWindowTitle(QStringLiteral("À propos de Sollvanta"));
  dialog_->resize(540, 460);
  auto* lay = new QVBoxLayout(dialog_);
  lay->setContentsMargins(26, 22, 26, 18);
  lay->setSpacing(8);

  auto* header = new QHBoxLayout;
  logo = label({}, {.parent = dialog_});
  logo->setPixmap(logo_pixmap(th.logo_stops(), 56));
  header->addWidget(logo);
  auto* name_col = new QVBoxLayout;
  name_col->addWidget(label(QStringLiteral("Sollvanta"),
                            {.size = 22, .weight = "bold", .color = th.role("accent"), .parent = dialog_}));
  version = label(version_line(), {.size = 12, .color = th.role("fg_muted"), .parent = dialog_});
  name_col->addWidget(version);
  header->addLayout(name_col, 1);
  lay->addLayout(header);

  lay->addWidget(
      label(QStringLiteral("Sollvanta est un outil d'aide à la révision\u00a0: son contenu ne remplace "
                           "pas vos cours ni un avis médical."),
            {.size = 11, .color = th.role("fg_muted"), .parent = dialog_, .wrap = true}));
  lay->addStretch(1);

  auto* buttons = new QHBoxLayout;
  QDialog* dlg = dialog_;
  // The handler keeps a pointer to the host, which must therefore outlive the dialog.
  ToolWindowsHost* h = &host;
  terms_btn =
      ghost_button(QStringLiteral("📜  Conditions d'utilisation"),
                   {.on_click = [h, dlg, path = std::move(terms_path)] { terms_dialog(*h, path, dlg); },
                    .height = 38,
                    .parent = dlg});
  buttons->addWidget(terms_btn);
  buttons->addStretch(1);
  close_btn = color_button(QStringLiteral("Fermer"), th.role("accent"),
                           {.on_click = [dlg] { dlg->accept(); }, .height = 38, .radius = 10, .parent = dlg});
  buttons->addWidget(close_btn);
  lay->addLayout(buttons);
}

void about_dialog(ToolWindowsHost& host, const std::string& terms_path) {
  AboutWindow window(host, terms_path);
  // Same ownership as in terms_dialog: declared after window, it deletes the dialog and its child
  // widgets before window itself goes.
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
}

}  // namespace korvane

/*
 * Shows a fixed help text in a modal dialog whose button accepts it. HelpWindow fills the dialog
 * of the shared tool frame, while help_dialog owns that dialog and deletes it after the run.
 */
#include "ui/tools/help_window.h"

#include <QDialog>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <memory>

#include "core/storage/constants.h"
#include "core/tools/about.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/tools_host.h"

namespace korvane {

HelpWindow::HelpWindow(ToolWindowsHost& host)
    : frame_(tool_frame(host, QStringLiteral("Méthodologie Sollvanta"), 740, 680)) {
  const Theme& th = host.theme();
  QDialog* dlg = frame_.dialog;
  QVBoxLayout* lay = frame_.layout;
  lay->addWidget(label(QStringLiteral("🩺 Sollvanta — Espace d'Apprentissage Intelligent"),
                       {.size = 18, .weight = "bold", .color = th.role("accent"), .parent = dlg}));

  page = new QTextBrowser(dlg);
  page->setReadOnly(true);
  // With link opening off, a click on a link cannot replace the help page.
  page->setOpenLinks(false);
  page->setHtml(QString::fromUtf8(HELP_HTML));
  page->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; color: %2; border: 1px solid %3; "
                                     "border-radius: 12px; padding: 10px; font-size: 14px; }")
                          .arg(th.role("bg_panel"), th.role("fg_text"), th.role("border")));
  lay->addWidget(page, 1);

  done = color_button(QStringLiteral("C'est compris, allons réviser\u00a0!"), GREEN,
                      {.on_click = [dlg] { dlg->accept(); }, .height = 44, .fg = WHITE, .parent = dlg});
  lay->addWidget(done);
}

void help_dialog(ToolWindowsHost& host) {
  HelpWindow window(host);
  // Declared after the window, the owner is destroyed first, so the dialog goes while the object
  // pointing to it still exists.
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
}

}  // namespace korvane

/*
 * Offers one combo box per configurable action and stores the chosen names in the configuration.
 * The constructor and save walk shortcut_rows() in the same order, and the index is the only link
 * between a combo box and its row. shortcuts_dialog returns the saved flag, which stays false when
 * the window is closed in another way.
 */
#include "ui/tools/shortcuts_window.h"

#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/tools/shortcuts.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/tools_host.h"

namespace korvane {

ShortcutsWindow::ShortcutsWindow(ToolWindowsHost& host)
    : host_(host), frame_(tool_frame(host, QStringLiteral("Configuration des Raccourcis"), 560, 720)) {
  QDialog* dlg = frame_.dialog;
  auto* scroll = new QScrollArea(dlg);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* lay = new QVBoxLayout(content);
  lay->setContentsMargins(0, 0, 8, 0);
  const auto& rows = shortcut_rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ShortcutRow& row = rows[i];
    // The heading is inserted once, just before the row at this index, and takes no place in
    // combos.
    if (i == FIRST_GRADE_ROW) {
      lay->addSpacing(10);
      QLabel* head = label(QStringLiteral("— Raccourcis SRS (Mode Révision) —"),
                           {.size = 12, .color = host.theme().role("fg_muted")});
      head->setAlignment(Qt::AlignCenter);
      lay->addWidget(head);
    }
    lay->addSpacing(6);
    lay->addWidget(label(QString::fromStdString(row.label), {.size = 13, .weight = "bold"}));
    auto* combo = new QComboBox;
    combo->setMinimumHeight(34);
    for (const auto& [name, binding] : row.choices) combo->addItem(QString::fromStdString(name));
    // These boxes are not editable, so a name that matches none of the choices leaves the first
    // one selected, and save would then store that one.
    combo->setCurrentText(QString::fromStdString(chosen_name(host.state().config, row)));
    lay->addWidget(combo);
    combos.push_back(combo);
  }
  lay->addStretch(1);
  scroll->setWidget(content);
  frame_.layout->addWidget(scroll, 1);
  frame_.layout->addWidget(color_button(QStringLiteral("💾 Enregistrer les raccourcis"), GREEN,
                                        {.on_click = [this] { save(); }, .height = 44, .parent = dlg}));
}

void ShortcutsWindow::save() {
  AppState& st = host_.state();
  const auto& rows = shortcut_rows();
  // Every row is stored, changed or not, and all of them before the single write to the file.
  for (size_t i = 0; i < rows.size(); ++i)
    store_choice(st.config, rows[i], combos[i]->currentText().toStdString());
  // The keys hold for this run either way; success is told only when they will hold at the next.
  const bool written = st.write_config(frame_.dialog);
  saved = true;
  if (written)
    info(frame_.dialog, QStringLiteral("Succès"), QStringLiteral("Raccourcis mis à jour avec succès\u00a0!"));
  frame_.dialog->accept();
}

bool shortcuts_dialog(ToolWindowsHost& host) {
  ShortcutsWindow window(host);
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
  return window.saved;
}

}  // namespace korvane

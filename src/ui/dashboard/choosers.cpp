/*
 * Asks in a modal list where a module or a folder should go and hands back the key of the picked
 * row, leaving the state untouched. Both public dialogs gather the rows, the key in force now and
 * the texts, then pass them to run_chooser, which blocks until the dialog closes. A key of "" is a
 * real answer (top level, or no folder), so a caller must tell it apart from an empty optional.
 * The folder dialog also turns an unchanged choice into no answer.
 */
#include "ui/dashboard/choosers.h"

#include <QDialog>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/dashboard/choosers.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/text/codepoints.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

QString list_style(const Theme& th) {
  return QStringLiteral("QListWidget { background: ") + th.role("bg_panel") +
         QStringLiteral("; border: 1px solid ") + th.role("border") +
         QStringLiteral(
             "; border-radius: 12px; padding: 6px; }QListWidget::item { padding: 8px; border-radius: "
             "8px; }QListWidget::item:selected { background: ") +
         th.role("accent") + QStringLiteral("; color: white; }");
}

// Runs one chooser: the header, the rows with `current` highlighted, and the confirm button.
std::optional<std::string> run_chooser(QWidget* main_window, const Theme& th, const QString& title, int w,
                                       int h, const QString& header, const std::vector<ChooserEntry>& entries,
                                       const std::string& current, const QString& confirm_text) {
  DialogFrame f = dialog_frame(main_window, title, w, h);
  // Frees the dialog on return; with its parent alone to own it, each call would leave one more
  // hidden dialog on the main window.
  std::unique_ptr<QDialog> owner(f.dialog);
  f.layout->setContentsMargins(20, 18, 20, 16);
  f.layout->addWidget(label(header, {.size = 14, .weight = "bold", .parent = f.dialog, .wrap = true}));
  auto* list = new QListWidget(f.dialog);
  list->setObjectName("chooser");
  list->setStyleSheet(list_style(th));
  for (const ChooserEntry& e : entries) {
    auto* item = new QListWidgetItem(e.text, list);
    // The key travels beside the shown text, so the answer does not depend on how a row is worded.
    item->setData(Qt::UserRole, text::qstr(e.key));
    if (e.key == current) list->setCurrentItem(item);
  }
  f.layout->addWidget(list, 1);
  std::optional<std::string> result;
  // Shared by the double click and the button. It captures locals by reference, which holds
  // because run_modal returns before they go out of scope. Closing the dialog any other way leaves
  // `result` empty.
  auto accept = [&] {
    if (QListWidgetItem* item = list->currentItem())
      result = item->data(Qt::UserRole).toString().toStdString();
    f.dialog->accept();
  };
  QObject::connect(list, &QListWidget::itemDoubleClicked, f.dialog, [&](QListWidgetItem*) { accept(); });
  f.layout->addWidget(color_button(confirm_text, th.role("success"),
                                   {.on_click = [&] { accept(); }, .height = 42, .parent = f.dialog}));
  run_modal(*f.dialog);
  return result;
}

}  // namespace

std::optional<std::string> move_module_dialog(QWidget* main_window, const Theme& th, const AppState& st,
                                              const std::string& name) {
  // The texts show the last part of the name, while the rows and the highlighted parent are worked
  // out from the full one. Confirming the present parent returns it as is: unlike folder_dialog,
  // nothing is filtered here.
  const QString leaf = text::qstr(leaf_of(name));
  return run_chooser(
      main_window, th, QStringLiteral("Déplacer — ") + leaf, 480, 560,
      QStringLiteral("Déplacer « ") + leaf + QStringLiteral(" » (avec ses sous-modules) vers\u00a0:"),
      move_module_entries(st, name), parent_of(name), QStringLiteral("✅ Déplacer ici"));
}

std::optional<std::string> folder_dialog(QWidget* main_window, const Theme& th, const AppState& st,
                                         const std::string& module, const FolderDialogOptions& o) {
  // A `current` that is set but empty means "no folder" and is kept; the folder is looked up from
  // `module` when the option is absent.
  const std::string current = o.current ? *o.current : st.folders().folder_of(module).value_or("");
  const QString title = o.title.isEmpty() ? QStringLiteral("Ranger — ") + text::qstr(module) : o.title;
  const QString header = o.title.isEmpty() ? QStringLiteral("Ranger « ") + text::qstr(module) +
                                                 QStringLiteral(" » (avec ses sous-modules) dans\u00a0:")
                                           : o.title;
  std::optional<std::string> result =
      run_chooser(main_window, th, title, 460, 520, header, folder_entries(st, o.exclude, o.root_text),
                  current, QStringLiteral("✅ Ranger ici"));
  // With "Bio" current, confirming "Bio" gives none, while the row keyed "" gives an empty string.
  // NEW_FOLDER passes even when it equals `current`, since it asks for a folder rather than naming
  // one.
  if (result && *result == current && current != NEW_FOLDER) return std::nullopt;
  return result;
}

}  // namespace korvane

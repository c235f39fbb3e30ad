/*
 * Gives the tool windows a common frame and builds the To-Do list on it. The tasks live in the
 * application state as a JSON array, and the list widget only mirrors them: add, toggle and remove
 * each edit the array, save it, then rebuild the rows. The row number is therefore the array
 * index, which is why an element of an unexpected shape still gets a row instead of being skipped.
 */
#include "ui/tools/tool_windows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tools_host.h"

namespace korvane {

DialogFrame tool_frame(ToolWindowsHost& host, const QString& title, int w, int h) {
  DialogFrame f = dialog_frame(host.main_window(), title, w, h);
  f.layout->setContentsMargins(22, 18, 22, 16);
  f.layout->setSpacing(8);
  return f;
}

namespace {

// The task file is read as it stands, so an element may lack a text or not be an object at all.
QString task_text(const Json& task) {
  if (!task.is_object()) return {};
  auto it = task.find("text");
  return it != task.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A missing or non-boolean "done" counts as not done, so a task holding the text "true" there
// shows as still to do.
bool task_done(const Json& task) {
  if (!task.is_object()) return false;
  auto it = task.find("done");
  return it != task.end() && it->is_boolean() && it->get<bool>();
}

QString list_style(const Theme& theme) {
  return QStringLiteral(
             "QListWidget { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; "
             "font-size: 14px; }"
             "QListWidget::item { padding: 9px; border-radius: 8px; }"
             "QListWidget::item:hover { background: %3; }"
             "QListWidget::item:selected { background: %4; color: %5; }")
      .arg(theme.role("bg_panel"), theme.role("border"),
           blend(theme.role("bg_panel"), theme.role("accent"), 0.18), theme.role("accent"), WHITE);
}

}  // namespace

TodoWindow::TodoWindow(ToolWindowsHost& host)
    : host_(host), frame_(tool_frame(host, QStringLiteral("📋 To-Do List - Sollvanta"), 520, 620)) {
  QDialog* dlg = frame_.dialog;
  QVBoxLayout* lay = frame_.layout;
  QLabel* title = label(QStringLiteral("🎯 Mes Tâches & Objectifs du Jour"),
                        {.size = 17, .weight = "bold", .color = VIOLET, .parent = dlg});
  title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  lay->addWidget(title);

  auto* entry_row = new QHBoxLayout;
  entry = new QLineEdit(dlg);
  entry->setPlaceholderText(QStringLiteral("Nouvelle tâche..."));
  entry->setMinimumHeight(36);
  entry_row->addWidget(entry, 1);
  QPushButton* add_btn =
      color_button(QStringLiteral("+ Ajouter"), GREEN, {.height = 36, .radius = 8, .parent = dlg});
  entry_row->addWidget(add_btn);
  lay->addLayout(entry_row);

  list = new QListWidget(dlg);
  list->setStyleSheet(list_style(host.theme()));
  lay->addWidget(list, 1);

  auto* buttons = new QHBoxLayout;
  QPushButton* toggle_btn =
      color_button(QStringLiteral("✔️ Marquer Fait/À faire"), BLUE, {.height = 42, .parent = dlg});
  QPushButton* delete_btn =
      color_button(QStringLiteral("🗑️ Supprimer"), RED, {.height = 42, .parent = dlg});
  buttons->addWidget(toggle_btn, 1);
  buttons->addWidget(delete_btn, 1);
  lay->addLayout(buttons);

  // The dialog is the context of these connections, but the handlers use this object, so it must
  // live as long as the dialog can send signals. A double click needs no index of its own: it has
  // already made its row current.
  QObject::connect(entry, &QLineEdit::returnPressed, dlg, [this] { add(); });
  QObject::connect(add_btn, &QPushButton::clicked, dlg, [this] { add(); });
  QObject::connect(toggle_btn, &QPushButton::clicked, dlg, [this] { toggle(); });
  QObject::connect(delete_btn, &QPushButton::clicked, dlg, [this] { remove(); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, dlg, [this] { toggle(); });

  refresh();
  entry->setFocus();
}

// Clearing the list loses the current row, so a caller that wants to keep it must pass it in. With
// the default of -1, or a row past the end, nothing is selected, and toggle and remove then do
// nothing.
void TodoWindow::refresh(int selected) {
  list->clear();
  const Json& tasks = host_.state().tasks;
  // Anything but an array is shown as an empty list.
  if (tasks.is_array())
    for (const Json& t : tasks)
      list->addItem((task_done(t) ? QStringLiteral("✅  ") : QStringLiteral("⏳  ")) + task_text(t));
  if (selected >= 0 && selected < list->count())
    list->setCurrentRow(selected);
  else
    list->setCurrentRow(-1);
}

void TodoWindow::save() {
  host_.state().save_tasks(frame_.dialog);
}

void TodoWindow::add() {
  QString text = entry->text().trimmed();
  // A text made only of spaces adds no task and leaves the entry as it is.
  if (text.isEmpty()) return;
  Json& tasks = host_.state().tasks;
  // push_back needs an array, so any other value is replaced by an empty one before the first task
  // goes in.
  if (!tasks.is_array()) tasks = Json::array();
  tasks.push_back(Json{{"text", text.toStdString()}, {"done", false}});
  save();
  entry->clear();
  refresh();
}

void TodoWindow::toggle() {
  Json& tasks = host_.state().tasks;
  int i = list->currentRow();
  // currentRow is -1 when no row is selected. The upper bound protects the index should the array
  // be shorter than the list.
  if (!tasks.is_array() || i < 0 || i >= static_cast<int>(tasks.size())) return;
  Json& task = tasks[static_cast<size_t>(i)];
  // Worked out before the next line may replace the element. A bare number in the array reads as
  // not done, so it becomes an object with an empty text and "done" true.
  bool done = !task_done(task);
  if (!task.is_object()) task = Json{{"text", ""}};
  task["done"] = done;
  save();
  // The row is selected again, so pressing the button twice brings the same task back to its first
  // state.
  refresh(i);
}

void TodoWindow::remove() {
  Json& tasks = host_.state().tasks;
  int i = list->currentRow();
  if (!tasks.is_array() || i < 0 || i >= static_cast<int>(tasks.size())) return;
  // Later tasks move down by one index, so the rows must be rebuilt before any of them is used
  // again. No row is selected afterwards, so a second press does not delete the next task.
  tasks.erase(tasks.begin() + i);
  save();
  refresh();
}

void todo_dialog(ToolWindowsHost& host) {
  TodoWindow window(host);
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
}

}  // namespace korvane

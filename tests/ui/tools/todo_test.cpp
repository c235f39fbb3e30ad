/*
 * Exercises the to-do window through its entry field, list and methods, then compares the rows
 * shown with the tasks in memory or in the file. Changes act on the list's current row, and the
 * file is read back after each kind of change to see that it was saved without closing the window.
 */
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <fstream>

#include "tools_fixture.h"
#include "ui/tools/tool_windows.h"

namespace korvane::testing {
namespace {

using Todo = ToolsTest;

// Pending writes are finished before reading, otherwise the file could still hold the tasks from
// before the last change.
Json tasks_on_disk(AppState& st) {
  st.finish_writes();
  std::ifstream in(st.tasks_file());
  return Json::parse(in);
}

QStringList rows(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

TEST_F(Todo, FrameSizeFollowsTheAvailableArea) {
  struct Case {
    QRect area;
    QSize size;
  } cases[] = {{{0, 0, 1280, 680}, {520, 620}}, {{0, 0, 500, 560}, {460, 500}}};
  for (const auto& c : cases) {
    set_screen_area([&](const QWidget*) { return c.area; });
    TodoWindow w(*host);
    std::unique_ptr<QDialog> owned(w.dialog());
    EXPECT_EQ(w.dialog()->size(), c.size) << c.area.width();
    int l, t, r, b;
    w.dialog()->layout()->getContentsMargins(&l, &t, &r, &b);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({22, 18, 22, 16}));
  }
}

TEST_F(Todo, AddToggleDeleteAreSavedAtOnce) {
  TodoWindow w(*host);
  std::unique_ptr<QDialog> owned(w.dialog());
  w.entry->setText("   ");
  w.add();
  EXPECT_EQ(w.entry->text(), "   ");
  EXPECT_EQ(w.list->count(), 0);

  for (const char* text : {"  Lire le cours  ", "QCM", "QCM"}) {
    w.entry->setText(text);
    emit w.entry->returnPressed();
  }
  EXPECT_TRUE(w.entry->text().isEmpty());
  EXPECT_EQ(w.list->currentRow(), -1);
  EXPECT_EQ(rows(w.list), QStringList({"⏳  Lire le cours", "⏳  QCM", "⏳  QCM"}));
  EXPECT_EQ(tasks_on_disk(*st), Json::parse(R"([{"text":"Lire le cours","done":false},
      {"text":"QCM","done":false},{"text":"QCM","done":false}])"));

  // Two tasks have the same text, so this shows that a change goes by row: toggling row 1 must
  // leave the selection there.
  w.list->setCurrentRow(1);
  w.toggle();
  EXPECT_EQ(w.list->currentRow(), 1);
  EXPECT_EQ(rows(w.list)[1], "✅  QCM");
  EXPECT_EQ(tasks_on_disk(*st)[1]["done"], true);
  w.toggle();
  EXPECT_EQ(w.list->currentRow(), 1);
  EXPECT_EQ(tasks_on_disk(*st)[1]["done"], false);

  w.list->setCurrentRow(2);
  w.remove();
  EXPECT_EQ(w.list->currentRow(), -1);
  // The removal left no current row, and without one both calls do nothing: two tasks remain on
  // disk.
  w.remove();
  w.toggle();
  EXPECT_EQ(tasks_on_disk(*st), Json::parse(R"([{"text":"Lire le cours","done":false},
      {"text":"QCM","done":false}])"));
}

TEST_F(Todo, OddStoredElementsShowAnEmptyText) {
  // The elements are a bare number, a text and a `done` of the wrong type, a missing text, and a
  // sound task; "yes" is not a boolean and shows as not done.
  st->tasks = Json::parse(R"([7, {"text": 5, "done": "yes"}, {"done": true}, {"text": "Anatomie"}])");
  TodoWindow w(*host);
  std::unique_ptr<QDialog> owned(w.dialog());
  EXPECT_EQ(rows(w.list), QStringList({"⏳  ", "⏳  ", "✅  ", "⏳  Anatomie"}));
  for (int i : {0, 3}) {
    w.list->setCurrentRow(i);
    w.toggle();
  }
  EXPECT_EQ(rows(w.list)[0], "✅  ");
  EXPECT_EQ(st->tasks[3], Json::parse(R"({"text":"Anatomie","done":true})"));
}

}  // namespace
}  // namespace korvane::testing

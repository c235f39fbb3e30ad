#pragma once

// What the student does to the dashboard's tree and table, sent as the window system sends it,
// and the rows of the tree found by what they stand for.

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>

#include "ui/dashboard/module_tree.h"

namespace korvane::testing {

// A right click at `at` on a view's viewport: the view asks for its context menu there.
inline void context_click(QWidget* viewport, QPoint at) {
  QContextMenuEvent ev(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport, &ev);
}

// A left click in the middle of a header's section.
inline void click_section(QHeaderView& header, int section) {
  const QPoint at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                  header.height() / 2);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The tree's row of a key (a module, a folder or a course folder), null when none shows it.
inline QTreeWidgetItem* tree_row(QTreeWidget& tree, const std::string& key) {
  const QString wanted = QString::fromStdString(key);
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->data(0, ROLE_KEY).toString() == wanted) return *it;
  return nullptr;
}

// How many rows of the tree stand for a key (every row but the section headers).
inline int keyed_rows(QTreeWidget& tree) {
  int n = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) n += (*it)->data(0, ROLE_KEY).isValid() ? 1 : 0;
  return n;
}

}  // namespace korvane::testing

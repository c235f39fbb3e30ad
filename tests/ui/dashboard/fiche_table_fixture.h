#pragma once

#include <QApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyleFactory>
#include <memory>
#include <set>

#include "core/dashboard/fiche_rows.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/theme.h"

namespace korvane::testing {

// n records as the page builds them: index i, number i + 1, alternating kinds and due states.
inline FicheRows fiche_rows(int n, int index_base = 0) {
  static const char* const states[] = {"late", "today", "future", "none"};
  static const char* const dues[] = {"En retard · 02/03", "Aujourd'hui", "Dans 4 j", "—"};
  FicheRows out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto row = std::make_shared<FicheRow>();
    row->index = index_base + i;
    row->module = "Anatomie";
    row->fiche = make_fiche({{"question", "Question " + std::to_string(i)}});
    row->number = index_base + i + 1;
    row->kind = i % 2 ? QStringLiteral("Cas clinique") : QStringLiteral("Q/R");
    row->kind_color = i % 2 ? QStringLiteral("#F59E0B") : QStringLiteral("#0EA5E9");
    row->fav = i % 3 == 0;
    row->text = QStringLiteral("Quelle artère vascularise le nœud sinusal ? (question %1)").arg(i);
    row->due = dues[i % 4];
    row->due_state = states[i % 4];
    out.push_back(std::move(row));
  }
  return out;
}

// Sends a mouse event to the view's viewport at the centre of a cell (or at a point).
inline void mouse(FicheView& view, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF global = view.viewport()->mapToGlobal(QPointF(pos));
  QMouseEvent ev(type, QPointF(pos), global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                 mods);
  QApplication::sendEvent(view.viewport(), &ev);
}
inline QPoint cell(const FicheView& view, int row, int col) {
  return view.visualRect(view.model()->index(row, col)).center();
}
inline void press(FicheView& view, int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  mouse(view, QEvent::MouseButtonPress, cell(view, row, col), Qt::LeftButton, mods);
}
inline void release(FicheView& view, QPoint pos) {
  mouse(view, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}
inline void drag_to(FicheView& view, QPoint pos) {
  mouse(view, QEvent::MouseMove, pos, Qt::LeftButton);
}

// Ticks rows a to b, both included, as a selection made by any gesture would.
inline void tick_rows(FicheView& view, int a, int b) {
  const QItemSelection range(view.model()->index(a, 0),
                             view.model()->index(b, view.model()->columnCount() - 1));
  view.selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline std::set<int> ticked(const FicheView& view) {
  std::set<int> out;
  for (const QModelIndex& i : view.selectionModel()->selectedRows()) out.insert(i.row());
  return out;
}

// A table of `rows` rows, 900 px wide, tall enough to show `visible` rows, shown offscreen.
struct TableFixture {
  Theme theme{"clair"};
  std::unique_ptr<FicheTable> table;
  explicit TableFixture(int rows = 12, int visible = 8, std::vector<FicheAction> actions = {}) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    table = std::make_unique<FicheTable>(theme, actions);
    table->resize(900, 36 + visible * 50 + 2 + 44);
    table->show();
    table->set_rows(fiche_rows(rows));
    QApplication::processEvents();
  }
};

}  // namespace korvane::testing

#pragma once

#include <QStyledItemDelegate>

namespace korvane {

class FicheTable;

// Paints every cell of the card table from its row record and the table's palette: background
// (plain, hovered, ticked), tick box, star with its pop scale, number, type and due pills, the
// question cut to the column, and a rule under unticked rows.
class FicheDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit FicheDelegate(FicheTable* table);
  FicheTable* table;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace korvane

/*
 * Serves the row records to the view and the delegate through Qt's table model interface. Rows
 * come in whole, through a model reset; data() then gives plain texts for display, hints for
 * tooltips and the record itself for painting. Header texts come from COLS, except where
 * head_check and head_kind replace them.
 */
#include "ui/dashboard/fiche_model.h"

#include "ui/kit/shown_text.h"

namespace korvane {

FicheModel::FicheModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both members change inside the reset, so whoever reacts to its end sees the new rows with their
// own text. The reset also makes the view's selection model drop its selection.
void FicheModel::set_rows(LazyFicheRows rows, const QString& empty_text) {
  beginResetModel();
  rows_ = std::move(rows);
  empty_text_ = empty_text;
  endResetModel();
}

int FicheModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a cell, and a flat table has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FicheModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(COLS.size());
}

QVariant FicheModel::data(const QModelIndex& index, int role) const {
  // The range is checked before the access below, which is what makes a record not yet made.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FicheRowRef& row = rows_[static_cast<size_t>(index.row())];
  if (!row) return {};
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole:
      switch (col) {
        case C_NUM:
          return QString(QStringLiteral("Fiche ") + QString::number(row->number));
        case C_KIND:
          return row->kind;
        case C_TEXT:
          return row->text;
        case C_DUE:
          return row->due;
        default:
          return QString();
      }
    case Qt::ToolTipRole:
      // A double-click browses rather than edits: the row says so, and where the editor is.
      if (col == C_TEXT) return QString(shown::line(row->text) + QStringLiteral("\n\n") + OPEN_HINT);
      if (col == C_NUM || col == C_KIND || col == C_DUE) return OPEN_HINT;
      if (col == C_STAR)
        return row->fav ? QStringLiteral("Retirer des favoris") : QStringLiteral("Ajouter aux favoris");
      return {};
    case Qt::UserRole:
      return QVariant::fromValue(row);
    default:
      return {};
  }
}

QVariant FicheModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      // With a type "QCM" the header reads "▸ QCM"; with none, or an empty one, it falls back to
      // the text in COLS.
      if (section == C_KIND && head_kind && !head_kind->isEmpty())
        return QString(QStringLiteral("▸ ") + *head_kind);
      if (section == C_CHECK) return head_check;
      return COLS[static_cast<size_t>(section)];
    case Qt::ToolTipRole:
      if (section == C_KIND)
        return QStringLiteral(
            "Cliquez\u00a0: un seul type à la fois (Q/R, Cloze, Cas clinique, QCM, Occlusion…) ; après le "
            "dernier, toutes les fiches reviennent dans leur ordre.");
      if (section == C_CHECK) return QStringLiteral("Tout cocher / tout décocher (Ctrl+A)");
      return {};
    case Qt::TextAlignmentRole:
      if (section == C_CHECK) return static_cast<int>(Qt::AlignCenter);
      return {};
    default:
      return {};
  }
}

}  // namespace korvane

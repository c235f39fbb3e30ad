#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <optional>

#include "core/dashboard/fiche_rows.h"

Q_DECLARE_METATYPE(korvane::FicheRowRef)

namespace korvane {

inline constexpr int C_CHECK = 0;
inline constexpr int C_STAR = 1;
inline constexpr int C_NUM = 2;
inline constexpr int C_KIND = 3;
inline constexpr int C_TEXT = 4;
inline constexpr int C_DUE = 5;
// Header texts in column order; the tick column shows head_check instead.
inline const std::array<QString, 6> COLS = {QString(),
                                            QStringLiteral("★"),
                                            QStringLiteral("N°"),
                                            QStringLiteral("TYPE"),
                                            QStringLiteral("QUESTION"),
                                            QStringLiteral("ÉCHÉANCE")};
// What opening a row does (double-click or Enter), told on the row itself.
inline const QString OPEN_HINT = QStringLiteral(
    "Double-clic ou Entrée\u00a0: parcourir en mode libre à partir de cette fiche (« ✏  Modifier » "
    "pour la changer)");

// The card table's model: a read-only layer over the page's row records, which it shares rather
// than copies, each made when first asked for. Everything visual is painted from the record given
// under Qt::UserRole.
class FicheModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FicheModel(QObject* parent = nullptr);

  // Replaces the rows and the empty-table text in one reset.
  void set_rows(LazyFicheRows rows, const QString& empty_text = {});
  // Every row, each made if it was not yet.
  const FicheRows& rows() const { return rows_.all(); }
  const FicheRowRef& row(size_t i) const { return rows_[i]; }
  const LazyFicheRows& listing() const { return rows_; }
  const QString& empty_text() const { return empty_text_; }

  // Set by the table, which announces each change with headerDataChanged.
  QString head_check = QStringLiteral("☐");
  std::optional<QString> head_kind;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  LazyFicheRows rows_;
  QString empty_text_;
};

}  // namespace korvane

#pragma once

// The text field of every card text: bold, colours, highlight, cloze holes, bullet lists and bar
// tables, all as character formats or plain text of its document. Pastes and drops never bring
// rich text: plain text is inserted and pictures go to the field's image sink. A text that would
// take the field past what a card holds is refused whole.

#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <optional>
#include <utility>

#include "core/storage/fiche.h"

class QDialog;
class QMenu;
class QMimeData;
class QTextBlock;

namespace korvane {

class Theme;

// A list item begins with these two characters.
inline const QString BULLET = QStringLiteral("\u2022 ");

class RichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichEdit(const Theme& theme, int min_height = 70, int size = 14, QWidget* parent = nullptr);

  // Receives the stored paths of the pictures a paste or drop brought; none: no picture handling.
  std::function<void(const QStringList&)> image_sink;

  void toggle_bullets();
  void insert_table(int rows, int cols);
  bool add_table_row();
  bool add_table_column();
  // The rows of the table around the cursor, empty outside a table.
  std::vector<QTextBlock> table_rows() const;

  void make_hole();
  void apply_tag(const QString& tag);
  // A "#RRGGBB" colour, or none (an empty text too) for the normal text colour.
  void apply_color(const std::optional<QString>& hexcol);
  void clear_tags();

  // Replaces the field's text and formats, with an empty undo history and the cursor at the end;
  // a text too long to lay out at once keeps the cursor at its start (see WHOLE_LAYOUT).
  void load(const Json& data);
  Json extract() const;
  void clear_all();

  // The menu a right click shows (built anew each time; the caller owns it).
  QMenu* build_context_menu();

 signals:
  void focused(RichEdit* self);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Lines break between words, or anywhere while the field holds (or is about to take) a run of
  // characters too long for any line, whose word-by-word layout would grow with its square.
  void _fit_wrap(QStringView incoming = {});
  bool _loading = false;  // a card's text is being put in: its wrapping is chosen once it is in
  // The blocks the selection touches (the cursor's block alone without a selection).
  std::vector<QTextBlock> _selected_blocks() const;
  // The rows of the table around the cursor, empty outside a table.
  std::vector<QTextBlock> _table_rows() const;
};

// Asks for the size of a new table: (rows with the header, columns), or none when cancelled.
std::optional<std::pair<int, int>> ask_table(QWidget* parent);
// Adds the "▦  Tableau" submenu for `edit` to `menu` and returns it.
QMenu* table_menu(RichEdit* edit, QMenu* menu);

}  // namespace korvane

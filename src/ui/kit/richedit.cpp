/*
 * A text field whose bold, highlight and colours are character formats, while its bullets, holes
 * and tables are ordinary characters in the text. load puts styled Json into the document and
 * extract reads it back; between the two, keys and menu entries call the same editing methods,
 * which work from the field's cursor. Pasted pictures leave through image_sink, and pasted text
 * passes a length check first. The wrap mode follows the longest run without a space, and is set
 * before large text goes in, so that its layout starts in the right mode.
 */
#include "ui/kit/richedit.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "core/cards/card_form.h"
#include "core/images/intake.h"
#include "core/text/codepoints.h"
#include "core/text/richtext.h"
#include "core/text/styled_doc.h"
#include "ui/kit/modal.h"
#include "ui/kit/palette.h"
#include "ui/kit/picture_intake.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// A table row of n cells: "| a | b |".
QString table_line(const QStringList& cells) {
  return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Two cells give "| … | … |".
QString body_line(int n) {
  QStringList cells;
  for (int i = 0; i < n; ++i) cells << QStringLiteral("\u2026");
  return table_line(cells);
}

bool is_row(const QTextBlock& b) {
  // The validity test ends the walks over neighbouring lines: the block before the first and the
  // one after the last are invalid.
  return b.isValid() && richtext::is_table_row(b.text());
}

// Far wider than any field: a run this long without a space cannot end on a word's boundary.
constexpr qsizetype UNBROKEN_RUN = 1000;

bool has_unbroken_run(QStringView text) {
  // Counts UTF-16 units and stops at the first run that reaches the limit, so an ordinary text is
  // read to its end.
  qsizetype run = 0;
  for (const QChar c : text) {
    if (c.isSpace())
      run = 0;
    else if (++run >= UNBROKEN_RUN)
      return true;
  }
  return false;
}

// The longest text (UTF-16 units) laid out at once when the field takes it, its cursor then going
// to its end: some tenth of a second with colour emoji. A longer one is laid out a part at a time
// while the window goes on (its colour emoji alone would hold the window for seconds), and the
// cursor stays at its start, whose place asks for no more than the first lines.
constexpr int WHOLE_LAYOUT = 100'000;

// The code points of `text` (an emoji counts once).
qsizetype code_points(QStringView text) {
  qsizetype n = 0;
  // A surrogate pair counts through its high half only: a letter and an emoji are three units and
  // give 2.
  for (const QChar c : text) n += c.isLowSurrogate() ? 0 : 1;
  return n;
}

}  // namespace

RichEdit::RichEdit(const Theme& theme, int min_height, int size, QWidget* parent) : QTextEdit(parent) {
  const auto c = [&](const char* role) { return theme.role(role); };
  // Text coming from elsewhere brings no formatting of its own; formats come from load and the
  // methods below.
  setAcceptRichText(false);
  setUndoRedoEnabled(true);
  // Tab moves to the next widget instead of going into the text.
  setTabChangesFocus(true);
  setFont(korvane::font(size));
  setMinimumHeight(min_height);
  setStyleSheet(QStringLiteral("QTextEdit { background: ") + c("bg_main") + QStringLiteral("; color: ") +
                c("fg_text") + QStringLiteral("; border: 1px solid ") + c("border") +
                QStringLiteral("; border-radius: 10px; padding: 6px; selection-background-color: ") +
                c("accent") +
                QStringLiteral("; selection-color: white; }QTextEdit:focus { border: 1px solid ") +
                c("accent") + QStringLiteral("; }"));
  // Back to breaking between words once the long run is gone.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    // The test of the mode comes first so that ordinary typing doesn't scan the whole text at each
    // change. While load runs, the flag keeps this from settling the mode halfway.
    if (!_loading && wordWrapMode() == QTextOption::WrapAnywhere) _fit_wrap();
  });
}

void RichEdit::_fit_wrap(QStringView incoming) {
  // The incoming text is not in the document yet; looking at it here lets the mode be set before
  // its insertion.
  const bool anywhere = has_unbroken_run(incoming) || has_unbroken_run(toPlainText());
  const auto mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void RichEdit::focusInEvent(QFocusEvent* e) {
  QTextEdit::focusInEvent(e);
  emit focused(this);
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
  // Without a sink, pictures fall under QTextEdit's own rule. With one, this answer is what lets
  // such a paste or drop reach insertFromMimeData.
  if (image_sink && images::mime_has_images(source)) return true;
  return QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
  if (!source) return;
  // Pictures are tried before text, so content that offers both is taken as pictures.
  if (image_sink && images::mime_has_images(source)) {
    // Taken in on a worker: the paste returns at once, and the sink hears of the pictures later.
    take_in_pictures(this, source, {}, [this](const QStringList& paths) {
      // The sink is tested again because this runs later, when it may have been taken away.
      if (!paths.isEmpty() && image_sink)
        image_sink(paths);
      else
        toast(this, NO_PICTURE_TAKEN, 3500);
    });
    return;
  }
  if (image_sink && images::web_image_link(source)) {
    toast(this,
          QStringLiteral(
              "🌐 Image d'un site\u00a0: clic droit sur l'image → « Copier l'image », puis Ctrl + V ici"),
          4500);
    // Leaving here keeps the link from being inserted as text.
    return;
  }
  if (!source->hasText()) return;
  const QString text = source->text();
  const QTextCursor cur = textCursor();
  // The plain text has one unit per document position, line breaks included, so the cursor's
  // positions can index it directly.
  const QString kept = toPlainText();
  const qsizetype replaced =
      code_points(QStringView(kept).mid(cur.selectionStart(), cur.selectionEnd() - cur.selectionStart()));
  // Judges the length the text would have afterwards: 100 characters with 30 of them selected and
  // 50 pasted count as 120. A paste that goes over is refused whole, not cut.
  if (code_points(kept) - replaced + code_points(text) > cards::MAX_TEXT_CHARS) {
    warn(window(), cards::TEXT_TOO_LONG_TITLE, cards::TEXT_TOO_LONG);
    return;
  }
  _fit_wrap(text);
  insertPlainText(text);
}

// ---------------------------------------------------------------- loading and extraction

void RichEdit::load(const Json& styled) {
  // Laid out breaking anywhere, then as the text asks: a long run never meets the slow layout.
  setWordWrapMode(QTextOption::WrapAnywhere);
  // Putting the text in fires contentsChanged, whose handler would otherwise look for a new wrap
  // mode before the formats are in.
  _loading = true;
  const richtext::TaggedText tagged = richtext::char_tags(styled);
  // Put in by the field, which sets its cursor aside meanwhile and then at the start: a cursor
  // carried along to the end would ask for the place of the last line, that is for the layout of
  // the whole text at once. The text comes in with no format, whatever the cursor last held.
  setCurrentCharFormat(QTextCharFormat());
  setPlainText(text::to_qstring(tagged.text));
  // The formats go onto characters already in the document, so the text has to come first.
  richtext::put_formats(*document(), tagged);
  _loading = false;
  _fit_wrap();
  // The count includes the closing paragraph separator: a text of 99,999 units still sends the
  // cursor to the end, one of 100,000 leaves it at the start.
  if (document()->characterCount() > WHOLE_LAYOUT) return;
  QTextCursor cur = textCursor();
  cur.movePosition(QTextCursor::End);
  setTextCursor(cur);
}

Json RichEdit::extract() const {
  return richtext::extract_styled(*document());
}

void RichEdit::clear_all() {
  clear();
  // Keeps a bold or colour of the old text from passing to what is typed next.
  setCurrentCharFormat(QTextCharFormat());
}

// ---------------------------------------------------------------- character formats and holes

void RichEdit::apply_tag(const QString& tag) {
  QTextCursor cur = textCursor();
  if (!cur.hasSelection()) return;
  QTextCharFormat fmt;
  const std::string t = tag.toStdString();
  // The format holds just the one property the tag stands for. A tag that is neither bold,
  // highlight nor a known colour name changes nothing.
  if (t == "bold")
    fmt.setFontWeight(richtext::BOLD_W);
  else if (t == "highlight")
    fmt.setBackground(QColor(QString::fromLatin1(richtext::HIGHLIGHT_BG.data())));
  else if (auto it = richtext::TAG_COLORS().find(t); it != richtext::TAG_COLORS().end())
    fmt.setForeground(QColor(it->second));
  else
    return;
  // Merging keeps the other properties, so bold put on red text leaves it red. It is no toggle: a
  // second call leaves the text bold.
  cur.mergeCharFormat(fmt);
}

void RichEdit::apply_color(const std::optional<QString>& hexcol) {
  QTextCursor cur = textCursor();
  if (!cur.hasSelection()) return;
  // An empty string counts as no colour, like a missing one.
  if (hexcol && !hexcol->isEmpty()) {
    QTextCharFormat fmt;
    fmt.setForeground(QColor(*hexcol));
    cur.mergeCharFormat(fmt);
    return;
  }
  // Merging can set a property but not take one away, so going back to the normal colour rewrites
  // the format of each character. Going one at a time lets every character keep its own weight and
  // highlight.
  const int a = cur.selectionStart(), b = cur.selectionEnd();
  QTextCursor one(document());
  // The edit block makes the whole loop one step to undo, although another cursor does the
  // changes.
  cur.beginEditBlock();
  for (int p = a; p < b; ++p) {
    one.setPosition(p);
    // A cursor reports the format of the character before it, so it has to stand after character
    // p, not on it.
    one.setPosition(p + 1, QTextCursor::KeepAnchor);
    QTextCharFormat fmt = one.charFormat();
    fmt.clearForeground();
    one.setCharFormat(fmt);
  }
  cur.endEditBlock();
}

void RichEdit::clear_tags() {
  QTextCursor cur = textCursor();
  if (!cur.hasSelection()) return;
  // Replaces the format as a whole, so weight, highlight and colour go together. Bullets, holes
  // and table bars are text and stay.
  cur.setCharFormat(QTextCharFormat());
}

void RichEdit::make_hole() {
  QTextCursor cur = textCursor();
  if (!cur.hasSelection()) return;
  const QString sel = cur.selectedText();
  int lead = 0, trail = 0;
  while (lead < sel.size() && sel[lead] == u' ') ++lead;
  // A selection of spaces alone makes no hole.
  if (lead == sel.size()) return;
  while (trail < sel.size() && sel[sel.size() - 1 - trail] == u' ') ++trail;
  // The braces hug the words and leave the outer spaces outside. With " cat " selected from 4 to
  // 9, a is 5 and b is 8.
  const int a = cur.selectionStart() + lead, b = cur.selectionEnd() - trail;
  cur.beginEditBlock();
  // The closing braces go in first: inserting at the end leaves the start position valid. Moving
  // the cursor also drops the selection, which insertText would otherwise replace.
  cur.setPosition(b);
  cur.insertText(QStringLiteral("}}"));
  cur.setPosition(a);
  cur.insertText(QStringLiteral("{{"));
  cur.endEditBlock();
  // Two braces on each side push the end four further: with b at 8 the cursor goes to 12, just
  // after the closing pair.
  cur.setPosition(b + 4);
  setTextCursor(cur);
}

// ---------------------------------------------------------------- keys, lists and tables

void RichEdit::keyPressEvent(QKeyEvent* e) {
  const auto mods = e->modifiers();
  if ((mods & Qt::ControlModifier) && e->key() == Qt::Key_B) {
    apply_tag(QStringLiteral("bold"));
    return;
  }
  // Both modifiers are required, so plain Ctrl+C still reaches the base class and copies.
  if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier) && e->key() == Qt::Key_C) {
    make_hole();
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    QTextCursor cur = textCursor();
    const QString line = cur.block().text();
    if (line.startsWith(BULLET)) {
      // Enter on a bullet with nothing after it ends the list: the line is emptied and no new one
      // is added. The prefix is taken to be two characters long, here and in toggle_bullets.
      if (line.mid(2).trimmed().isEmpty()) {
        cur.movePosition(QTextCursor::StartOfBlock);
        cur.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cur.removeSelectedText();
      } else {
        // The line break starts a new block, so text right of the cursor moves down behind the new
        // bullet.
        cur.insertText(QStringLiteral("\n") + BULLET);
      }
      setTextCursor(cur);
      return;
    }
  }
  QTextEdit::keyPressEvent(e);
}

std::vector<QTextBlock> RichEdit::_selected_blocks() const {
  const QTextCursor cur = textCursor();
  // Without a selection both ends are the cursor, which gives its one line. A selection ending at
  // the very start of a line includes that line.
  QTextBlock b = document()->findBlock(cur.selectionStart());
  const QTextBlock last = document()->findBlock(cur.selectionEnd());
  std::vector<QTextBlock> out;
  for (; b.isValid(); b = b.next()) {
    out.push_back(b);
    if (b == last) break;
  }
  return out;
}

void RichEdit::toggle_bullets() {
  const std::vector<QTextBlock> blocks = _selected_blocks();
  std::vector<QTextBlock> filled;
  for (const QTextBlock& b : blocks)
    if (!b.text().trimmed().isEmpty()) filled.push_back(b);
  // Bullets are taken off only when every line with text has one; blank lines have no say. The
  // test for empty is needed because all_of is true of an empty list.
  const bool remove = !filled.empty() && std::all_of(filled.begin(), filled.end(), [](const QTextBlock& b) {
    return b.text().startsWith(BULLET);
  });
  // Block positions move as prefixes go in: take the block numbers first.
  std::vector<int> numbers;
  for (const QTextBlock& b : blocks) numbers.push_back(b.blockNumber());
  QTextCursor cur(document());
  cur.beginEditBlock();
  for (int n : numbers) {
    // Looked up again on each turn, since the position has moved by the prefixes added or removed
    // above it. The line numbers hold, as no line is added or removed.
    const QTextBlock b = document()->findBlockByNumber(n);
    if (remove) {
      if (!b.text().startsWith(BULLET)) continue;
      cur.setPosition(b.position());
      cur.setPosition(b.position() + 2, QTextCursor::KeepAnchor);
      cur.removeSelectedText();
    } else if (!b.text().trimmed().isEmpty() || blocks.size() == 1) {
      // Blank lines within a longer selection are passed over, but a blank line on its own gets a
      // bullet, which starts a list.
      cur.setPosition(b.position());
      cur.insertText(BULLET);
    }
  }
  cur.endEditBlock();
}

void RichEdit::insert_table(int rows, int cols) {
  QStringList head;
  for (int i = 1; i <= cols; ++i) head << QStringLiteral("Titre ") + QString::number(i);
  QStringList lines{table_line(head)};
  // The row count includes the heading: 3 rows give a heading and two body lines. At least one
  // body line is always made.
  for (int i = 0; i < std::max(1, rows - 1); ++i) lines << body_line(cols);
  QTextCursor cur = textCursor();
  const bool at_start = cur.atBlockStart();
  // At the end of a line that another line follows, the existing break already closes the table.
  // Anywhere else a break is added, so that the rest of the line doesn't run on from the last row.
  const bool after_empty = cur.atBlockEnd() && cur.block().next().isValid();
  const QString before = at_start ? QString() : QStringLiteral("\n");
  const QString after = after_empty ? QString() : QStringLiteral("\n");
  cur.beginEditBlock();
  cur.insertText(before + lines.join(u'\n') + after);
  cur.endEditBlock();
  // Steps back over the added break, which leaves the cursor in the last row, inside the table.
  if (!after.isEmpty()) cur.movePosition(QTextCursor::Left);
  setTextCursor(cur);
}

std::vector<QTextBlock> RichEdit::table_rows() const {
  return _table_rows();
}

std::vector<QTextBlock> RichEdit::_table_rows() const {
  // From the cursor's line, goes up to the first row and then collects down to the last, so the
  // heading comes first. The result is empty when the cursor stands outside a table.
  QTextBlock b = textCursor().block();
  if (!is_row(b)) return {};
  while (is_row(b.previous())) b = b.previous();
  std::vector<QTextBlock> out;
  for (; is_row(b); b = b.next()) out.push_back(b);
  return out;
}

bool RichEdit::add_table_row() {
  const QTextBlock b = textCursor().block();
  if (!is_row(b)) return false;
  // A row has one bar more than it has cells: "| a | b |" has 3 bars, so the new row gets 2 cells.
  const int bars = int(b.text().trimmed().count(u'|'));
  QTextCursor cur(b);
  // Going to the end of the line first keeps the row whole wherever the cursor stood in it; the
  // new row comes right below.
  cur.movePosition(QTextCursor::EndOfBlock);
  cur.insertText(QStringLiteral("\n") + body_line(std::max(1, bars - 1)));
  setTextCursor(cur);
  return true;
}

bool RichEdit::add_table_column() {
  const std::vector<QTextBlock> rows = _table_rows();
  if (rows.empty()) return false;
  std::vector<int> numbers;
  for (const QTextBlock& b : rows) numbers.push_back(b.blockNumber());
  QTextCursor cur(document());
  // All rows grow within one edit block, so one undo takes the whole column away.
  cur.beginEditBlock();
  for (size_t i = 0; i < numbers.size(); ++i) {
    const QTextBlock b = document()->findBlockByNumber(numbers[i]);
    // A block's length counts its separator, so one less is the end of its text, just after the
    // last bar.
    cur.setPosition(b.position() + b.length() - 1);
    // The first row is the heading and gets a title, the others the placeholder of body_line.
    cur.insertText(i == 0 ? QStringLiteral(" Titre |") : QStringLiteral(" \u2026 |"));
  }
  cur.endEditBlock();
  return true;
}

// ---------------------------------------------------------------- menus

std::optional<std::pair<int, int>> ask_table(QWidget* parent) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("Insérer un tableau"));
  auto* form = new QFormLayout(&dlg);
  auto* rows = new QSpinBox(&dlg);
  rows->setObjectName("rows");
  // Two rows are the heading and one body line, the least that insert_table makes.
  rows->setRange(2, 40);
  rows->setValue(3);
  auto* cols = new QSpinBox(&dlg);
  cols->setObjectName("cols");
  cols->setRange(1, 8);
  cols->setValue(2);
  form->addRow(QStringLiteral("Lignes (en-tête compris)\u00a0:"), rows);
  form->addRow(QStringLiteral("Colonnes\u00a0:"), cols);
  form->addRow(
      label(QStringLiteral("Écrivez dans les cases entre les barres « | ». La 1re ligne est l'en-tête.\n"
                           "Clic droit dans le tableau\u00a0: ajouter une ligne ou une colonne."),
            {.size = 11}));
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  form->addRow(box);
  // Leaving the dialog by any way but OK answers none, and the caller then inserts nothing.
  if (run_modal(dlg) != QDialog::Accepted) return std::nullopt;
  return std::pair{rows->value(), cols->value()};
}

QMenu* table_menu(RichEdit* edit, QMenu* menu) {
  QMenu* sub = menu->addMenu(QStringLiteral("▦  Tableau"));
  // The field is the context of these connections, so they end with it if it goes before the menu.
  QObject::connect(sub->addAction(QStringLiteral("Insérer un tableau…")), &QAction::triggered, edit, [edit] {
    if (auto size = ask_table(edit->window())) {
      edit->insert_table(size->first, size->second);
      // The dialog had taken the focus; this lets typing go on in the new table.
      edit->setFocus();
    }
  });
  // Read once, while the menu is built: the two entries suit the cursor's line of that moment, so
  // a menu kept for later would show them wrongly enabled or greyed.
  const bool inside = richtext::is_table_row(edit->textCursor().block().text());
  QAction* row = sub->addAction(QStringLiteral("➕  Ajouter une ligne"));
  QObject::connect(row, &QAction::triggered, edit, [edit] { edit->add_table_row(); });
  QAction* col = sub->addAction(QStringLiteral("➕  Ajouter une colonne"));
  QObject::connect(col, &QAction::triggered, edit, [edit] { edit->add_table_column(); });
  row->setEnabled(inside);
  col->setEnabled(inside);
  return sub;
}

QMenu* RichEdit::build_context_menu() {
  // The standard entries come first and the field's own follow. The menu returned belongs to the
  // caller.
  QMenu* menu = createStandardContextMenu();
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Gras")), &QAction::triggered, this,
          [this] { apply_tag(QStringLiteral("bold")); });
  QMenu* colors = palette_menu(menu, [this, menu](const OptColor& col) {
    // palette_menu closes just its own menu; the context menu around it has to be closed here, as
    // a click on a grid button triggers no menu action.
    menu->close();
    apply_color(col);
  });
  colors->setTitle(QStringLiteral("🎨 Couleur du texte"));
  menu->addMenu(colors);
  connect(menu->addAction(QStringLiteral("🖍️ Surligné Jaune")), &QAction::triggered, this,
          [this] { apply_tag(QStringLiteral("highlight")); });
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("[…] Faire un trou (Ctrl+Maj+C)")), &QAction::triggered, this,
          [this] { make_hole(); });
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("•  Liste à puces")), &QAction::triggered, this,
          [this] { toggle_bullets(); });
  table_menu(this, menu);
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("✖ Effacer les styles")), &QAction::triggered, this,
          [this] { clear_tags(); });
  return menu;
}

void RichEdit::contextMenuEvent(QContextMenuEvent* e) {
  // Built anew for each opening, so that its entries match the present selection and line, and
  // deleted once run_menu has returned.
  std::unique_ptr<QMenu> menu(build_context_menu());
  run_menu(*menu, e->globalPos());
}

}  // namespace korvane

/*
 * Rich text editor for a course page: it shows and sizes the page's pictures, takes in pasted
 * content, and applies headings, lists, tables and character styles. Pictures are stored in the
 * text by name, which path_of() resolves against images_dir, so that folder must be set before a
 * page with pictures is shown. Formatting goes through text cursors, grouped in edit blocks where
 * one command takes several steps, so that one undo reverts it. Annotating a picture and making a
 * card are left to the on_annotate and on_make_card callbacks; while these are unset, a
 * double-click keeps its usual effect and the card entry is absent.
 */
#include "ui/cours/cours_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/cours/html.h"
#include "core/cours/store.h"
#include "core/images/intake.h"
#include "core/threads/thread_pool.h"
#include "ui/kit/picture_intake.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::cours {

namespace {

// What follows a heading: size, weight and colour are all set, so that nothing of the heading
// carries over.
QTextCharFormat normal_text() {
  QTextCharFormat f;
  f.setFontPointSize(H_SIZES[0]);
  f.setFontWeight(400);
  f.setForeground(QColor(INK));
  return f;
}

// Display height from the file's aspect ratio, as a real number.
double height_for(const QImage& img, double width) {
  // An 800 × 600 picture shown 400 wide gets 600 * 400 / 800 = 300. The lower bound of 1 avoids a
  // division by zero on an empty image.
  return img.height() * width / std::max(1, img.width());
}

// A menu entry running `fn` while `ctx` lives.
QAction* entry(QMenu* menu, const QString& text, const QObject* ctx, std::function<void()> fn) {
  QAction* a = menu->addAction(text);
  QObject::connect(a, &QAction::triggered, ctx, std::move(fn));
  return a;
}

// An item holding only a picture is not empty: the picture stands in the text as an object
// character, which trimmed() keeps.
bool list_item_empty(const QTextBlock& b) {
  return b.textList() && b.text().trimmed().isEmpty();
}

// Takes one block out of its list; a block outside any list is left alone. Qt adds the list's
// indent to a block it removes, so the indent is reset to bring the line back to the left margin.
void leave_list(const QTextBlock& b) {
  QTextList* lst = b.textList();
  if (!lst) return;
  lst->remove(b);
  QTextCursor c(b);
  QTextBlockFormat bf = c.blockFormat();
  bf.setIndent(0);
  c.setBlockFormat(bf);
}

}  // namespace

QStringList page_families() {
  return QStringList{FONT_FAMILY} + FALLBACK_FAMILIES() + QStringList{QStringLiteral("DejaVu Sans")};
}

CoursEdit::CoursEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
  setUndoRedoEnabled(true);
  QFont f;
  f.setFamilies(page_families());
  f.setPointSizeF(12);
  document()->setDefaultFont(f);
  document()->setDocumentMargin(34);
  setStyleSheet(QStringLiteral("QTextEdit { background: ") + PAPER + QStringLiteral("; color: ") + INK +
                QStringLiteral("; border: 1px solid #CBD5E1; border-radius: 6px; selection-background-color: "
                               "#93C5FD; selection-color: ") +
                INK + QStringLiteral("; }"));
  setMinimumWidth(360);
}

QString CoursEdit::path_of(const QString& name) const {
  return image_path(name, images_dir);
}

// Gives a null image for an empty path or an unreadable file, which callers take as failure. The
// orientation stored in the file is applied, so the width and height used for sizing are those of
// the picture as seen.
QImage CoursEdit::decode(const QString& path) const {
  if (path.isEmpty()) return {};
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

// ---------------------------------------------------------------- pictures

QVariant CoursEdit::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource) {
    // Only the image rule decides which file a page shows: the base loader would also read a
    // relative name against the working folder.
    const QImage img = decode(path_of(name.toString()));
    if (img.isNull()) return {};
    // Kept in the document, so the next request for this name does not decode the file again.
    document()->addResource(type, name, img);
    return img;
  }
  return QTextEdit::loadResource(type, name);
}

void CoursEdit::preload_images(const QString& html) {
  const QStringList names = image_names(html);
  std::vector<QString> paths;
  for (const QString& name : names) paths.push_back(path_of(name));
  // Decoding is most of the time a page with pictures takes to show: a few threads share it, and
  // the document gets the pictures here, on its own thread.
  std::vector<QImage> images(paths.size());
  // Hands out each index once, so every thread writes to its own slot of `images` and no lock is
  // needed.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < paths.size();) images[i] = decode(paths[i]);
  };
  // The calling thread works too: 1 picture takes no helper, 5 take two, and 8 or more are capped
  // at three.
  const size_t helpers = std::min<size_t>(paths.size() / 2, 3);
  ThreadPool::Helpers pool = ThreadPool::shared().lend(unsigned(helpers), work);
  work();
  // The helpers use this function's locals by reference, so they must be done before the results
  // are read and before it returns.
  pool.wait();
  for (size_t i = 0; i < images.size(); ++i)
    if (!images[i].isNull()) document()->addResource(QTextDocument::ImageResource, QUrl(names[i]), images[i]);
}

// Inserts at the cursor and returns false, with the page unchanged, if the file cannot be decoded.
// A width of 0 or less means the default, and a picture is never enlarged: asking 500 for one 300
// wide gives 300. The resource is added before the insertion so that the layout finds it by name.
bool CoursEdit::insert_image(const QString& path, int width) {
  const QImage img = decode(path);
  if (img.isNull()) return false;
  const QString name = image_name(path, images_dir);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), img);
  const int w = std::min(width > 0 ? width : IMG_DEFAULT, img.width());
  QTextImageFormat f;
  f.setName(name);
  f.setWidth(w);
  f.setHeight(height_for(img, w));
  textCursor().insertImage(f);
  return true;
}

// Finds the picture at a point of the view. The nearest cursor position lies between two
// characters, and the picture may be on either side: for position 5 it tries the character from 5
// to 6, then the one from 4 to 5. The returned cursor has the picture selected, as resize_image()
// and replace_image() need.
std::optional<ImageHit> CoursEdit::image_at(const QPoint& pos) const {
  const int at = cursorForPosition(pos).position();
  const int n = document()->characterCount();
  for (int p : {at + 1, at}) {
    // The count includes the final paragraph mark, so n - 1 is the last valid position.
    if (p < 1 || p > n - 1) continue;
    QTextCursor c(document());
    c.setPosition(p - 1);
    c.setPosition(p, QTextCursor::KeepAnchor);
    // charFormat() describes the character before the position, which is why the position is put
    // after the character and the anchor before it.
    const QTextCharFormat f = c.charFormat();
    if (f.isImageFormat()) return ImageHit{c, f.toImageFormat()};
  }
  return std::nullopt;
}

// Below 900 the width is capped at the picture's own; from 900 on it is taken as it is, even if
// that enlarges. A picture 400 wide asked for 600 stays at 400, but asked for 900 becomes 900.
void CoursEdit::resize_image(QTextCursor cur, QTextImageFormat fmt, int width) {
  const QImage img = decode(path_of(fmt.name()));
  if (img.isNull()) return;
  const int w = width < 900 ? std::min(width, img.width()) : width;
  fmt.setWidth(w);
  fmt.setHeight(height_for(img, w));
  cur.setCharFormat(fmt);
}

// Keeps the width shown in the page and recomputes the height: a picture shown 400 wide, replaced
// by one of 1000 × 500, becomes 400 × 200. An unreadable new file leaves the old picture in place.
void CoursEdit::replace_image(QTextCursor cur, QTextImageFormat fmt, const QString& new_path) {
  const QImage img = decode(new_path);
  if (img.isNull()) return;
  const QString name = image_name(new_path, images_dir);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), img);
  const double w = fmt.width() > 0 ? fmt.width() : std::min(IMG_DEFAULT, img.width());
  fmt.setName(name);
  fmt.setWidth(w);
  fmt.setHeight(height_for(img, w));
  cur.setCharFormat(fmt);
}

bool CoursEdit::canInsertFromMimeData(const QMimeData* source) const {
  return images::mime_has_images(source) || QTextEdit::canInsertFromMimeData(source);
}

// HTML comes first: a source that offers both HTML and a picture is pasted as rich text. Pictures
// are next, and the rest goes to the base class.
void CoursEdit::insertFromMimeData(const QMimeData* source) {
  if (source->hasHtml()) {
    const QString html = source->html();
    // The depth is measured before the HTML is turned into a document fragment, so content nested
    // too deeply is refused as a whole.
    if (bounded_html(html).depth > HTML_DEPTH_MAX) {
      warn(this, QStringLiteral("Coller"),
           QStringLiteral("Ce contenu n'est pas collé\u00a0: sa mise en forme imbrique plus de ") +
               QString::number(HTML_DEPTH_MAX) + QStringLiteral(" niveaux, bien plus qu'une vraie page."));
      return;
    }
    // Rich text from elsewhere, minus any picture that names a local file by itself.
    textCursor().insertFragment(pasted_fragment(html));
    ensureCursorVisible();
    return;
  }
  if (!images::mime_has_images(source)) {
    QTextEdit::insertFromMimeData(source);
    return;
  }
  // Taken in on a worker: the paste returns at once, and the pictures go in at the cursor then.
  take_in_pictures(this, source, images_dir, [this](const QStringList& paths) {
    if (paths.isEmpty()) {
      toast(this, NO_PICTURE_TAKEN, 3500);
      return;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
      // A line break between two pictures, so that each gets its own paragraph.
      if (i > 0) textCursor().insertText(QStringLiteral("\n"));
      insert_image(paths[i]);
    }
  });
}

// ---------------------------------------------------------------- formatting

std::vector<QTextBlock> CoursEdit::_blocks() const {
  // Without a selection both ends are the cursor, which gives its one block. A selection counts
  // every block it touches, including a last one where it stops at the very start.
  const QTextCursor c = textCursor();
  const QTextBlock first = document()->findBlock(c.selectionStart());
  const QTextBlock last = document()->findBlock(c.selectionEnd());
  std::vector<QTextBlock> out;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    out.push_back(b);
    if (b == last) break;
  }
  return out;
}

void CoursEdit::set_heading(int level) {
  // The level indexes the size and colour tables below; 0 stands for normal text.
  if (level < 0 || level > 3) throw std::out_of_range("heading level");
  QTextCharFormat cf;
  cf.setFontPointSize(H_SIZES[size_t(level)]);
  cf.setFontWeight(level ? 700 : 400);
  cf.setForeground(QColor(H_COLORS[size_t(level)] ? H_COLORS[size_t(level)] : INK));
  QTextCursor cur = textCursor();
  cur.beginEditBlock();
  // Whole blocks are changed, even if the selection covers part of them. The character format is
  // merged, which keeps italics and markers but sets the weight, so returning to level 0 also
  // removes bold. Merging it into the block's own format too makes an empty line take the style.
  for (const QTextBlock& b : _blocks()) {
    QTextCursor c(b);
    QTextBlockFormat bf = b.blockFormat();
    bf.setHeadingLevel(level);
    bf.setTopMargin(level ? 14 : 4);
    bf.setBottomMargin(level ? 6 : 4);
    c.setBlockFormat(bf);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.mergeCharFormat(cf);
    c.mergeBlockCharFormat(cf);
  }
  // Inside the edit block, so that one undo takes the whole change back.
  mergeCurrentCharFormat(cf);
  cur.endEditBlock();
}

// The format at the cursor decides the direction for the whole selection, so mixed text ends up
// uniform. An unknown name leaves the format empty, and merging that changes nothing.
void CoursEdit::toggle(const QString& what) {
  const QTextCharFormat at = textCursor().charFormat();
  QTextCharFormat f;
  if (what == QLatin1String("bold"))
    f.setFontWeight(at.fontWeight() >= 700 ? 400 : 700);
  else if (what == QLatin1String("italic"))
    f.setFontItalic(!at.fontItalic());
  else if (what == QLatin1String("underline"))
    f.setFontUnderline(!at.fontUnderline());
  else if (what == QLatin1String("strike"))
    f.setFontStrikeOut(!at.fontStrikeOut());
  mergeCurrentCharFormat(f);
}

void CoursEdit::set_color(const QString& hexcol) {
  QTextCharFormat f;
  f.setForeground(QColor(hexcol.isEmpty() ? QString(INK) : hexcol));
  mergeCurrentCharFormat(f);
}

// Merging cannot remove a property, so no colour is written as an explicit empty brush that covers
// the old marker.
void CoursEdit::set_marker(const std::optional<QString>& hexcol) {
  QTextCharFormat f;
  if (hexcol && !hexcol->isEmpty())
    f.setBackground(QBrush(QColor(*hexcol)));
  else
    f.setBackground(QBrush(Qt::NoBrush));
  mergeCurrentCharFormat(f);
}

void CoursEdit::clear_format() {
  const QTextCursor sel = textCursor();
  if (!sel.hasSelection()) return;
  // Set rather than merged further down, so bold, italics, underline and marker go because they
  // are absent here.
  QTextCharFormat plain;
  plain.setFontPointSize(H_SIZES[0]);
  plain.setForeground(QColor(INK));
  // Format run by run, so a picture keeps its image format and stays in the page.
  const int from = sel.selectionStart(), to = sel.selectionEnd();
  QTextCursor cur(document());
  cur.beginEditBlock();
  for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Cuts the run to the selection: with 5 to 12 selected, a run at 8 of length 10 is formatted
      // from 8 to 12 only. Runs outside the selection give a >= z and are skipped.
      const int a = std::max(from, frag.position()), z = std::min(to, frag.position() + frag.length());
      if (a >= z) continue;
      QTextCursor c(document());
      c.setPosition(a);
      c.setPosition(z, QTextCursor::KeepAnchor);
      if (frag.charFormat().isImageFormat()) {
        // A picture is its format: the name must survive, with the width and height if they were
        // set. Everything else, such as a card mark, is cleared.
        QTextImageFormat keep = frag.charFormat().toImageFormat();
        QTextImageFormat img;
        img.setName(keep.name());
        if (keep.hasProperty(QTextFormat::ImageWidth)) img.setWidth(keep.width());
        if (keep.hasProperty(QTextFormat::ImageHeight)) img.setHeight(keep.height());
        c.setCharFormat(img);
      } else {
        c.setCharFormat(plain);
      }
    }
  cur.endEditBlock();
}

// Asking for the style the list already has takes the selected lines out of it. Another style
// converts the whole list, including items outside the selection. Outside a list, a new one is
// created.
void CoursEdit::toggle_list(QTextListFormat::Style style) {
  QTextCursor cur = textCursor();
  QTextList* lst = cur.currentList();
  cur.beginEditBlock();
  if (lst && lst->format().style() == style) {
    for (const QTextBlock& b : _blocks())
      if (b.textList() == lst) leave_list(b);
  } else if (lst) {
    QTextListFormat f = lst->format();
    f.setStyle(style);
    lst->setFormat(f);
  } else {
    QTextListFormat f;
    f.setStyle(style);
    cur.createList(f);
  }
  cur.endEditBlock();
}

// Moves the line one way or the other by creating a list at the new level, so the other items keep
// theirs. From level 1, a step of -1 gives 0, which means leaving the list.
void CoursEdit::indent(int step) {
  QTextCursor cur = textCursor();
  QTextList* lst = cur.currentList();
  if (!lst) return;
  QTextListFormat f = lst->format();
  const int level = f.indent() + step;
  if (level < 1) {
    leave_list(cur.block());
    return;
  }
  f.setIndent(level);
  // Only plain disc bullets change at the second level; numbered lists and other bullets keep
  // their style.
  if (level == 2 && f.style() == QTextListFormat::ListDisc) f.setStyle(QTextListFormat::ListCircle);
  cur.createList(f);
}

// Needs at least one row and one column: the first row is styled as a header and the cursor is
// then put in its first cell, where typing starts.
void CoursEdit::insert_table(int rows, int cols) {
  QTextTableFormat tf;
  tf.setBorder(1);
  tf.setBorderBrush(QColor(QStringLiteral("#94A3B8")));
  tf.setBorderCollapse(true);
  tf.setCellPadding(6);
  tf.setCellSpacing(0);
  tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextCursor cur = textCursor();
  QTextTable* table = cur.insertTable(rows, cols, tf);
  for (int col = 0; col < cols; ++col) {
    QTextTableCell cell = table->cellAt(0, col);
    QTextCharFormat cf = cell.format();
    cf.setBackground(QColor(QStringLiteral("#F1F5F9")));
    cell.setFormat(cf);
    QTextCharFormat bold;
    bold.setFontWeight(700);
    // Merged: the cell's own format (its background) lives in the same place.
    QTextCursor c = cell.firstCursorPosition();
    c.mergeBlockCharFormat(bold);
  }
  setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

// ---------------------------------------------------------------- keys, double-click, menu

void CoursEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if ((e->modifiers() & Qt::ControlModifier) && (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U)) {
    toggle(key == Qt::Key_B   ? QStringLiteral("bold")
           : key == Qt::Key_I ? QStringLiteral("italic")
                              : QStringLiteral("underline"));
    return;
  }
  QTextCursor cur = textCursor();
  // Enter with Shift is not counted, so it keeps the base editor's line break inside the
  // paragraph.
  const bool ret = (key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
  // At the end of a heading the new line is normal text; the base class would continue the
  // heading. Enter in the middle of one still goes to the base class and splits it.
  if (ret && cur.blockFormat().headingLevel() != 0 && cur.atBlockEnd()) {
    cur.insertBlock(QTextBlockFormat(), normal_text());
    setTextCursor(cur);
    return;
  }
  // Enter on an empty item ends the list instead of adding another empty item.
  if (ret && list_item_empty(cur.block())) {
    leave_list(cur.block());
    return;
  }
  // Tab and Shift+Tab change the level only inside a list; elsewhere they keep their usual effect.
  if (key == Qt::Key_Tab && cur.currentList()) {
    indent(1);
    return;
  }
  if (key == Qt::Key_Backtab && cur.currentList()) {
    indent(-1);
    return;
  }
  QTextEdit::keyPressEvent(e);
}

void CoursEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  if (on_annotate) {
    if (const auto hit = image_at(e->position().toPoint())) {
      on_annotate(hit->first, hit->second);
      return;
    }
  }
  QTextEdit::mouseDoubleClickEvent(e);
}

// Builds the menu without showing it; the caller must delete it. Picture entries depend on the
// clicked point, while the card and table entries depend on the selection and the text cursor.
QMenu* CoursEdit::build_context_menu(const QPoint& pos) {
  QMenu* standard = createStandardContextMenu(pos);
  auto* menu = new QMenu(this);
  if (const auto hit = image_at(pos)) {
    entry(menu, QStringLiteral("✏️  Annoter l'image (double-clic)"), this, [this, hit] {
      if (on_annotate) on_annotate(hit->first, hit->second);
    });
    QMenu* sizes = menu->addMenu(QStringLiteral("↔️  Taille de l'image"));
    for (const ImgSize& s : IMG_SIZES)
      entry(sizes, QString::fromUtf8(s.label), this,
            [this, hit, w = s.width] { resize_image(hit->first, hit->second, w); });
    menu->addSeparator();
  }
  if (textCursor().hasSelection() && on_make_card) {
    entry(menu, QStringLiteral("🎯  Créer une fiche avec la sélection"), this, [this] {
      if (on_make_card) on_make_card();
    });
    menu->addSeparator();
  }
  for (QAction* a : standard->actions()) {
    // The actions belong to the standard menu and would be deleted with it, so they change parent
    // first.
    a->setParent(menu);
    menu->addAction(a);
  }
  delete standard;
  const QTextCursor cur = textCursor();
  // The table is the context of its entries, so they are disconnected if it disappears. Insertion
  // takes the index after the current one: from row 0, the new row becomes row 1.
  if (QTextTable* table = cur.currentTable()) {
    const QTextTableCell cell = table->cellAt(cur);
    const int row = cell.row(), col = cell.column();
    menu->addSeparator();
    entry(menu, QStringLiteral("➕  Ligne en dessous"), table,
          [table, row] { table->insertRows(row + 1, 1); });
    entry(menu, QStringLiteral("➕  Colonne à droite"), table,
          [table, col] { table->insertColumns(col + 1, 1); });
    entry(menu, QStringLiteral("➖  Supprimer la ligne"), table, [table, row] { table->removeRows(row, 1); });
    entry(menu, QStringLiteral("➖  Supprimer la colonne"), table,
          [table, col] { table->removeColumns(col, 1); });
  }
  return menu;
}

void CoursEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = build_context_menu(e->pos());
  menu->exec(e->globalPos());
  // The menu is a child of the editor, so without this each right-click would leave one behind
  // until the editor closes.
  menu->deleteLater();
}

}  // namespace korvane::cours

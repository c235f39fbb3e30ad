/*
 * Turns a selection into card material in two stages. Text and pictures are gathered for any
 * selection; the cloze follows only for a passage within one line, and each early return leaves it
 * unset. Pictures stand as OBJ in the text, and are stripped from the cloze line last because the
 * offsets count them.
 */
#include "core/cours/passage.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "core/cours/store.h"

namespace korvane::cours {

namespace {

qsizetype leading_blanks(QStringView s) {
  qsizetype n = 0;
  while (n < s.size() && s[n].isSpace()) ++n;
  return n;
}

qsizetype trailing_blanks(QStringView s) {
  qsizetype n = 0;
  while (n < s.size() && s[s.size() - 1 - n].isSpace()) ++n;
  return n;
}

}  // namespace

Passage selection_parts(const QTextCursor& cursor) {
  Passage out;
  if (!cursor.hasSelection()) return out;
  const int a = cursor.selectionStart(), b = cursor.selectionEnd();
  QTextDocument* doc = cursor.document();
  QString raw = cursor.selection().toPlainText();
  if (raw.contains(QChar(OBJ))) {
    // A cursor's charFormat describes the character before its position, so a + 1 to b covers
    // exactly the selected characters.
    for (int p = a + 1; p <= b; ++p) {
      QTextCursor probe(doc);
      probe.setPosition(p);
      const QTextCharFormat f = probe.charFormat();
      if (f.isImageFormat()) {
        const QString name = f.toImageFormat().name();
        if (!out.images.contains(name)) out.images << name;
      }
    }
  }
  static const QRegularExpression blanks_before_break(QStringLiteral("[ \\t]+\\n"));
  raw.remove(QChar(OBJ));
  raw.replace(blanks_before_break, QStringLiteral("\n"));
  out.text = raw.trimmed();

  const QTextBlock block = doc->findBlock(a);
  if (block != doc->findBlock(b) || out.text.isEmpty() || out.text.contains(u'\n')) return out;
  const QString line = block.text();
  const int s = a - block.position(), e = b - block.position();
  const QString piece = line.mid(s, e - s);
  const QString inner = QString(piece).remove(QChar(OBJ)).trimmed();
  if (inner.isEmpty() || line.contains(QStringLiteral("{{")) || line.contains(QStringLiteral("}}")))
    return out;
  // Blanks at the selection's edges stay outside the braces: "cœur " selected in "le cœur bat"
  // gives "le {{cœur}} bat".
  const qsizetype lead = leading_blanks(piece), trail = trailing_blanks(piece);
  QString sentence =
      line.left(s + lead) + QStringLiteral("{{") + inner + QStringLiteral("}}") + line.mid(e - trail);
  out.cloze = sentence.remove(QChar(OBJ)).trimmed();
  return out;
}

}  // namespace korvane::cours

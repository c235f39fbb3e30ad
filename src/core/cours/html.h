#pragma once

// Reading a course page's HTML without a document: which pictures it names, and what of a
// clipboard's HTML may enter a page.

#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>

class QTextDocument;

namespace korvane::cours {

// The src of every <img> element, in order, as written (double-quoted sources only).
QStringList image_names(const QString& html);

// HTML from another program as a fragment to insert, every picture dropped whose source is a
// "file:" address or an absolute path: a paste cannot bring a local file from outside the image
// folder into a page. The HTML is parsed first, so an encoded source is judged as Qt reads it.
QTextDocumentFragment pasted_fragment(const QString& html);
// Whether a picture name read from pasted HTML points at a local file by itself.
bool local_source(const QString& name);

// The page's HTML for the store. Qt's HTML leaves out a dotted underline, so the mark of a passage
// made into a card is written as a plain underline in the mark's colour...
QString page_html(const QTextDocument& doc);
// ...and turned back into the dotted mark when the page is read again.
void restore_marks(QTextDocument& doc);
// The marks taken away, for a document that leaves the program (an export): there they mean nothing.
void drop_marks(QTextDocument& doc);

}  // namespace korvane::cours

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

// No page a student writes nests its elements this deep (Qt's own HTML of a page with tables in
// tables stays under 20). Qt's reader spends time on each element in proportion to its depth, so
// 20,000 nested <div> would hold the window for seconds.
inline constexpr int HTML_DEPTH_MAX = 100;

struct BoundedHtml {
  QString html;  // the HTML itself, or without the tags of every element nested beyond the bound
  int depth;     // how deep the given HTML nests its elements
};
// `html` read the way Qt's reader nests elements (implied closes, empty elements and the
// self-closed included), every element that would sit deeper than HTML_DEPTH_MAX left out with
// its closing tag; its text, pictures and line breaks stay. One pass, whatever the depth.
BoundedHtml bounded_html(const QString& html);

// HTML from another program as a fragment to insert, every picture dropped whose source is a
// "file:" address or an absolute path: a paste cannot bring a local file from outside the image
// folder into a page. The HTML is parsed first, so an encoded source is judged as Qt reads it;
// it is bounded first (bounded_html), so no paste is deeper than a page holds.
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

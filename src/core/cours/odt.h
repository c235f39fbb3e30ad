#pragma once

// The OpenDocument text of a course page.

#include <QString>

class QTextDocument;

namespace korvane::cours {

// Writes `doc` to `path` as an OpenDocument text whose headings are headings: a block with a
// heading level becomes a text:h of that outline level (Qt's writer makes every block a text:p),
// with a meta.xml that names the program, the title (when not blank) and the date of the
// program's clock (Qt's writer leaves it out). False when nothing usable was written.
bool write_odt(const QTextDocument& doc, const QString& path, const QString& title);

}  // namespace korvane::cours

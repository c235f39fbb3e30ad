#pragma once

// The OpenDocument text of a course page.

#include <QString>

class QTextDocument;

namespace korvane::cours {

// Writes `doc` to `path` as an OpenDocument text whose headings are headings: a block with a
// heading level becomes a text:h of that outline level (Qt's writer makes every block a text:p).
// False when nothing usable was written.
bool write_odt(const QTextDocument& doc, const QString& path);

}  // namespace korvane::cours

#pragma once

// The fields of an Anki note as entries (HTML without sounds, pictures, plain text with bold), and
// the answer made of several fields: paragraphs, a "Structures :" list of short lines, and the
// numbered legend that follows an atlas plate's "Source : " line.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/anki/html.h"
#include "core/anki/report.h"

namespace korvane::anki {

struct Entry {
  // A field of an export written without HTML (`html` false) is plain text: kept as written,
  // trimmed, without pictures or bold.
  Entry(const QString& field, ImportReport& report, bool html = true);
  QString raw;         // the field without its sound references
  QStringList images;  // picture names, as extract_images gives them
  QString text;        // plain text without the image tags
  Spans spans;
  bool has_text = false;
};

enum class AnswerKind { source, short_line, para };
AnswerKind classify_answer_field(const Entry& entry);

// The answer made of `entries` in field order; the caller builds it.
DocBuilder compose_answer(const std::vector<const Entry*>& entries);

}  // namespace korvane::anki

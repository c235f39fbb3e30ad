#pragma once

// What a selected passage of a course page gives a new card: its clean text, the pictures inside
// it, and, for a few words of one line, the line with those words as a cloze hole.

#include <QString>
#include <QStringList>
#include <optional>

class QTextCursor;

namespace korvane::cours {

inline constexpr const char* CARD_MARK = "#16A34A";

struct Passage {
  QString text;                  // no picture character, no blank at either end
  QStringList images;            // picture names in document order, each once
  std::optional<QString> cloze;  // the paragraph with the selected words between {{ }}
};

// Reads the cursor's selection; changes nothing.
Passage selection_parts(const QTextCursor& cursor);

}  // namespace korvane::cours

#pragma once

// The bound of what a window lays out of one card text. A card may hold a book's worth of text
// (and a file written by an older version even more), but laying a text out costs time for every
// character and more for every colour emoji, and a window lays a text out for each width it tries:
// a long text shows its beginning, followed by a note that says the rest is kept and not shown.
// Only what is shown is cut; the card keeps its whole text.

#include <QString>

#include "core/storage/fiche.h"

namespace korvane::shown {

// The most code points of one text a window lays out: some twenty pages, far beyond a card read
// in a review, and laid out in a few tenths of a second even full of emoji.
inline constexpr qsizetype MAX_SHOWN_CHARS = 10'000;
// The most code points of a one-line summary (a cell of the card table, its tooltip): more than
// the widest row shows before it elides.
inline constexpr qsizetype MAX_LINE_CHARS = 1'000;

// The note after a text shown cut to its first `shown_chars` code points.
QString cut_note(qsizetype shown_chars);

// A stored text (plain or a styled record) as a window shows it: itself when it holds at most
// `most` code points, else its first `most` with the styles they carry. `cut` says which.
struct Shown {
  Json data;
  bool cut = false;
};
Shown bounded(const Json& data, qsizetype most = MAX_SHOWN_CHARS);

// The note as it follows a rich text shown cut to `shown_chars` ("" for a text shown whole).
QString cut_note_html(bool cut, qsizetype shown_chars = MAX_SHOWN_CHARS);

// A stored text as the HTML fragment a rich label shows, cut to the bound with its note.
QString html(const Json& data);

// A plain text cut to `most` code points with the note after, or itself.
QString line(const QString& text, qsizetype most = MAX_LINE_CHARS);

}  // namespace korvane::shown

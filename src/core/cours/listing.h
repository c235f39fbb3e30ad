#pragma once

// The course list's texts and choices, from the records alone: a line's two lines, the module
// filter's entries, which courses a search shows in which order, which course opens first, and
// the names and counts the window's actions need.

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::cours {

// A text field of a record, the empty text when missing or not a text.
std::string field(const Json& course, const char* key);

// "Titre" then "📂 Cœur  ·  14/03/2025" (no module: the date alone).
QString item_text(const Json& course);
// "📂  Cœur  ▾", "📂  Sans module  ▾".
QString module_button_text(const std::string& module);

// Entries of the module filter, in order: the text shown and the data (none: every module; the
// empty text: courses without a module).
struct FilterEntry {
  QString text;
  std::optional<std::string> module;
};
std::vector<FilterEntry> filter_entries(const Json& courses);

// Positions in `courses` of the courses listed, newest "modifie" first (equal stamps in file
// order), keeping only those filed exactly under `module` (none: all) and, for a non-blank
// `query`, those whose title or saved text holds it, compared in lower case.
std::vector<size_t> listed(const Json& courses, const std::optional<std::string>& module,
                           const QString& query);

// The course shown first: `open_id` when given and not empty, else the newest "modifie" (the
// first of equals), else none.
std::optional<std::string> first_course(const Json& courses, const std::optional<std::string>& open_id);
// The record with that id, or null.
Json* find_course(Json& courses, const std::string& id);

// A file name stem from a title: runs of \ / : * ? " < > | as one "_", trimmed, "cours" if empty.
QString file_stem(const QString& title);
// Words of a page's plain text, pictures left out.
int word_count(const QString& plain);
// The page's plain text as saved for the search: each picture as one blank.
QString saved_text(const QString& plain);

}  // namespace korvane::cours

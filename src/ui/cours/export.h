#pragma once

// Writing the page open in the course editor to a PDF (A4) or an OpenDocument text.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvane::cours {

class CoursEdit;

// The save-file question: the chosen path, empty when cancelled. Tests install their own (empty:
// save_file_name of ui/kit/file_dialogs.h); returns the previous one.
using SaveAsker = std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                                        const QString& filter)>;
SaveAsker set_save_asker(SaveAsker asker);

// Writes `edit`'s document to `path` (none: asked, proposing the title's file name in ~/Documents)
// as a PDF when `fmt` is "pdf", else as an OpenDocument text. The path written, or none when the
// question was cancelled. Throws FileError "écriture du document impossible" when nothing usable
// was written.
std::optional<QString> export_course(QWidget* parent, CoursEdit* edit, const QString& title,
                                     const QString& fmt, const std::optional<QString>& path = std::nullopt);

}  // namespace korvane::cours

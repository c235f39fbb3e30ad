#pragma once

// The fixed texts of the study help and the About window, and the reading of the terms of use
// shipped beside the program.

#include <QString>
#include <string>

namespace korvane {

// The study-method guide: four sections, each a level-3 heading and its paragraphs.
extern const char* const HELP_HTML;

inline constexpr const char* TERMS_FILE_NAME = "conditions_utilisation.txt";
inline constexpr const char* TERMS_FALLBACK = "Conditions d'utilisation\u00a0: contactez le vendeur.";

// "Version " and the program's version.
QString version_line();

// The whole text of the terms file, unchanged but for a leading byte-order mark. A file that can't
// be read, or whose bytes are not UTF-8, gives TERMS_FALLBACK. Read afresh at every call.
QString read_terms(const std::string& path);

}  // namespace korvane

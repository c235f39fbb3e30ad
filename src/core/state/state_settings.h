#pragma once

// The configuration keys the state keeps its own records under: the folders, what is left out
// of review, the keyword searches, the last module studied, and the rules of its due cards.

#include <string>

#include "core/storage/setting.h"

namespace korvane::settings {

extern const Setting<Json> FOLDERS;           // the dashboard folders of top-level modules
extern const Setting<Json> MODULE_FOLDERS;    // course folders inside modules; always a map
extern const Setting<Json> EXPANDED_MODULES;  // the tree rows left unfolded, by folder_keys
extern const Setting<Json> SRS_OFF;           // {"modules": [...], "folders": [...]} left out of review
extern const Setting<Json> KEYWORD_FILTERS;   // module -> the keyword search it keeps
extern const Setting<Json> LAST_MODULE;       // the module last studied
extern const Setting<Json> GEL_DAYS;          // days covered by a streak freeze
// Cards a return into review puts on one day: 20 when none, 0 or unreadable, else 1..10^9.
extern const Setting<int> SRS_SPREAD_PER_DAY;
extern const Setting<std::string> CLOZE_COLOR;  // colour of revealed cloze words; empty, the default

}  // namespace korvane::settings

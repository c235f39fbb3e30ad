#pragma once
// TEMPORARY stand-in until the storage and engine units land on main; removed at the merge.
#include <optional>
#include <string>
#include <utility>

#include "core/storage/fiche.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"

namespace korvane {
bool is_new(const Fiche& fiche);
int new_import_per_day(const Json& config);
}  // namespace korvane

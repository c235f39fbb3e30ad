#pragma once

// Changes to the tree of modules that the dashboard offers: create, rename, move, reorder and
// delete, with every configuration record that names a module kept in line ("folders",
// "module_folders", "srs_off", "keyword_filters"). No widget: the page asks, confirms and shows;
// these functions check, change the state and save at once. A refusal throws Error with its
// French text.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/state/state.h"

namespace korvane {

// A name of the collection; the favourites pseudo-module and stale names are none.
bool is_real_module(const AppState& st, const std::optional<std::string>& name);
// The first pack module of the subtree of `name` (itself included), in the collection's order.
std::optional<std::string> pack_module_within(const AppState& st, std::string_view name);

struct ModuleChange {
  std::string name;    // the module's full name afterwards
  bool saved = false;  // every write succeeded
  bool changed = true;
};

// A new empty top-level module; "Ce module existe déjà !" for a taken name or the favourites'.
ModuleChange create_module(AppState& st, std::string_view typed, QObject* parent);
// A new empty sub-module of `module`, filed in its course folder `mfolder` when given;
// "Ce sous-module existe déjà !" for a taken name.
ModuleChange create_sub_module(AppState& st, std::string_view module, std::string_view typed,
                               const std::optional<std::string>& mfolder, QObject* parent);
// Renames `old` to the leaf `typed`; `changed` is false when the name stays the same.
ModuleChange rename_module_to(AppState& st, std::string_view old, std::string_view typed, QObject* parent);
// Moves `name` with its sub-modules under `new_parent` ("" for the top level).
ModuleChange move_module_to(AppState& st, std::string_view name, std::string_view new_parent,
                            QObject* parent);
// One place up (−1) or down (+1) among the siblings; `changed` false when it cannot move.
ModuleChange move_module_by(AppState& st, std::string_view name, int delta, QObject* parent);

// The confirmation asked before deleting `name` and its sub-modules.
QString delete_question(const AppState& st, std::string_view name);
// Deletes `name`, its sub-modules and their cards, and every record that named them.
ModuleChange delete_module_tree(AppState& st, std::string_view name, QObject* parent);

// Deletes the folder `name` (its modules and sub-folders stay) and its out-of-review mark, so that
// a folder made later under that name starts in review.
void delete_folder_records(AppState& st, std::string_view name, QObject* parent);

}  // namespace korvane

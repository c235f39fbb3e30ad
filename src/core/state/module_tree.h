#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// Modules are stored flat; their hierarchy lives only in the names, whose segments are joined by
// SEP ("Anatomie > Cœur" is the sub-module "Cœur" of "Anatomie"). The empty name "" stands for the
// top level. No function here changes the collection it is given: a returned collection is a new
// map holding the very same card lists.

inline constexpr std::string_view SEP = " > ";

// From a parent name ("" for the top level) to its children, explicit modules and implicit parents
// alike, in order of first appearance.
using ChildrenMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// Cut at the last separator (searched from the right).
std::string parent_of(std::string_view name);
std::string leaf_of(std::string_view name);
// Number of separators, counted from the left without overlap.
int depth_of(std::string_view name);
bool is_inside(std::string_view name, std::string_view ancestor);

// Keys of `data` inside `name` (itself included), in the collection's key order.
std::vector<std::string> subtree_keys(const ModuleCollection& data, std::string_view name);

ChildrenMap _children_map(const ModuleCollection& data);
// Depth-first display order yielded by `children`; every key of `data` occurs exactly once.
std::vector<std::string> _flatten(const ModuleCollection& data, const ChildrenMap& children);
std::vector<std::string> display_order(const ModuleCollection& data);
// The collection in display order, each name once (a repeated name keeps its first list). Given a
// collection to consume, its entries are moved rather than copied.
ModuleCollection normalize(const ModuleCollection& data);
ModuleCollection normalize(ModuleCollection&& data);

// `text` without white space of any kind at either end.
std::string trimmed(std::string_view text);

// Throws Error("Nom invalide (le séparateur ' > ' est réservé).") for a name that no module may
// take: empty, or with an empty segment (beginning or ending with the separator, or two in a row).
// Every place that creates a module name checks it.
void check_module_name(std::string_view name);

// Renames the module `old` (and its sub-modules) to the leaf `new_leaf` under the same parent.
// Returns the new collection and the new full name; throws Error with the French refusal.
std::pair<ModuleCollection, std::string> rename_module(const ModuleCollection& data, std::string_view old,
                                                       std::string_view new_leaf);

// Keys, in display order, under which `name` may be moved (neither `name` nor inside it).
std::vector<std::string> valid_parents(const ModuleCollection& data, std::string_view name);

// Moves `name` with its sub-modules under `new_parent` ("" for the top level), as its last child.
// Returns the new collection and the new full name; throws Error with the French refusal.
std::pair<ModuleCollection, std::string> move_module(const ModuleCollection& data, std::string_view name,
                                                     std::string_view new_parent);

// (index, count) of `name` among its parent's children; index 0 when it is not among them.
std::pair<int, int> sibling_position(const ModuleCollection& data, std::string_view name);

// Exchanges `name` with the sibling `delta` places away (−1 up, +1 down). The result is in display
// order either way; the flag says whether anything moved.
std::pair<ModuleCollection, bool> move_sibling(const ModuleCollection& data, std::string_view name,
                                               int delta);

}  // namespace korvane

#include "core/state/module_tree.h"

#include <QString>
#include <algorithm>
#include <set>

#include "core/error.h"

namespace korvane {

namespace {

const char* const INVALID_NAME = "Nom invalide (le séparateur ' > ' est réservé).";
const char* const NAME_TAKEN = "Un module portant ce nom existe déjà.";

std::vector<std::string> split_segments(std::string_view name) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t pos = name.find(SEP, start);
    if (pos == std::string_view::npos) break;
    out.emplace_back(name.substr(start, pos - start));
    start = pos + SEP.size();
  }
  out.emplace_back(name.substr(start));
  return out;
}

std::string join_name(std::string_view parent, std::string_view leaf) {
  if (parent.empty()) return std::string(leaf);
  std::string out(parent);
  out += SEP;
  out += leaf;
  return out;
}

// `key` with its leading `from` replaced by `to`; the caller knows that `key` lies inside `from`.
std::string reparent(const std::string& key, std::string_view from, std::string_view to) {
  return std::string(to) + key.substr(from.size());
}

ModuleCollection collection_in_order(const ModuleCollection& data, const std::vector<std::string>& order) {
  ModuleCollection out;
  out.entries().reserve(order.size());
  for (const auto& name : order) out.entries().emplace_back(name, data.get(name));
  return out;
}

}  // namespace

std::string trimmed(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
}

std::string parent_of(std::string_view name) {
  size_t pos = name.rfind(SEP);
  return pos == std::string_view::npos ? std::string() : std::string(name.substr(0, pos));
}

std::string leaf_of(std::string_view name) {
  size_t pos = name.rfind(SEP);
  return std::string(pos == std::string_view::npos ? name : name.substr(pos + SEP.size()));
}

int depth_of(std::string_view name) {
  return static_cast<int>(split_segments(name).size()) - 1;
}

bool is_inside(std::string_view name, std::string_view ancestor) {
  if (name == ancestor) return true;
  return name.starts_with(ancestor) && name.substr(ancestor.size()).starts_with(SEP);
}

std::vector<std::string> subtree_keys(const ModuleCollection& data, std::string_view name) {
  std::vector<std::string> out;
  for (const auto& [key, list] : data)
    if (is_inside(key, name)) out.push_back(key);
  return out;
}

ChildrenMap _children_map(const ModuleCollection& data) {
  ChildrenMap children;
  for (const auto& [key, list] : data) {
    std::vector<std::string> segments = split_segments(key);
    std::string parent;
    for (size_t i = 0; i < segments.size(); ++i) {
      std::string node = i == 0 ? segments[0] : parent + std::string(SEP) + segments[i];
      auto& siblings = children[parent];
      if (std::find(siblings.begin(), siblings.end(), node) == siblings.end()) siblings.push_back(node);
      parent = std::move(node);
    }
  }
  return children;
}

std::vector<std::string> _flatten(const ModuleCollection& data, const ChildrenMap& children) {
  std::vector<std::string> order;
  order.reserve(data.size());
  std::set<std::string, std::less<>> emitted;
  // A name that is empty or begins with the separator makes a node its own child; walking each
  // node once keeps the walk finite on any collection.
  std::set<std::string, std::less<>> walked{""};
  auto walk = [&](auto&& self, const std::string& node) -> void {
    auto it = children.find(node);
    if (it == children.end()) return;
    for (const auto& child : it->second) {
      if (data.contains(child) && emitted.insert(child).second) order.push_back(child);
      if (walked.insert(child).second) self(self, child);
    }
  };
  walk(walk, "");
  // Whatever map the caller built, no module may vanish from the order.
  for (const auto& [key, list] : data)
    if (emitted.insert(key).second) order.push_back(key);
  return order;
}

std::vector<std::string> display_order(const ModuleCollection& data) {
  return _flatten(data, _children_map(data));
}

ModuleCollection normalize(const ModuleCollection& data) {
  return collection_in_order(data, display_order(data));
}

void check_module_name(std::string_view name) {
  for (const auto& segment : split_segments(name))
    if (segment.empty()) throw Error(INVALID_NAME);
}

std::pair<ModuleCollection, std::string> rename_module(const ModuleCollection& data, std::string_view old,
                                                       std::string_view new_leaf) {
  std::string leaf = trimmed(new_leaf);
  if (leaf.empty() || leaf.find(SEP) != std::string::npos) throw Error(INVALID_NAME);
  std::string new_name = join_name(parent_of(old), leaf);
  if (new_name == old) return {data, std::string(old)};
  if (data.contains(new_name)) throw Error(NAME_TAKEN);

  ModuleCollection out;
  out.entries().reserve(data.size());
  std::set<std::string, std::less<>> staying;
  for (const auto& [key, list] : data)
    if (!is_inside(key, old)) staying.insert(key);
  for (const auto& [key, list] : data) {
    if (!is_inside(key, old)) {
      out.entries().emplace_back(key, list);
      continue;
    }
    std::string renamed = reparent(key, old, new_name);
    // The new name may be an implicit parent whose sub-modules exist: two modules would then share
    // one key and the cards of one would be lost.
    if (staying.contains(renamed)) throw Error(NAME_TAKEN);
    out.entries().emplace_back(std::move(renamed), list);
  }
  return {std::move(out), std::move(new_name)};
}

std::vector<std::string> valid_parents(const ModuleCollection& data, std::string_view name) {
  std::vector<std::string> out;
  for (auto& key : display_order(data))
    if (!is_inside(key, name)) out.push_back(std::move(key));
  return out;
}

std::pair<ModuleCollection, std::string> move_module(const ModuleCollection& data, std::string_view name,
                                                     std::string_view new_parent) {
  if (!data.contains(name)) throw Error("Module introuvable.");
  if (!new_parent.empty() && is_inside(new_parent, name))
    throw Error("Impossible de déplacer un module dans lui-même ou dans l'un de ses sous-modules.");
  if (!new_parent.empty() && !data.contains(new_parent))
    throw Error("Le module de destination n'existe pas.");
  std::string leaf = leaf_of(name);
  std::string new_name = join_name(new_parent, leaf);
  if (new_name == name) return {data, std::string(name)};
  check_module_name(new_name);
  for (const auto& [key, list] : data)
    if (is_inside(key, new_name)) throw Error("« " + leaf + " » existe déjà à cet endroit.");

  ModuleCollection moved, rest;
  for (const auto& [key, list] : data) {
    if (is_inside(key, name))
      moved.entries().emplace_back(reparent(key, name, new_name), list);
    else
      rest.entries().emplace_back(key, list);
  }
  for (auto& entry : moved.entries()) rest.entries().push_back(std::move(entry));
  return {normalize(rest), std::move(new_name)};
}

std::pair<int, int> sibling_position(const ModuleCollection& data, std::string_view name) {
  ChildrenMap children = _children_map(data);
  auto it = children.find(parent_of(name));
  if (it == children.end()) return {0, 0};
  const auto& siblings = it->second;
  auto pos = std::find(siblings.begin(), siblings.end(), name);
  int index = pos == siblings.end() ? 0 : static_cast<int>(pos - siblings.begin());
  return {index, static_cast<int>(siblings.size())};
}

std::pair<ModuleCollection, bool> move_sibling(const ModuleCollection& data, std::string_view name,
                                               int delta) {
  ChildrenMap children = _children_map(data);
  auto it = children.find(parent_of(name));
  if (it == children.end()) return {normalize(data), false};
  auto& siblings = it->second;
  auto pos = std::find(siblings.begin(), siblings.end(), name);
  if (pos == siblings.end()) return {normalize(data), false};
  long i = pos - siblings.begin();
  long j = i + delta;
  if (j < 0 || j >= static_cast<long>(siblings.size())) return {normalize(data), false};
  std::swap(siblings[static_cast<size_t>(i)], siblings[static_cast<size_t>(j)]);
  return {collection_in_order(data, _flatten(data, children)), true};
}

}  // namespace korvane

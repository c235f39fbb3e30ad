#include "core/state/module_tree.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <set>
#include <unordered_map>
#include <unordered_set>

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

// The hierarchy that the names spell, as numbered nodes: every prefix of a key cut at a separator
// (searched from the left) is a node, child of the prefix one segment shorter; the first segment's
// node is a child of the top level, node 0, named "". Children keep their order of first
// appearance. Names are views into the keys of the collection, which outlives the tree.
struct NodeTree {
  static constexpr size_t ROOT = 0;
  static constexpr size_t NO_ENTRY = static_cast<size_t>(-1);
  std::vector<std::string_view> names{""};
  std::vector<std::vector<size_t>> children{{}};
  // Position of the node's first entry in the collection, NO_ENTRY for an implicit parent.
  std::vector<size_t> entry{NO_ENTRY};
};

// A prefix of a name with a hash of its own: the hash of the prefix one segment shorter mixed with
// that of the last segment, so that all the prefixes of a name cost one pass over it. A name fixes
// its segments, so equal names get equal hashes.
struct Prefix {
  std::string_view name;
  size_t hash;
  bool operator==(const Prefix& other) const { return hash == other.hash && name == other.name; }
};
struct PrefixHash {
  size_t operator()(const Prefix& p) const noexcept { return p.hash; }
};

size_t extend_hash(size_t hash, std::string_view segment) {
  hash = std::rotl(hash, 5) ^ std::hash<std::string_view>{}(segment);
  return hash * 0x9E3779B97F4A7C15ull;
}
constexpr size_t START_HASH = 0x2545F4914F6CDD1Dull;

// One prefix of the name being placed: where it ends, its hash, and its node once known.
constexpr size_t UNKNOWN = static_cast<size_t>(-1);
struct Step {
  size_t end;
  size_t hash;
  size_t node;
};

// How many leading prefixes of `prev` (a name already placed, cut into `steps`) are prefixes of
// `name` too. Only those followed by a separator that lies wholly in the text both names share
// count: the cutting of a name from the left up to such a separator depends on that text alone.
size_t shared_steps(std::string_view prev, const std::vector<Step>& steps, std::string_view name) {
  auto shared = [&](size_t count) {
    const size_t through = steps[count - 1].end + SEP.size();
    return through <= name.size() && name.substr(0, through) == prev.substr(0, through);
  };
  const size_t most = steps.empty() ? 0 : steps.size() - 1;  // the last step has no separator after
  if (most == 0) return 0;
  if (shared(most)) return most;  // neighbours in a tree share their parents
  size_t lo = 0, hi = most;       // shared(lo) holds or lo is 0; shared(hi) fails
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    (shared(mid) ? lo : hi) = mid;
  }
  return lo;
}

// A node's name fixes its segments, so a node has one parent and is placed once; and when a prefix
// is placed, so are all the shorter ones. Placing a key therefore reuses what the previous key
// shares with it, then looks at its other prefixes from the longest down to the first one placed
// already: the work is that of reading the names once.
NodeTree build_tree(const ModuleCollection& data) {
  NodeTree tree;
  std::unordered_map<Prefix, size_t, PrefixHash> ids{{{"", extend_hash(START_HASH, "")}, NodeTree::ROOT}};
  ids.reserve(data.size() * 2);
  // The top level is no child of anything until a name whose first segment is empty puts it
  // among its own children.
  bool root_placed = false;
  std::string_view prev;
  std::vector<Step> steps;
  const auto& entries = data.entries();
  for (size_t at = 0; at < entries.size(); ++at) {
    const std::string_view name = entries[at].first;
    // The steps of the previous name, cut back to what this one shares with it.
    const size_t reused = shared_steps(prev, steps, name);
    steps.resize(reused);
    size_t start = reused ? steps.back().end + SEP.size() : 0;
    size_t hash = reused ? steps.back().hash : START_HASH;
    for (;;) {
      const size_t pos = name.find(SEP, start);
      const size_t end = pos == std::string_view::npos ? name.size() : pos;
      hash = extend_hash(hash, name.substr(start, end - start));
      steps.push_back({end, hash, UNKNOWN});
      if (pos == std::string_view::npos) break;
      start = pos + SEP.size();
    }
    auto prefix = [&](size_t i) { return Prefix{name.substr(0, steps[i].end), steps[i].hash}; };
    // The longest prefix placed already; the shared ones are.
    size_t placed = steps.size();
    for (; placed > reused; --placed) {
      auto it = ids.find(prefix(placed - 1));
      if (it != ids.end() && (it->second != NodeTree::ROOT || root_placed)) {
        steps[placed - 1].node = it->second;
        break;
      }
    }
    // A shared step may not know its node: the search that placed the previous name skipped it.
    if (placed && steps[placed - 1].node == UNKNOWN)
      steps[placed - 1].node = ids.find(prefix(placed - 1))->second;
    size_t parent = placed ? steps[placed - 1].node : NodeTree::ROOT;
    for (size_t i = placed; i < steps.size(); ++i) {
      auto [it, added] = ids.try_emplace(prefix(i), tree.names.size());
      if (added) {
        tree.names.push_back(it->first.name);
        tree.children.emplace_back();
        tree.entry.push_back(NodeTree::NO_ENTRY);
      } else {
        root_placed = true;  // only the top level exists before it is placed
      }
      tree.children[parent].push_back(it->second);
      parent = steps[i].node = it->second;
    }
    if (tree.entry[parent] == NodeTree::NO_ENTRY) tree.entry[parent] = at;
    prev = name;
  }
  return tree;
}

// Positions of the collection's entries in display order, each name once (at its first entry).
// Every node hangs from the top level by its parents, so the walk meets every key.
std::vector<size_t> display_positions(const ModuleCollection& data) {
  const NodeTree tree = build_tree(data);
  std::vector<size_t> order;
  order.reserve(data.size());
  std::vector<char> walked(tree.names.size(), 0);
  walked[NodeTree::ROOT] = 1;
  // Depth-first with a stack of our own: a branch may be thousands of levels deep.
  struct Frame {
    size_t node, next;
  };
  std::vector<Frame> stack{{NodeTree::ROOT, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& kids = tree.children[top.node];
    if (top.next == kids.size()) {
      stack.pop_back();
      continue;
    }
    const size_t child = kids[top.next++];
    // A node is listed once, under its one parent (the top level under itself, by the key "").
    if (tree.entry[child] != NodeTree::NO_ENTRY) order.push_back(tree.entry[child]);
    if (!walked[child]) {
      walked[child] = 1;
      stack.push_back({child, 0});
    }
  }
  return order;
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
  const NodeTree tree = build_tree(data);
  ChildrenMap children;
  // Nodes come parent first; along a deep branch each name sorts after the one before, so the hint
  // at the end is right and the map is filled without searching.
  for (size_t node = 0; node < tree.names.size(); ++node) {
    const auto& kids = tree.children[node];
    if (kids.empty()) continue;
    std::vector<std::string> names;
    names.reserve(kids.size());
    for (size_t kid : kids) names.emplace_back(tree.names[kid]);
    children.emplace_hint(children.end(), std::string(tree.names[node]), std::move(names));
  }
  return children;
}

std::vector<std::string> _flatten(const ModuleCollection& data, const ChildrenMap& children) {
  std::vector<std::string> order;
  order.reserve(data.size());
  // Views into the names of `children` and of `data`, both of which outlive the walk.
  std::unordered_set<std::string_view> emitted;
  // A name that is empty or begins with the separator makes a node its own child; walking each
  // node once keeps the walk finite on any collection.
  std::unordered_set<std::string_view> walked{""};
  // Depth-first with a stack of our own: a branch may be thousands of levels deep.
  struct Frame {
    const std::vector<std::string>* kids;
    size_t next;
  };
  std::vector<Frame> stack;
  auto enter = [&](std::string_view node) {
    auto it = children.find(node);
    if (it != children.end()) stack.push_back({&it->second, 0});
  };
  enter("");
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.kids->size()) {
      stack.pop_back();
      continue;
    }
    const std::string& child = (*top.kids)[top.next++];
    if (data.contains(child) && emitted.insert(child).second) order.push_back(child);
    if (walked.insert(child).second) enter(child);
  }
  // Whatever map the caller built, no module may vanish from the order.
  for (const auto& [key, list] : data)
    if (emitted.insert(key).second) order.push_back(key);
  return order;
}

std::vector<std::string> display_order(const ModuleCollection& data) {
  std::vector<std::string> order;
  order.reserve(data.size());
  for (size_t at : display_positions(data)) order.push_back(data.entries()[at].first);
  return order;
}

ModuleCollection normalize(const ModuleCollection& data) {
  return normalize(ModuleCollection(data));
}

ModuleCollection normalize(ModuleCollection&& data) {
  const std::vector<size_t> order = display_positions(data);
  auto& entries = data.entries();
  ModuleCollection out;
  auto& sorted = out.entries();
  sorted.reserve(order.size());
  for (size_t at : order) sorted.push_back(std::move(entries[at]));
  return out;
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
  return {normalize(std::move(rest)), std::move(new_name)};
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

/*
 * Turns module names, folder records and a search text into a flat vector of rows linked by index.
 * run() makes one pass: it settles the search filter, reads the folders and cuts their loops,
 * makes headers and folder rows, hangs the modules, then sums the badges and sets the unfolding.
 * Rows are only appended, so an index stays good while the vector grows, where a reference might
 * not. read_folders() must come before any look-up of a parent, and the course-folder members must
 * be known before the module rows are made.
 */
#include "core/dashboard/tree_plan.h"

#include <QTextDocument>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"

namespace korvane {

namespace {

const QString TWO_SPACES = QStringLiteral("  ");
const QString PAUSE_MARK = QStringLiteral("  \u23F8\uFE0F");
const QString FOLDER_ICON = QStringLiteral("\U0001F5C2\uFE0F");

// A record usable as a folder: a map with a non-empty text "name" and a list "modules". Others are
// skipped whole, wherever they come from.
bool usable_record(const Json& rec) {
  if (!rec.is_object()) return false;
  auto name = rec.find("name");
  auto modules = rec.find("modules");
  return name != rec.end() && name->is_string() && !name->get_ref<const std::string&>().empty() &&
         modules != rec.end() && modules->is_array();
}

// Call this only on a record that usable_record() accepted, since the name is read without a check
// that it exists or is text.
const std::string& name_of(const Json& rec) {
  return rec["name"].get_ref<const std::string&>();
}

// Entries that are not text are passed over one by one, so a bad entry does not cost the folder
// its other modules.
template <typename F>
void for_each_member(const Json& rec, F&& f) {
  for (const Json& m : rec["modules"])
    if (m.is_string()) f(m.get_ref<const std::string&>());
}

class TreePlanner {
 public:
  explicit TreePlanner(const TreeInput& in) : in_(in) {}

  TreePlan run();

 private:
  int add_row(TreeRow row) {
    plan_.rows.push_back(std::move(row));
    return static_cast<int>(plan_.rows.size()) - 1;
  }
  // A negative parent means the top level. Children show in the order they are attached, so the
  // order of calls in run() is the order on screen.
  void attach(int row, int parent) {
    if (parent < 0)
      plan_.top.push_back(row);
    else
      plan_.rows[parent].children.push_back(row);
  }
  void record(const std::string& key, int row) { items_[key] = row; }
  int item(std::string_view key) const {
    auto it = items_.find(std::string(key));
    return it == items_.end() ? -1 : it->second;
  }

  void read_folders();
  std::optional<std::string> parent_folder(const std::string& name) const;
  bool in_modules_section(const std::string& name);
  void header(const char* section);
  int folder_item(const std::string& name);
  int make_folder_row(const std::string& name);
  void add_mfolders(const std::string& module, int row);
  void module_row(const std::string& name);
  std::vector<long long> due_below() const;

  const TreeInput& in_;
  TreePlan plan_;
  // Row key to row index, for every row but the section headers.
  std::unordered_map<std::string, int> items_;
  // Unset means no search is under way. Set but empty means a search that matched nothing, and
  // then no module gets a row.
  std::optional<std::unordered_set<std::string>> keep_;

  std::vector<const Json*> folders_;  // the usable folder records, in order
  std::unordered_map<std::string, std::string> member_of_;
  std::unordered_map<std::string, std::optional<std::string>> folder_parent_;
  std::unordered_set<std::string> on_loop_;  // folders whose chain of parents comes back to them
  std::unordered_map<std::string, bool> first_in_modules_;  // "section" of a name's first record
  std::unordered_map<std::string, bool> section_of_;        // folder name -> in the MODULES section
  std::unordered_map<std::string, int> folder_items_;

  // Sub-module to its module and course folder name; when several records claim it, the last one
  // read wins.
  std::unordered_map<std::string, std::pair<std::string, std::string>> mf_member_;
  std::unordered_map<std::string, int> mf_items_;
};

void TreePlanner::read_folders() {
  static const Json none = Json::array();
  // Both choices are existing objects, so the loop walks the input itself and not a copy, and the
  // record pointers kept in folders_ stay good after it.
  for (const Json& rec : in_.folders.is_array() ? in_.folders : none) {
    if (!usable_record(rec)) continue;
    folders_.push_back(&rec);
    const std::string& name = name_of(rec);
    // emplace() keeps the first entry, so a module claimed by two folders belongs to the first.
    // The parent of a folder goes the other way, the last record winning.
    for_each_member(rec, [&](const std::string& m) { member_of_.emplace(m, name); });
    std::optional<std::string> parent;
    if (auto p = rec.find("parent");
        p != rec.end() && p->is_string() && !p->get_ref<const std::string&>().empty())
      parent = p->get<std::string>();
    folder_parent_[name] = std::move(parent);  // a later record overrides an earlier one
  }
  // A folder on a loop of parents has no parent: it stands at the top, and the folders hanging
  // from the loop go under it. Each chain is walked once: 1 marks a folder on the walk under way,
  // 2 one already settled.
  std::unordered_map<std::string, int> state;
  for (const auto& entry : folder_parent_) {
    std::vector<const std::string*> path;
    const std::string* cur = &entry.first;
    while (cur && state[*cur] == 0) {
      state[*cur] = 1;
      path.push_back(cur);
      auto it = folder_parent_.find(*cur);
      const std::optional<std::string>& p = it->second;
      auto next = p ? folder_parent_.find(*p) : folder_parent_.end();
      cur = next == folder_parent_.end() ? nullptr : &next->first;
    }
    // The walk stopped on a folder of its own path, so a loop is closed. With A under B, B under C
    // and C under B, the path from A is A, B, C and stops at B; going back from the end marks C,
    // then B, and leaves A, which only hangs from the loop.
    if (cur && state[*cur] == 1) {
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        on_loop_.insert(**it);
        if (**it == *cur) break;
      }
    }
    // Settled folders stop later walks without being taken for a loop, as only the mark 1 means
    // that.
    for (const std::string* n : path) state[*n] = 2;
  }
  for (const Json* rec : folders_) {
    auto s = rec->find("section");
    first_in_modules_.emplace(
        name_of(*rec), s != rec->end() && s->is_string() && s->get_ref<const std::string&>() == "modules");
  }
}

// Gives no parent for an unknown folder, for one whose parent is not a folder, and for each folder
// on a loop. The walks in folder_item() and in_modules_section() end only because of this last
// rule, so go through here and not straight to folder_parent_.
std::optional<std::string> TreePlanner::parent_folder(const std::string& name) const {
  auto it = folder_parent_.find(name);
  if (it == folder_parent_.end() || !it->second || !folder_parent_.count(*it->second) || on_loop_.count(name))
    return std::nullopt;
  return it->second;
}

// The section of a folder is that of the folder at the top of its chain, as its first record says.
bool TreePlanner::in_modules_section(const std::string& name) {
  std::vector<std::string> path;
  std::string cur = name;
  bool modules = false;
  for (;;) {
    if (auto known = section_of_.find(cur); known != section_of_.end()) {
      modules = known->second;
      break;
    }
    path.push_back(cur);
    auto p = parent_folder(cur);
    if (!p) {
      auto first = first_in_modules_.find(cur);
      modules = first != first_in_modules_.end() && first->second;
      break;
    }
    cur = *p;
  }
  // Each folder met on the way has the same top, so the answer is stored for all of them and a
  // later walk stops at the first one known.
  for (const std::string& n : path) section_of_[n] = modules;
  return modules;
}

// The row has no key and is not put in items_, so no module can hang on a header and the unfolding
// step passes it by.
void TreePlanner::header(const char* section) {
  TreeRow row;
  row.kind = TreeRowKind::header;
  row.header = section;
  row.text = header_text(section, in_.hidden_sections.count(section) > 0);
  row.tooltip = QStringLiteral("Cliquer pour replier / déplier");
  attach(add_row(std::move(row)), -1);
}

// Makes and registers the row but does not attach it; folder_item() does that once it knows the
// ancestors. Icon and pause are looked up by the folder's key, not by its bare name.
int TreePlanner::make_folder_row(const std::string& name) {
  const std::string key = folder_key(name);
  TreeRow row;
  row.kind = TreeRowKind::folder;
  row.key = key;
  const bool paused = in_.paused.count(key) > 0;
  auto icon = in_.icons.find(key);
  row.text = (icon != in_.icons.end() ? text::qstr(icon->second) : FOLDER_ICON) + TWO_SPACES +
             text::qstr(name) + (paused ? PAUSE_MARK : QString());
  QString tip = QStringLiteral("Dossier « ") + text::qstr(name) +
                QStringLiteral(" » — glissez-y des modules ou des dossiers");
  if (paused) tip += QStringLiteral("\n\u23F8\uFE0F Hors révision FSRS (clic droit pour le remettre)");
  row.tooltip = plain_tooltip(tip);
  const int index = add_row(std::move(row));
  folder_items_[name] = index;
  record(key, index);
  return index;
}

// The folder's row, made with its missing ancestors when needed. The rows are made from the folder
// up and hung from the top down, as a recursive walk would; the chain is finite since parent links
// never loop once the loops are cut.
int TreePlanner::folder_item(const std::string& name) {
  // Repeated records and each further module of a folder end here, which keeps one row per folder
  // name.
  if (auto it = folder_items_.find(name); it != folder_items_.end()) return it->second;
  std::vector<int> chain;
  int anchor = -1;
  std::string cur = name;
  for (;;) {
    chain.push_back(make_folder_row(cur));
    auto p = parent_folder(cur);
    if (!p) break;
    if (auto it = folder_items_.find(*p); it != folder_items_.end()) {
      anchor = it->second;
      break;
    }
    cur = *p;
  }
  // For C in B in A with no row made yet, the chain is C, B, A: read backwards, A goes to the top,
  // B under A and C under B. Had A a row already, it would be the anchor and the chain only C, B.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    attach(*it, anchor);
    anchor = *it;
  }
  return chain.front();
}

void TreePlanner::add_mfolders(const std::string& module, int module_row) {
  if (!in_.module_folders.is_object()) return;
  auto list = in_.module_folders.find(module);
  if (list == in_.module_folders.end() || !list->is_array()) return;
  const QString leaf = text::qstr(leaf_of(module));
  for (const Json& rec : *list) {
    if (!usable_record(rec)) continue;
    const std::string key = mfolder_key(module, name_of(rec));
    if (mf_items_.count(key)) continue;  // one row per course folder
    TreeRow row;
    row.kind = TreeRowKind::mfolder;
    row.key = key;
    const QString name = text::qstr(name_of(rec));
    row.text = QStringLiteral("\U0001F5C2\uFE0F  ") + name;
    row.tooltip = plain_tooltip(QStringLiteral("Dossier « ") + name + QStringLiteral(" » de ") + leaf +
                                QStringLiteral(" — glissez-y des sous-modules"));
    const int index = add_row(std::move(row));
    attach(index, module_row);
    mf_items_[key] = index;
    record(key, index);
  }
}

void TreePlanner::module_row(const std::string& name) {
  // In a search, modules that neither match nor lie above a match get no row at all.
  if (keep_ && !keep_->count(name)) return;
  const int depth = depth_of(name);
  TreeRow row;
  row.kind = TreeRowKind::module;
  row.key = name;
  auto icon = in_.icons.find(name);
  const QString icon_text = icon != in_.icons.end() ? text::qstr(icon->second)
                            : depth == 0            ? QStringLiteral("\U0001F4DA")
                                                    : QStringLiteral("\U0001F4C1");
  const bool paused = in_.paused.count(name) > 0;
  row.text = icon_text + TWO_SPACES + text::qstr(leaf_of(name)) + (paused ? PAUSE_MARK : QString());
  if (auto due = in_.due_counts.find(name); due != in_.due_counts.end()) row.badge = due->second;
  QString tip = text::qstr(name);
  if (paused) tip += QStringLiteral("\n\u23F8\uFE0F Hors révision FSRS");
  row.tooltip = plain_tooltip(tip);
  const int index = add_row(std::move(row));

  // Climbs to the nearest ancestor that has a row: "A > B > C" hangs on "A" when "A > B" has none.
  // This relies on names listing parents first, since a parent that came later would not be found.
  std::string p = parent_of(name);
  while (!p.empty() && item(p) < 0) p = parent_of(p);
  int parent = -1;
  if (!p.empty()) {
    parent = item(p);
    // The course folder counts only when it belongs to the very module chosen as parent; otherwise
    // the row hangs on that module directly.
    if (auto mf = mf_member_.find(name); mf != mf_member_.end() && mf->second.first == p) {
      if (auto cf = mf_items_.find(mfolder_key(mf->second.first, mf->second.second)); cf != mf_items_.end())
        parent = cf->second;
    }
  } else if (auto folder = member_of_.find(name); folder != member_of_.end()) {
    // Only a module without an ancestor row goes into a folder. In a search run() makes no folder
    // beforehand, so this call creates just the folders that hold a kept module, along with their
    // ancestors.
    parent = folder_item(folder->second);
  }
  attach(index, parent);
  record(name, index);
  // During a search no course folder is made, so sub-modules hang straight on their module.
  if (!keep_) add_mfolders(name, index);
}

// What every row holds below it, summed once from the leaves up: a deep chain of folders costs one
// walk, not one per folder.
std::vector<long long> TreePlanner::due_below() const {
  auto own = [&](int r) {
    auto due = in_.due_counts.find(plan_.rows[static_cast<std::size_t>(r)].key);
    return due == in_.due_counts.end() ? 0LL : due->second;
  };
  // A row enters this list before its children do, so reading it backwards meets every child
  // before its parent. An explicit stack replaces recursion, which keeps deep trees off the call
  // stack.
  std::vector<int> order;
  order.reserve(plan_.rows.size());
  std::vector<int> stack(plan_.top.begin(), plan_.top.end());
  while (!stack.empty()) {
    const int r = stack.back();
    stack.pop_back();
    order.push_back(r);
    for (int child : plan_.rows[static_cast<std::size_t>(r)].children) stack.push_back(child);
  }
  std::vector<long long> below(plan_.rows.size(), 0);
  // A row's own count is left out of its sum. For a folder holding M with 3 due, itself holding S
  // with 2 due: S has 0 below, M has 2, and the folder 3 + 2 = 5.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (int child : plan_.rows[static_cast<std::size_t>(*it)].children)
      below[static_cast<std::size_t>(*it)] += own(child) + below[static_cast<std::size_t>(child)];
  return below;
}

TreePlan TreePlanner::run() {
  const QString q = in_.query.trimmed().toLower();
  if (!q.isEmpty()) {
    keep_.emplace();
    for (const std::string& name : in_.names) {
      // The match is on the full name, so searching for a module's name also keeps its
      // sub-modules, whose names contain it.
      if (!text::qstr(name).toLower().contains(q)) continue;
      keep_->insert(name);
      for (std::string p = parent_of(name); !p.empty(); p = parent_of(p)) keep_->insert(p);
    }
  }

  if (in_.favorites && q.isEmpty()) {
    TreeRow row;
    row.kind = TreeRowKind::favorites;
    row.key = FAV_KEY;
    row.text = QStringLiteral("\u2B50  Favoris");
    row.badge = *in_.favorites;
    row.tooltip = QStringLiteral("Toutes vos fiches favorites (tous modules)");
    const int index = add_row(std::move(row));
    attach(index, -1);
    record(FAV_KEY, index);
  }

  read_folders();
  std::vector<std::string> in_modules;
  for (const Json* rec : folders_)
    if (in_modules_section(name_of(*rec))) in_modules.push_back(name_of(*rec));

  if (!folders_.empty() && q.isEmpty()) {
    // Both sizes count records, repeated names included, so a smaller first one means that at
    // least one folder belongs to the other section.
    if (in_modules.size() < folders_.size()) {
      header(SECTION_DOSSIERS);
      const std::unordered_set<std::string> modules_side(in_modules.begin(), in_modules.end());
      for (const Json* rec : folders_)
        if (!modules_side.count(name_of(*rec))) folder_item(name_of(*rec));
    }
    // A top-level module in no folder needs the MODULES header even when no folder stands in that
    // section.
    bool loose_main = false;
    for (const std::string& name : in_.names)
      if (depth_of(name) == 0 && !member_of_.count(name)) {
        loose_main = true;
        break;
      }
    if (!in_modules.empty() || loose_main) header(SECTION_MODULES);
    // The folders are attached before any module, so loose modules, added to the top level later,
    // come after them under the same header.
    for (const std::string& name : in_modules) folder_item(name);
  }

  if (in_.module_folders.is_object())
    for (const auto& [module, list] : in_.module_folders.items()) {
      if (!list.is_array()) continue;
      for (const Json& rec : list)
        if (usable_record(rec))
          for_each_member(rec, [&, &module = module](const std::string& m) {
            mf_member_[m] = {module, name_of(rec)};
          });
    }

  for (const std::string& name : in_.names) module_row(name);

  // This must wait until every module is attached. Folders and course folders then show the sum of
  // what they hold, while a module's badge stays its own count.
  const std::vector<long long> below = due_below();
  for (const auto& [key, row] : mf_items_) plan_.rows[row].badge = below[static_cast<std::size_t>(row)];
  for (const auto& [name, row] : folder_items_) plan_.rows[row].badge = below[static_cast<std::size_t>(row)];

  for (const auto& [key, row] : items_) {
    TreeRow& r = plan_.rows[row];
    // A search unfolds every row that has children, whatever the user had folded; without one, the
    // stored keys decide.
    if (!r.children.empty()) r.expand = !q.isEmpty() || in_.expanded.count(key) > 0;
  }
  // A member is not moved implicitly on return, so the move is spelled out to avoid copying all
  // the rows. The planner has no plan left after this.
  return std::move(plan_);
}

}  // namespace

QString header_text(std::string_view section, bool folded) {
  return (folded ? QStringLiteral("\u25B8  ") : QStringLiteral("\u25BE  ")) + text::qstr(section);
}

QString plain_tooltip(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

TreePlan plan_module_tree(const TreeInput& in) {
  return TreePlanner(in).run();
}

}  // namespace korvane

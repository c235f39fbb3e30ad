#pragma once

// The rows of the dashboard's sidebar tree, worked out without any widget: which rows exist, their
// texts, tooltips, badges, parents and which of them stand unfolded. The tree widget turns a plan
// into items; every rule of the filling lives here, so that it is tested without a display.
//
// Folder records partly come from installed packs: a record may lack its fields, name a parent
// that does not exist, or form a loop of parents. The plan stays a finite tree whatever they hold.

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

inline constexpr const char* SECTION_DOSSIERS = "DOSSIERS";
inline constexpr const char* SECTION_MODULES = "MODULES";

enum class TreeRowKind { favorites, header, folder, module, mfolder };

struct TreeRow {
  TreeRowKind kind = TreeRowKind::module;
  std::string key;     // empty on section headers
  std::string header;  // the section name, on section headers only
  QString text;        // plain text, never read as markup
  QString tooltip;
  long long badge = 0;  // 0: no badge
  bool expand = false;  // unfold the row once it is made
  std::vector<int> children;
};

struct TreePlan {
  std::vector<TreeRow> rows;
  std::vector<int> top;  // the top-level rows, in order
};

using DueCounts = std::map<std::string, long long, std::less<>>;

struct TreeInput {
  std::vector<std::string> names;  // full module names, each after its parent
  DueCounts due_counts;            // each module's own due cards
  std::set<std::string> expanded;  // keys of the rows to unfold
  QString query;                   // the search text
  Json folders = Json::array();    // folder records: "name", "modules", "parent", "section"
  std::optional<long long> favorites;
  Json module_folders;  // module name -> list of course-folder records ("name", "modules")
  std::map<std::string, std::string, std::less<>> icons;  // key -> icon text
  std::set<std::string, std::less<>> paused;              // keys out of review
  std::set<std::string, std::less<>> hidden_sections;
};

// "▸  " (folded) or "▾  " (open), then the section name.
QString header_text(std::string_view section, bool folded);

// The tooltip as Qt will show it: a text that Qt would take for markup is turned into markup that
// shows it as written, so that a name such as "<b>Os</b>" reads as typed.
QString plain_tooltip(const QString& text);

TreePlan plan_module_tree(const TreeInput& in);

}  // namespace korvane

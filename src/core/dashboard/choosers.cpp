/*
 * Turns modules and folders into chooser rows, each a key paired with an indented label. The
 * module rows come straight from valid_parents, while the folder rows first go through
 * folder_tree, which flattens the parent links into names with depths. In both lists the root row
 * comes first and has an empty key.
 */
#include "core/dashboard/choosers.h"

#include <algorithm>
#include <functional>

#include "core/state/module_tree.h"

namespace korvane {

std::vector<ChooserEntry> move_module_entries(const AppState& st, std::string_view name) {
  std::vector<ChooserEntry> out{{"", QStringLiteral("🏠  Racine (module principal)")}};
  for (const std::string& k : valid_parents(st.data, name)) {
    // Six spaces go in per level: a module at depth 2 gets 12 spaces before its arrow, while depth
    // 0 gets the book icon and no indent.
    const int d = depth_of(k);
    const QString leaf = QString::fromStdString(leaf_of(k));
    out.push_back({k, d == 0 ? QString(QStringLiteral("📚 ") + leaf)
                             : QString(QString(6 * d, QLatin1Char(' ')) + QStringLiteral("↳ ") + leaf)});
  }
  return out;
}

std::vector<std::pair<std::string, int>> folder_tree(const AppState& st,
                                                     const std::vector<std::string>& exclude) {
  std::vector<FolderRecord> kept;
  for (FolderRecord& f : st.folders().list())
    if (std::find(exclude.begin(), exclude.end(), f.name) == exclude.end()) kept.push_back(std::move(f));
  NameSet names;
  for (const FolderRecord& f : kept) names.insert(f.name);
  std::vector<std::pair<std::string, int>> out;
  // folders() holds no loop of parents, so the walk ends.
  std::function<void(const std::optional<std::string>&, int)> walk =
      [&](const std::optional<std::string>& parent, int depth) {
        for (const FolderRecord& f : kept) {
          // A parent that was excluded or is not in the list counts as none. With "A" excluded,
          // its child "B" is still listed, at depth 0, so leaving out a whole branch means naming
          // every folder of it in `exclude`.
          const std::optional<std::string> up =
              f.parent && names.contains(*f.parent) ? f.parent : std::optional<std::string>();
          if (up != parent) continue;
          out.emplace_back(f.name, depth);
          walk(f.name, depth + 1);
        }
      };
  walk(std::nullopt, 0);
  return out;
}

std::vector<ChooserEntry> folder_entries(const AppState& st, const std::vector<std::string>& exclude,
                                         const QString& root_text) {
  std::vector<ChooserEntry> out{
      {"", root_text.isEmpty() ? QStringLiteral("📚  Aucun dossier (liste principale)") : root_text}};
  for (const auto& [name, depth] : folder_tree(st, exclude))
    out.push_back({name, QString(6 * depth, QLatin1Char(' ')) + QStringLiteral("🗂️  ") +
                             QString::fromStdString(name)});
  if (exclude.empty()) out.push_back({NEW_FOLDER, QStringLiteral("＋  Nouveau dossier...")});
  return out;
}

}  // namespace korvane

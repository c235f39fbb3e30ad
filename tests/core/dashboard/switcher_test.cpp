#include "core/dashboard/switcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/storage/constants.h"

namespace korvane {
namespace {

// The plan as indented lines: "[title]" for a sub-menu, "title -> module" for an entry, "--" for a
// separator; so a whole menu compares in one assertion and reads as it shows.
void outline(const std::vector<SwitcherEntry>& entries, int depth, std::vector<std::string>& out) {
  for (const SwitcherEntry& e : entries) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (e.kind) {
      case SwitcherEntry::Kind::separator:
        out.push_back(pad + "--");
        break;
      case SwitcherEntry::Kind::menu:
        out.push_back(pad + "[" + e.text.toStdString() + "]");
        outline(e.children, depth + 1, out);
        break;
      case SwitcherEntry::Kind::action:
        out.push_back(pad + e.text.toStdString() + " -> " + e.module);
        break;
    }
  }
}

std::vector<std::string> outline(const SwitcherInput& in) {
  std::vector<std::string> out;
  outline(plan_module_switcher(in), 0, out);
  return out;
}

FolderRecord folder(std::string name, std::vector<std::string> modules,
                    std::optional<std::string> parent = {}) {
  return {std::move(name), std::move(modules), std::move(parent), std::nullopt};
}

const std::string FAV = FAV_KEY;

TEST(ModuleSwitcher, NoModuleGivesNoMenuAtAll) {
  SwitcherInput in;
  in.folders = {folder("F", {"Gone"})};
  EXPECT_TRUE(plan_module_switcher(in).empty());
}

// Folders (nested, orphaned, emptied), modules in them only, sub-modules with course folders,
// own-card counts, icons and the mark on the current module's own entry.
TEST(ModuleSwitcher, MirrorsTheSidebarOrganisation) {
  SwitcherInput in;
  in.names = {"Anatomie",
              "Anatomie > Cœur",
              "Anatomie > Cœur > Valves",
              "Anatomie > Os",
              "Anatomie > Nerfs",
              "Biochimie",
              "Pack",
              "Libre"};
  in.current = "Anatomie > Cœur";
  in.icons = {{"Pack", "📦"}};
  in.counts = {{"Anatomie", 0},
               {"Anatomie > Cœur", 2},
               {"Anatomie > Cœur > Valves", 1},
               {"Anatomie > Os", 4},
               {"Anatomie > Nerfs", 3},
               {"Biochimie", 5},
               {"Pack", 7},
               {"Libre", 1}};
  in.folders = {folder("Semestre", {"Anatomie", "Supprimé"}), folder("Chimie", {"Biochimie"}, "Semestre"),
                folder("Vide", {"Supprimé"}), folder("Orphelin", {"Pack"}, "Parti")};
  in.module_folders = {
      {"Anatomie", {{"Cours 1", {"Anatomie > Os", "Anatomie > Cœur > Valves"}}, {"Rien", {"X"}}}}};
  EXPECT_EQ(outline(in), (std::vector<std::string>{
                             "⭐ Favoris -> " + FAV,
                             "--",
                             "[📁 Semestre]",
                             "  [📁 Chimie]",
                             "    Biochimie  (5) -> Biochimie",
                             "  [Anatomie]",
                             "    Ouvrir « Anatomie »  (0) -> Anatomie",
                             "    --",
                             "    [🗂️ Cours 1]",
                             "      Os  (4) -> Anatomie > Os",
                             "    [Cœur]",
                             "      ●  Ouvrir « Cœur »  (2) -> Anatomie > Cœur",
                             "      --",
                             "      Valves  (1) -> Anatomie > Cœur > Valves",
                             "    Nerfs  (3) -> Anatomie > Nerfs",
                             "[📁 Orphelin]",
                             "  📦 Pack  (7) -> Pack",
                             "Libre  (1) -> Libre",
                         }));
}

TEST(ModuleSwitcher, FavouritesCarryTheMarkWhenCurrent) {
  SwitcherInput in;
  in.names = {"A"};
  in.current = FAV;
  in.counts = {{"A", 1}};
  EXPECT_EQ(outline(in), (std::vector<std::string>{"●  ⭐ Favoris -> " + FAV, "--", "A  (1) -> A"}));
}

// Pack folders may name themselves or each other as parent, or repeat a name: each folder opens
// once, a loop is listed from the top, and no module is lost or listed twice.
TEST(ModuleSwitcher, LoopingAndRepeatedFoldersStayFinite) {
  SwitcherInput in;
  in.names = {"A", "B", "C", "D"};
  in.counts = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}};
  in.folders = {folder("Soi", {"A"}, "Soi"), folder("X", {"B"}, "Y"), folder("Y", {"C"}, "X"),
                folder("Soi", {"D"}, "Soi")};
  EXPECT_EQ(outline(in), (std::vector<std::string>{
                             "⭐ Favoris -> " + FAV,
                             "--",
                             "[📁 Soi]",
                             "  A  (1) -> A",
                             "  D  (1) -> D",
                             "[📁 X]",
                             "  [📁 Y]",
                             "    C  (1) -> C",
                             "  B  (1) -> B",
                         }));
}

}  // namespace
}  // namespace korvane

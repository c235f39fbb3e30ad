/*
 * Checks the tree of rows that plan_module_tree builds from a TreeInput: module names, due counts,
 * folder records, pauses, icons, favourites and a search text. The table test turns each plan into
 * indented text with dump and compares it with the expected text, so order, nesting, badges and
 * unfolding are checked at once. A second test looks rows up by key to check kinds and tooltips,
 * which the text form leaves out. The last test feeds in loops and chains of thousands of folders
 * and walks the result with depths, which fails on a row that is reached twice or not at all.
 */
#include "core/dashboard/tree_plan.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <string>

#include "core/state/folder_keys.h"
#include "core/storage/constants.h"

namespace korvane {
namespace {

// One line per row, indented two spaces per level: the text, " (n)" for a badge, " +" when the row
// is unfolded.
void dump_row(const TreePlan& plan, int row, int depth, std::string& out) {
  const TreeRow& r = plan.rows[static_cast<std::size_t>(row)];
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + r.text.toStdString();
  if (r.badge != 0) out += " (" + std::to_string(r.badge) + ")";
  if (r.expand) out += " +";
  out += "\n";
  for (int c : r.children) dump_row(plan, c, depth + 1, out);
}

std::string dump(const TreePlan& plan) {
  std::string out;
  for (int t : plan.top) dump_row(plan, t, 0, out);
  return out;
}

const TreeRow* find_row(const TreePlan& plan, const std::string& key) {
  for (const TreeRow& r : plan.rows)
    if (r.key == key) return &r;
  return nullptr;
}

// Anatomie has no due card of its own but its sub-module has 4: the expected rows give Anatomie no
// badge, since a module's badge is its own count and not a sum.
TreeInput base() {
  TreeInput in;
  in.names = {"Anatomie", "Anatomie > Cœur", "Biochimie"};
  in.due_counts = {{"Anatomie", 0}, {"Anatomie > Cœur", 4}, {"Biochimie", 1}};
  in.favorites = 2;
  return in;
}

// Nests both kinds of folder: F1 holds a module, and the course folder Partiel, inside that
// module, holds one of its two sub-modules. Biochimie is filed nowhere, so it ends up under the
// MODULES header.
TreeInput filed() {
  TreeInput in;
  in.names = {"Anatomie", "Anatomie > Os", "Anatomie > Nerfs", "Biochimie"};
  in.due_counts = {{"Anatomie", 3}, {"Anatomie > Os", 2}, {"Anatomie > Nerfs", 0}, {"Biochimie", 1}};
  in.folders = Json::parse(R"([{"name": "F1", "modules": ["Anatomie"]}])");
  in.module_folders = Json::parse(R"({"Anatomie": [{"name": "Partiel", "modules": ["Anatomie > Os"]}]})");
  return in;
}

struct Case {
  const char* what;
  TreeInput in;
  std::string rows;
};

TEST(TreePlan, BuildsTheRowsOfEachInput) {
  std::vector<Case> cases;
  cases.push_back({"modules, sub-modules and favourites", base(),
                   "⭐  Favoris (2)\n📚  Anatomie\n  📁  Cœur (4)\n📚  Biochimie (1)\n"});
  {
    TreeInput in = base();
    // Blanks around the query and its letter case don't matter: it finds Cœur. Anatomie stays as
    // the ancestor, while Biochimie and the favourites row go.
    in.query = "  CŒUR ";
    cases.push_back(
        {"a search shows the matches under their ancestors, unfolded", in, "📚  Anatomie +\n  📁  Cœur (4)\n"});
  }
  {
    TreeInput in = base();
    in.query = "zzz";
    cases.push_back({"a search without match", in, ""});
  }
  {
    TreeInput in = base();
    in.query = " \t ";
    cases.push_back(
        {"blanks are no search", in, "⭐  Favoris (2)\n📚  Anatomie\n  📁  Cœur (4)\n📚  Biochimie (1)\n"});
  }
  {
    TreeInput in = base();
    in.favorites = 0;
    in.expanded = {"Anatomie", "Biochimie"};
    cases.push_back({"favourites without badge; only rows with children unfold", in,
                     "⭐  Favoris\n📚  Anatomie +\n  📁  Cœur (4)\n📚  Biochimie (1)\n"});
  }
  {
    TreeInput in = base();
    in.favorites.reset();
    cases.push_back({"no favourites entry", in, "📚  Anatomie\n  📁  Cœur (4)\n📚  Biochimie (1)\n"});
  }
  {
    // Folders bring in the section headers. A folder goes under DOSSIERS unless its record says
    // "modules", and the unfiled Chimie follows the folders under MODULES.
    TreeInput in;
    in.names = {"Anatomie", "Biochimie", "Chimie"};
    in.folders = Json::parse(R"([{"name": "F1", "modules": ["Anatomie"]},
                                 {"name": "F2", "section": "modules", "modules": ["Biochimie"]}])");
    in.expanded = {folder_key("F1")};
    cases.push_back(
        {"two sections", in,
         "▾  DOSSIERS\n🗂️  F1 +\n  📚  Anatomie\n▾  MODULES\n🗂️  F2\n  📚  Biochimie\n📚 "
         " "
         "Chimie\n"});
  }
  {
    TreeInput in;
    in.names = {"Anatomie"};
    in.folders = Json::parse(R"([{"name": "F2", "section": "modules", "modules": ["Anatomie"]}])");
    in.hidden_sections = {"MODULES"};
    cases.push_back({"no DOSSIERS header when every folder is in MODULES; folded arrow", in,
                     "▸  MODULES\n🗂️  F2\n  📚  Anatomie\n"});
  }
  {
    // Sub has no section of its own and is read before Top, so its place can't be settled from its
    // record alone. Lost names a parent that doesn't exist and is treated as a top folder, which
    // is why DOSSIERS appears.
    TreeInput in;
    in.names = {"Anatomie"};
    in.folders = Json::parse(R"([{"name": "Sub", "parent": "Top", "modules": []},
                                 {"name": "Top", "section": "modules", "modules": ["Anatomie"]},
                                 {"name": "Lost", "parent": "Nowhere", "modules": []}])");
    cases.push_back(
        {"a sub-folder follows its top folder's section, even when listed first", in,
         "▾  DOSSIERS\n🗂️  Lost\n▾  MODULES\n🗂️  Top\n  🗂️  Sub\n  📚  Anatomie\n"});
  }
  {
    // F1 shows 3 + 2 + 0 = 5, its module's own count with those of the sub-modules. Os moves from
    // Anatomie into Partiel and is counted once.
    TreeInput in = filed();
    cases.push_back(
        {"course folders come first inside their module; folder sums", in,
         "▾  DOSSIERS\n🗂️  F1 (5)\n  📚  Anatomie (3)\n    🗂️  Partiel (2)\n      📁  Os "
         "(2)\n"
         "    📁  Nerfs\n▾  MODULES\n📚  Biochimie (1)\n"});
  }
  {
    TreeInput in = filed();
    in.query = "os";
    cases.push_back({"no course folder during a search; a folder sums what it shows", in,
                     "🗂️  F1 (5) +\n  📚  Anatomie (3) +\n    📁  Os (2)\n"});
  }
  {
    TreeInput in = filed();
    in.names.push_back("Biochimie > Os");
    // The record claims a sub-module of Biochimie for a folder of Anatomie. Partiel keeps its 2
    // and the claimed row stays under Biochimie, unbadged as it has no due count.
    in.module_folders["Anatomie"][0]["modules"].push_back("Biochimie > Os");
    cases.push_back(
        {"a sub-module filed in another module's course folder stays home", in,
         "▾  DOSSIERS\n🗂️  F1 (5)\n  📚  Anatomie (3)\n    🗂️  Partiel (2)\n      📁  Os "
         "(2)\n"
         "    📁  Nerfs\n▾  MODULES\n📚  Biochimie (1)\n  📁  Os\n"});
  }
  {
    TreeInput in;
    // Neither Anatomie nor Anatomie > Os is in the names, so no ancestor row exists; the row sits
    // directly in F and shows only the last part of its path.
    in.names = {"Biochimie", "Anatomie > Os > Fémur"};
    in.paused = {"Biochimie", folder_key("F")};
    in.icons = {{"Biochimie", "📦"}, {folder_key("F"), "📦"}};
    in.folders = Json::parse(R"([{"name": "F", "modules": ["Anatomie > Os > Fémur"]}])");
    cases.push_back(
        {"pause marks, pack icons, an orphan sub-module in its folder", in,
         "▾  DOSSIERS\n📦  F  ⏸️\n  📁  Fémur\n▾  MODULES\n📦  Biochimie  ⏸️\n"});
  }
  {
    // A and B name each other as parent, so neither has a real top; both are put at the top. A
    // sums A1 and C, 1 + 4 = 5, and B just B1, so no count goes round the loop.
    TreeInput in;
    in.names = {"A1", "B1", "C1"};
    in.due_counts = {{"A1", 1}, {"B1", 2}, {"C1", 4}};
    in.folders = Json::parse(R"([{"name": "A", "parent": "B", "modules": ["A1"]},
                                 {"name": "B", "parent": "A", "modules": ["B1"]},
                                 {"name": "C", "parent": "A", "modules": ["C1"]}])");
    cases.push_back(
        {"a loop of parents puts its folders at the top, the others hang from them", in,
         "▾  DOSSIERS\n🗂️  A (5)\n  🗂️  C (4)\n    📚  C1 (4)\n  📚  A1 (1)\n🗂️  B "
         "(2)\n  📚  B1 (2)\n"});
  }
  {
    TreeInput in;
    in.names = {"A1", "B1"};
    // Of these records only the two named Self are usable. The second adds B1 to the folder the
    // first one made, and its 7 is dropped because it is no module name.
    in.folders = Json::parse(R"([{"name": "Self", "parent": "Self", "modules": ["A1"]},
                                 {"modules": ["B1"]}, {"name": "NoList"}, {"name": 3, "modules": []},
                                 {"name": "", "modules": ["B1"]}, "text", null,
                                 {"name": "Self", "modules": ["B1", 7]}])");
    in.module_folders =
        Json::parse(R"({"A1": [{"modules": []}, 5, {"name": "P", "modules": "x"}], "B1": 3})");
    cases.push_back({"unusable records are skipped; a folder parent of itself; a repeated record", in,
                     "▾  DOSSIERS\n🗂️  Self\n  📚  A1\n  📚  B1\n"});
  }
  {
    TreeInput in;
    in.names = {"A1"};
    in.folders = Json::parse(R"([{"name": "F", "modules": ["A1"]}, {"name": "G", "modules": ["A1"]}])");
    cases.push_back({"a module filed twice shows in the first folder", in,
                     "▾  DOSSIERS\n🗂️  F\n  📚  A1\n🗂️  G\n"});
  }
  for (const Case& c : cases) EXPECT_EQ(dump(plan_module_tree(c.in)), c.rows) << c.what;
}

TEST(TreePlan, KeysAndTooltipsStayPlain) {
  TreeInput in = filed();
  in.names.push_back("<b>Os</b>");
  in.paused = {"Biochimie", folder_key("F1")};
  const TreePlan plan = plan_module_tree(in);

  const TreeRow* header = nullptr;
  for (const TreeRow& r : plan.rows)
    if (r.kind == TreeRowKind::header) header = &r;
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->key.empty());
  EXPECT_EQ(header->tooltip, "Cliquer pour replier / déplier");

  ASSERT_TRUE(find_row(plan, "Anatomie > Os"));
  EXPECT_EQ(find_row(plan, "Anatomie > Os")->tooltip, "Anatomie > Os");
  EXPECT_EQ(find_row(plan, "Biochimie")->tooltip, "Biochimie\n⏸️ Hors révision FSRS");
  EXPECT_EQ(find_row(plan, folder_key("F1"))->tooltip,
            "Dossier « F1 » — glissez-y des modules ou des dossiers\n"
            "⏸️ Hors révision FSRS (clic droit pour le remettre)");
  const TreeRow* partiel = find_row(plan, mfolder_key("Anatomie", "Partiel"));
  ASSERT_TRUE(partiel);
  EXPECT_EQ(partiel->kind, TreeRowKind::mfolder);
  EXPECT_EQ(partiel->tooltip, "Dossier « Partiel » de Anatomie — glissez-y des sous-modules");

  // A name Qt would read as markup: the text stays as typed, the tooltip shows it as typed.
  const TreeRow* rich = find_row(plan, "<b>Os</b>");
  ASSERT_TRUE(rich);
  EXPECT_EQ(rich->text, "📚  <b>Os</b>");
  // The escaped name only reads right if Qt takes the tooltip for rich text; shown as plain text,
  // the escapes themselves would appear.
  ASSERT_TRUE(Qt::mightBeRichText(rich->tooltip));
  QTextDocument doc;
  doc.setHtml(rich->tooltip);
  EXPECT_EQ(doc.toPlainText(), "<b>Os</b>");

  TreeInput fav = base();
  const TreePlan fplan = plan_module_tree(fav);
  EXPECT_EQ(find_row(fplan, FAV_KEY)->tooltip, "Toutes vos fiches favorites (tous modules)");
  EXPECT_EQ(find_row(fplan, FAV_KEY)->kind, TreeRowKind::favorites);
}

// Every row reached once from the top, and each row's depth.
std::vector<int> depths(const TreePlan& plan) {
  // -1 marks a row not reached yet; it lets the walk spot a second visit and the final loop spot
  // rows nobody points to.
  std::vector<int> depth(plan.rows.size(), -1);
  // A stack of its own instead of recursion, so that a chain of 3000 folders doesn't use 3000 call
  // frames.
  std::vector<std::pair<int, int>> stack;
  for (int t : plan.top) stack.emplace_back(t, 0);
  while (!stack.empty()) {
    const auto [r, d] = stack.back();
    stack.pop_back();
    EXPECT_EQ(depth[static_cast<std::size_t>(r)], -1) << "row reached twice";
    depth[static_cast<std::size_t>(r)] = d;
    for (int c : plan.rows[static_cast<std::size_t>(r)].children) stack.emplace_back(c, d + 1);
  }
  for (int d : depth) EXPECT_GE(d, 0) << "row left out of the tree";
  return depth;
}

int index_of(const TreePlan& plan, const std::string& key) {
  for (std::size_t i = 0; i < plan.rows.size(); ++i)
    if (plan.rows[i].key == key) return static_cast<int>(i);
  return -1;
}

// Long chains and loops of folder records, as a broken pack may hold, end in a finite tree whose
// rows each appear once.
TEST(TreePlan, ParentChainsOfAnyShapeGiveATree) {
  const int n = 3000;
  {
    TreeInput ring;
    for (int i = 0; i < n; ++i) {
      const std::string m = "M" + std::to_string(i);
      // Folder i has folder i + 1 as parent and the modulo closes the ring: F2999 lies in F0.
      ring.folders.push_back({{"name", "F" + std::to_string(i)},
                              {"parent", "F" + std::to_string((i + 1) % n)},
                              {"modules", Json::array({m})}});
      ring.names.push_back(m);
      ring.due_counts[m] = 1;
    }
    ring.folders.push_back({{"name", "Hang"}, {"parent", "F0"}, {"modules", Json::array({"H"})}});
    ring.names.push_back("H");
    ring.due_counts["H"] = 1;
    const TreePlan plan = plan_module_tree(ring);
    depths(plan);
    // Every folder of the ring stands at the top; the one hanging from it sits inside it.
    EXPECT_EQ(plan.top.size(), static_cast<std::size_t>(n) + 1);  // and the header
    // F0 sums M0 and the module in Hang, 1 + 1 = 2; the other ring folders add nothing, though
    // each names a parent in the ring.
    EXPECT_EQ(find_row(plan, folder_key("F0"))->badge, 2);
    EXPECT_EQ(find_row(plan, folder_key("Hang"))->badge, 1);
  }
  {
    // Each folder inside the previous one, the deepest listed first: the whole chain is made on
    // demand from the bottom.
    TreeInput chain;
    for (int i = n - 1; i >= 0; --i) {
      Json rec = {{"name", "G" + std::to_string(i)}, {"modules", Json::array()}};
      if (i > 0) rec["parent"] = "G" + std::to_string(i - 1);
      chain.folders.push_back(rec);
    }
    // Only G0, at the back, names a section, and only G2999, at the front, holds a module: section
    // and count must each travel the whole chain.
    chain.folders.back()["section"] = "modules";
    chain.folders.front()["modules"].push_back("Deep");
    chain.names = {"Deep"};
    chain.due_counts = {{"Deep", 7}};
    const TreePlan plan = plan_module_tree(chain);
    const std::vector<int> depth = depths(plan);
    // G0 is at depth 0 and G2999 at 2999, so the module inside it is at 3000.
    EXPECT_EQ(depth[static_cast<std::size_t>(index_of(plan, "Deep"))], n);
    EXPECT_EQ(find_row(plan, folder_key("G0"))->badge, 7);
    EXPECT_EQ(plan.rows[static_cast<std::size_t>(plan.top.front())].header, SECTION_MODULES);
  }
}

}  // namespace
}  // namespace korvane

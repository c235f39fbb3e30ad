/*
 * Drives the module tree with synthesized mouse, keyboard, drag and context menu events, then
 * checks its rows, signals and painted pixels. Most tests build a Fixture, call fill() to rebuild
 * the tree from names, counts, open keys and folders, look rows up by key, and watch the signals
 * through spies. The active module is held apart from Qt's selection and current row, and many
 * checks turn on cases where they differ. Drops are reported through the event loop, so events
 * must be processed before their spies are read.
 */
#include "ui/dashboard/module_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "../../support/event_loop.h"
#include "../../support/widget_seams.h"
#include "core/state/folder_keys.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "gestures.h"
#include "ui/kit/theme.h"

namespace korvane::dashboard {
namespace {

using korvane::testing::context_click;
using korvane::testing::process_events;

// ⭐ Favoris
// ▾ DOSSIERS
//   F1
//     Sub
//       Biochimie
//     Anatomie
//       Partiel
//         Os
//       Nerfs
// ▾ MODULES
//   F2
//   Chimie
//   Dermato
struct Fixture {
  explicit Fixture(const char* palette = "clair") : theme(palette), tree(theme) {
    tree.resize(320, 900);
    tree.show();
  }
  // By default every row with children is open, so the whole outline above is visible and can be
  // clicked. Passing an empty list folds it all. The count of 12345 for Chimie is there to give a
  // pill wider than the minimum.
  void fill(const std::vector<std::string>& expanded = {folder_key("F1"), folder_key("Sub"), "Anatomie",
                                                        mfolder_key("Anatomie", "Partiel")},
            const std::optional<std::string>& selected = std::string("Chimie")) {
    tree.set_modules({"Anatomie", "Anatomie > Os", "Anatomie > Nerfs", "Biochimie", "Chimie", "Dermato"},
                     {{"Anatomie", 3}, {"Anatomie > Os", 2}, {"Biochimie", 12}, {"Chimie", 12345}}, expanded,
                     selected, {}, Json::parse(R"([{"name": "F1", "modules": ["Anatomie"]},
                                     {"name": "Sub", "parent": "F1", "modules": ["Biochimie"]},
                                     {"name": "F2", "section": "modules", "modules": []}])"),
                     1, Json::parse(R"({"Anatomie": [{"name": "Partiel", "modules": ["Anatomie > Os"]}]})"));
    process_events();
  }
  QTreeWidgetItem* row(const std::string& key) {
    QTreeWidgetItem* found = korvane::testing::tree_row(tree, key);
    EXPECT_TRUE(found) << key;
    return found;
  }
  // Section headers carry no ROLE_KEY, so row() cannot find them; they are looked up by
  // ROLE_HEADER among the top-level rows. Null when there is no such section.
  QTreeWidgetItem* header(const char* name) {
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      if (tree.topLevelItem(i)->data(0, ROLE_HEADER).toString() == name) return tree.topLevelItem(i);
    return nullptr;
  }
  QPoint at(QTreeWidgetItem* item) { return tree.visualItemRect(item).center(); }
  // A point under the last row. Even with everything open, 11 rows of 42 px and 2 headers of 30 px
  // take 522 px, well short of the tree's 900.
  QPoint below() { return {40, tree.viewport()->height() - 4}; }
  void click(QTreeWidgetItem* item) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at(item)); }
  void right_click(QPoint where) { context_click(tree.viewport(), where); }

  // Must stay declared before the tree: members are built in this order and destroyed in reverse,
  // so the theme exists when the tree receives it and outlives the tree.
  Theme theme;
  ModuleTree tree;
};

// The signals a rebuild must never emit, counted together.
struct QuietSpies {
  // Counting starts at construction, so the spies have to exist before the rebuild they watch.
  explicit QuietSpies(ModuleTree& t)
      : fold(&t, &ModuleTree::fold_changed),
        sections(&t, &ModuleTree::sections_changed),
        selected(&t, &ModuleTree::module_selected) {}
  int total() const { return int(fold.count() + sections.count() + selected.count()); }
  QSignalSpy fold, sections, selected;
};

TEST(ModuleTree, StartsEmptyWithThePaletteColours) {
  for (auto [palette, selection, hover] :
       {std::tuple{"clair", "#cce8f6", "#C8E6F6"}, std::tuple{"sombre", "#10293a", "#112C3E"}}) {
    Theme theme(palette);
    ModuleTree tree(theme);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(tree.hidden_sections.empty());
    EXPECT_EQ(tree.drop_section, "MODULES");
    EXPECT_TRUE(tree.expanded().empty());
    EXPECT_FALSE(tree.current_drag);
    EXPECT_EQ(tree.palette().color(QPalette::Highlight).name(), selection) << palette;
    EXPECT_TRUE(tree.styleSheet().contains(QString("QTreeWidget::item:hover { background: ") + hover))
        << palette;
    // A click already folds and unfolds a folder; Qt's own double-click expansion would toggle it
    // once more.
    EXPECT_FALSE(tree.expandsOnDoubleClick());
  }
}

TEST(ModuleTree, RowsCarryTheirKindsAndARebuildStaysQuiet) {
  Fixture f;
  QuietSpies spies(f.tree);
  // F1 is deliberately left out of the open keys, which hides the active Anatomie > Os although
  // Anatomie itself is listed as open.
  f.fill({folder_key("Sub"), "Anatomie"}, std::string("Anatomie > Os"));

  struct Expect {
    std::string key;
    Qt::ItemFlags flags;
    QVariant badge;
    bool bold, italic;
  };
  const Qt::ItemFlags sel = ModuleTree::F_SEL;
  // A module shows its own count, while a folder adds up all that lies below it: F1 has Anatomie 3
  // + Os 2 + Biochimie 12 = 17. An invalid badge means no count at all, as for Dermato. A course
  // folder such as Partiel accepts drops but cannot be dragged, and the favourites row does
  // neither.
  for (const Expect& e : std::vector<Expect>{
           {FAV_KEY, sel, 1LL, false, false},
           {folder_key("F1"), sel | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled, 17LL, true, false},
           {"Anatomie", sel | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled, 3LL, false, false},
           {mfolder_key("Anatomie", "Partiel"), sel | Qt::ItemIsDropEnabled, 2LL, false, true},
           {"Dermato", sel | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled, QVariant(), false, false},
       }) {
    QTreeWidgetItem* r = f.row(e.key);
    EXPECT_EQ(r->data(0, ROLE_KEY).toString().toStdString(), e.key);
    EXPECT_EQ(r->flags(), e.flags) << e.key;
    EXPECT_EQ(r->data(0, ROLE_BADGE), e.badge) << e.key;
    EXPECT_EQ(r->font(0).bold(), e.bold) << e.key;
    EXPECT_EQ(r->font(0).italic(), e.italic) << e.key;
  }
  QTreeWidgetItem* dossiers = f.header("DOSSIERS");
  ASSERT_TRUE(dossiers);
  // A header takes drops but is not selectable, so it cannot become part of a selection.
  EXPECT_EQ(dossiers->flags(), Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
  EXPECT_FALSE(dossiers->data(0, ROLE_KEY).isValid());
  EXPECT_EQ(f.row("Anatomie")->parent(), f.row(folder_key("F1")));

  // The active module sits inside the folded F1: it stays folded and nothing is highlighted, while
  // the rows listed as open inside it are open.
  EXPECT_FALSE(f.row(folder_key("F1"))->isExpanded());
  EXPECT_TRUE(f.row("Anatomie")->isExpanded());
  EXPECT_TRUE(f.tree.selectedItems().isEmpty());
  EXPECT_EQ(f.tree.active(), std::optional<std::string>("Anatomie > Os"));
  // Keys below the folded F1 are still reported, so what was open inside it is not lost while it
  // is closed.
  EXPECT_EQ(f.tree.expanded(), (std::vector<std::string>{folder_key("Sub"), "Anatomie"}));
  EXPECT_EQ(spies.total(), 0);

  // A rebuild that opens rows and highlights the visible active module is as quiet.
  f.fill();
  EXPECT_TRUE(f.row("Chimie")->isSelected());
  EXPECT_EQ(f.tree.currentItem(), f.row("Chimie"));
  // Opening rows and setting the current one make Qt's own view signals fire, and the tree has to
  // keep these from reaching its listeners during a rebuild.
  EXPECT_EQ(spies.total(), 0);
  // The rebuild is over: the student's folding counts again.
  f.row(folder_key("F1"))->setExpanded(false);
  EXPECT_EQ(spies.fold.count(), 1);
}

TEST(ModuleTree, HeaderClicksFoldSections) {
  Fixture f;
  f.fill();
  QSignalSpy sections(&f.tree, &ModuleTree::sections_changed);
  QTreeWidgetItem* modules = f.header("MODULES");
  QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(modules));
  EXPECT_EQ(sections.count(), 1);
  EXPECT_EQ(modules->text(0), "▸  MODULES");
  EXPECT_EQ(f.tree.hidden_sections, (std::set<std::string, std::less<>>{"MODULES"}));
  EXPECT_TRUE(f.row(folder_key("F2"))->isHidden());
  EXPECT_TRUE(f.row("Dermato")->isHidden());
  EXPECT_FALSE(f.row(folder_key("F1"))->isHidden());
  // The favourites row belongs to neither section, so folding one or both leaves it visible.
  EXPECT_FALSE(f.row(FAV_KEY)->isHidden());

  f.tree.toggle_section("DOSSIERS");
  EXPECT_TRUE(f.row(folder_key("F1"))->isHidden());
  EXPECT_FALSE(f.row(FAV_KEY)->isHidden());
  // The header pointer taken before the first fold is used again: folding hides rows and rewrites
  // the header's text without rebuilding the tree.
  f.click(modules);
  // Two clicks on MODULES and one direct toggle_section call, each reported once.
  EXPECT_EQ(sections.count(), 3);
  EXPECT_EQ(modules->text(0), "▾  MODULES");
  EXPECT_FALSE(f.row("Dermato")->isHidden());
  EXPECT_TRUE(f.row("Chimie")->isSelected());
}

TEST(ModuleTree, ClicksChooseModulesAndFoldFolders) {
  Fixture f;
  f.fill({});
  QSignalSpy selected(&f.tree, &ModuleTree::module_selected);
  QSignalSpy opened(&f.tree, &ModuleTree::module_opened);
  QSignalSpy fold(&f.tree, &ModuleTree::fold_changed);

  QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f.row("Dermato")));
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).toString(), "Dermato");
  EXPECT_EQ(f.tree.active(), std::optional<std::string>("Dermato"));

  QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f.row(FAV_KEY)));
  QTest::mouseDClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f.row(FAV_KEY)));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toString(), QString(FAV_KEY));
  EXPECT_EQ(selected.last().at(0).toString(), QString(FAV_KEY));

  // A folder click unfolds it once, records it and gives the highlight back to the active module.
  f.tree.select("Dermato");
  // Whatever select() may have reported is dropped, so that the zero checked below concerns the
  // folder click alone.
  selected.clear();
  QTreeWidgetItem* f1 = f.row(folder_key("F1"));
  QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f1));
  EXPECT_TRUE(f1->isExpanded());
  EXPECT_EQ(fold.count(), 1);
  EXPECT_EQ(f.tree.expanded(), std::vector<std::string>{folder_key("F1")});
  EXPECT_TRUE(f.row("Dermato")->isSelected());
  EXPECT_FALSE(f1->isSelected());
  EXPECT_EQ(selected.count(), 0);

  // A double click on a folder or a header opens nothing; the folder folds and unfolds once each.
  QTest::mouseDClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f1));
  QTest::mouseDClick(f.tree.viewport(), Qt::LeftButton, {}, f.at(f.header("DOSSIERS")));
  EXPECT_EQ(opened.count(), 1);

  // With nothing active, a folder click clears the highlight and the current row.
  f.tree.select("absent");
  emit f.tree.itemClicked(f.row(folder_key("F2")), 0);  // the click as the view reports it
  EXPECT_TRUE(f.tree.selectedItems().isEmpty());
  EXPECT_EQ(f.tree.currentItem(), nullptr);
}

TEST(ModuleTree, UnfoldingTheActiveModulesFolderHighlightsItAgain) {
  Fixture f;
  f.fill({}, std::string("Anatomie"));
  QSignalSpy fold(&f.tree, &ModuleTree::fold_changed);
  EXPECT_TRUE(f.tree.selectedItems().isEmpty());
  f.tree.select("Anatomie");
  // Selecting a module inside a folded folder neither opens the folder nor highlights anything;
  // the module is highlighted once the folder is opened, as the next step shows.
  EXPECT_TRUE(f.tree.selectedItems().isEmpty());
  EXPECT_EQ(fold.count(), 0);

  f.row(folder_key("F1"))->setExpanded(true);  // as the branch arrow does
  EXPECT_EQ(fold.count(), 1);
  EXPECT_TRUE(f.row("Anatomie")->isSelected());
  f.row(folder_key("F1"))->setExpanded(false);
  EXPECT_EQ(fold.count(), 2);
  EXPECT_TRUE(f.tree.expanded().empty());

  // Changes made while building are not the student's.
  seam(f.tree)._building = true;
  f.row(folder_key("F1"))->setExpanded(true);
  seam(f.tree)._building = false;
  // F1 is now open on screen, yet neither the signal count nor the recorded list has moved.
  EXPECT_EQ(fold.count(), 2);
  EXPECT_TRUE(f.tree.expanded().empty());

  std::vector<std::string> copy = f.tree.expanded();
  copy.push_back("x");
  EXPECT_TRUE(f.tree.expanded().empty());
}

TEST(ModuleTree, SelectedModulesAndWhatADragCarries) {
  Fixture f;
  f.fill();
  // NoUpdate moves the current row without touching the selection. Without it the current row
  // would be selected as well, and the cases where the two differ could not be set up.
  auto choose = [&](std::vector<std::string> keys, const std::string& current) {
    f.tree.clearSelection();
    f.tree.setCurrentItem(f.row(current), 0, QItemSelectionModel::NoUpdate);
    for (const std::string& k : keys) f.row(k)->setSelected(true);
  };
  choose({"Chimie", "Anatomie > Os", folder_key("F2"), FAV_KEY}, "Chimie");
  // By default sub-modules are left out, and passing false lets them in. Folders and the
  // favourites row are dropped either way.
  EXPECT_EQ(f.tree.selected_modules(), std::vector<std::string>{"Chimie"});
  EXPECT_EQ(f.tree.selected_modules(false), (std::vector<std::string>{"Chimie", "Anatomie > Os"}));

  struct Case {
    std::vector<std::string> selection;
    std::string current;
    std::optional<DragRecord> drag;
  };
  // The current row, where the drag starts, decides the kind of record. A folder travels alone
  // whatever modules are selected, and a course folder yields nothing. From a module go the
  // selected modules without their sub-modules, and nothing if there are none. From a sub-module
  // go the selected ones of the same parent, so Biochimie is left behind; in the last case the
  // current Nerfs goes although it is not selected.
  const std::vector<Case> cases = {
      {{"Chimie", "Dermato"}, folder_key("F2"), FolderDrag{"F2"}},
      {{"Anatomie > Os"}, mfolder_key("Anatomie", "Partiel"), std::nullopt},
      {{"Anatomie > Os", folder_key("F2")}, "Chimie", std::nullopt},
      {{"Chimie", "Dermato", "Anatomie > Os"}, "Chimie", ModulesDrag{{"Chimie", "Dermato"}}},
      {{"Anatomie > Os", "Anatomie > Nerfs", "Biochimie"},
       "Anatomie > Nerfs",
       SubmodulesDrag{"Anatomie", {"Anatomie > Os", "Anatomie > Nerfs"}}},
      {{"Chimie"}, "Anatomie > Nerfs", SubmodulesDrag{"Anatomie", {"Anatomie > Nerfs"}}},
  };
  for (const Case& c : cases) {
    choose(c.selection, c.current);
    const std::optional<DragRecord> got = f.tree.drag_record();
    ASSERT_EQ(got.has_value(), c.drag.has_value()) << c.current;
    if (!got) continue;
    // Stops here on a different kind of record, since std::get below would throw on the wrong
    // alternative.
    ASSERT_EQ(got->index(), c.drag->index()) << c.current;
    if (auto* d = std::get_if<FolderDrag>(&*got)) {
      EXPECT_EQ(d->folder, std::get<FolderDrag>(*c.drag).folder);
    }
    if (auto* d = std::get_if<ModulesDrag>(&*got)) {
      EXPECT_EQ(d->names, std::get<ModulesDrag>(*c.drag).names);
    }
    if (auto* d = std::get_if<SubmodulesDrag>(&*got)) {
      EXPECT_EQ(d->module, std::get<SubmodulesDrag>(*c.drag).module);
      std::vector<std::string> want = std::get<SubmodulesDrag>(*c.drag).names;
      std::vector<std::string> have = d->names;
      // The order of the sub-modules is not part of what is checked, unlike that of the modules
      // above.
      std::sort(want.begin(), want.end());
      std::sort(have.begin(), have.end());
      EXPECT_EQ(have, want) << c.current;
    }
  }
  // drag_record() only describes a drag; asking for it does not start one.
  EXPECT_FALSE(f.tree.current_drag);
}

TEST(ModuleTree, DropsMoveNoRowAndReportLater) {
  Fixture f;
  f.fill();
  QSignalSpy modules(&f.tree, &ModuleTree::modules_dropped);
  QSignalSpy folder(&f.tree, &ModuleTree::folder_dropped);
  QSignalSpy subs(&f.tree, &ModuleTree::submodules_dropped);

  const DragRecord sub_drag = SubmodulesDrag{"Anatomie", {"Anatomie > Nerfs"}};
  const DragRecord mod_drag = ModulesDrag{{"Chimie", "Dermato"}};
  const DragRecord dir_drag = FolderDrag{"Sub"};
  struct Case {
    DragRecord drag;
    QPoint where;
    QSignalSpy* spy;  // null: nothing emitted
    QVariantList args;
    // Not compared for a SubmodulesDrag, after which drop_section has to keep its former value.
    std::string section;
  };
  const QPoint below = f.below();
  const QStringList nerfs{"Anatomie > Nerfs"}, two{"Chimie", "Dermato"};
  // Sub-modules stay within their module: on Partiel or a row inside it they go to Partiel, on
  // Anatomie or a direct child they go to no course folder, and elsewhere nothing is reported.
  // Modules and folders go to the nearest enclosing folder, so a drop on Os climbs through Partiel
  // and Anatomie to F1. The favourites row and the empty space count as the MODULES section. Sub
  // dropped on its own Biochimie is reported as Sub into Sub, without filtering.
  std::vector<Case> cases = {
      {sub_drag,
       f.at(f.row(mfolder_key("Anatomie", "Partiel"))),
       &subs,
       {nerfs, "Anatomie", "Partiel"},
       "MODULES"},
      {sub_drag, f.at(f.row("Anatomie > Os")), &subs, {nerfs, "Anatomie", "Partiel"}, "MODULES"},
      {sub_drag, f.at(f.row("Anatomie")), &subs, {nerfs, "Anatomie", ""}, "MODULES"},
      {sub_drag, f.at(f.row("Anatomie > Nerfs")), &subs, {nerfs, "Anatomie", ""}, "MODULES"},
      {sub_drag, f.at(f.row("Chimie")), nullptr, {}, "MODULES"},
      {sub_drag, f.at(f.row(FAV_KEY)), nullptr, {}, "MODULES"},
      {sub_drag, below, nullptr, {}, "MODULES"},
      {mod_drag, f.at(f.row("Anatomie > Os")), &modules, {two, "F1"}, "DOSSIERS"},
      {mod_drag, f.at(f.row("Biochimie")), &modules, {two, "Sub"}, "DOSSIERS"},
      {mod_drag, f.at(f.row("Chimie")), &modules, {two, ""}, "MODULES"},
      {mod_drag, f.at(f.header("DOSSIERS")), &modules, {two, ""}, "DOSSIERS"},
      {mod_drag, f.at(f.row(FAV_KEY)), &modules, {two, ""}, "MODULES"},
      {dir_drag, f.at(f.header("DOSSIERS")), &folder, {"Sub", ""}, "DOSSIERS"},
      {dir_drag, f.at(f.row("Biochimie")), &folder, {"Sub", "Sub"}, "DOSSIERS"},
      {dir_drag, f.at(f.row(folder_key("F2"))), &folder, {"Sub", "F2"}, "MODULES"},
      {dir_drag, below, &folder, {"Sub", ""}, "MODULES"},
  };
  const int rows_before = korvane::testing::keyed_rows(f.tree);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A drop that emits nothing leaves the section of the last drop standing.
    f.tree.drop_section = "unchanged";
    f.tree.current_drag = c.drag;
    // Left empty on purpose: what is being dragged is read from current_drag, not from the mime
    // data.
    QMimeData data;
    QDropEvent drop(QPointF(c.where), Qt::MoveAction, &data, Qt::LeftButton, {});
    f.tree.dropEvent(&drop);
    // Cleared before the events run, as at the end of a drag. The delayed report must therefore
    // carry its own copy of what it needs.
    f.tree.current_drag.reset();
    EXPECT_TRUE(drop.isAccepted()) << i;
    // After a drag that ends as a move, Qt's item view removes the dragged rows from the source.
    // Ignoring the action keeps the rows in place while the drop still counts as accepted.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction) << i;
    EXPECT_EQ(modules.count() + folder.count() + subs.count(), 0) << i;
    process_events();
    EXPECT_EQ(f.tree.drop_section, std::holds_alternative<SubmodulesDrag>(c.drag) ? "unchanged" : c.section)
        << i;
    if (!c.spy) {
      EXPECT_EQ(modules.count() + folder.count() + subs.count(), 0) << i;
      continue;
    }
    ASSERT_EQ(c.spy->count(), 1) << i;
    // takeFirst() also empties the spy, so the next line can require zero from all three and each
    // case starts clean.
    EXPECT_EQ(c.spy->takeFirst(), c.args) << i;
    EXPECT_EQ(modules.count() + folder.count() + subs.count(), 0) << i;
  }
  // No row moved.
  EXPECT_EQ(korvane::testing::keyed_rows(f.tree), rows_before);
  EXPECT_EQ(f.row("Chimie")->parent(), nullptr);
  EXPECT_EQ(f.row("Anatomie > Nerfs")->parent(), f.row("Anatomie"));
}

TEST(ModuleTree, DragsFromOutsideAreRefused) {
  Fixture f;
  f.fill();
  QSignalSpy modules(&f.tree, &ModuleTree::modules_dropped);
  QSignalSpy folder(&f.tree, &ModuleTree::folder_dropped);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/cours.pdf")});
  const QPoint where = f.at(f.row(folder_key("F1")));

  QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
  // Accepted beforehand, so the event passes only if the tree actively refuses it; the same is
  // done for the move and the drop.
  enter.acceptProposedAction();
  f.tree.dragEnterEvent(&enter);
  EXPECT_FALSE(enter.isAccepted());
  QDragMoveEvent move(where, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
  move.acceptProposedAction();
  f.tree.dragMoveEvent(&move);
  EXPECT_FALSE(move.isAccepted());
  QDropEvent drop(QPointF(where), Qt::CopyAction, &files, Qt::LeftButton, {});
  drop.acceptProposedAction();
  f.tree.dropEvent(&drop);
  EXPECT_FALSE(drop.isAccepted());
  process_events();
  EXPECT_EQ(modules.count() + folder.count(), 0);
  // Still the starting value: a refused drop does not touch the section.
  EXPECT_EQ(f.tree.drop_section, "MODULES");
}

TEST(ModuleTree, RightClicksReportTheRow) {
  Fixture f;
  f.fill();
  QSignalSpy selected(&f.tree, &ModuleTree::module_selected);
  QSignalSpy module_menu(&f.tree, &ModuleTree::context_requested);
  QSignalSpy folder_menu(&f.tree, &ModuleTree::folder_context_requested);
  QSignalSpy mfolder_menu(&f.tree, &ModuleTree::mfolder_context_requested);
  QSignalSpy header_menu(&f.tree, &ModuleTree::header_context_requested);
  auto global = [&](QTreeWidgetItem* r) { return f.tree.viewport()->mapToGlobal(f.at(r)); };

  // Moves the highlight to the folder, as a press on it would, to show that the right click gives
  // it back.
  f.tree.setCurrentItem(f.row(folder_key("F2")));
  f.right_click(f.at(f.row(folder_key("F2"))));
  ASSERT_EQ(folder_menu.count(), 1);
  EXPECT_EQ(folder_menu.at(0), (QVariantList{"F2", global(f.row(folder_key("F2")))}));
  EXPECT_TRUE(f.row("Chimie")->isSelected());  // the highlight went back to the active module
  EXPECT_FALSE(f.row(folder_key("F2"))->isSelected());

  f.right_click(f.at(f.row(mfolder_key("Anatomie", "Partiel"))));
  ASSERT_EQ(mfolder_menu.count(), 1);
  // Only the module and course folder names are compared; the position that follows them is left
  // out.
  EXPECT_EQ(mfolder_menu.at(0).mid(0, 2), (QVariantList{"Anatomie", "Partiel"}));
  f.right_click(f.at(f.header("MODULES")));
  ASSERT_EQ(header_menu.count(), 1);
  EXPECT_EQ(header_menu.at(0).at(0).toString(), "MODULES");

  f.right_click(f.at(f.row(FAV_KEY)));
  f.right_click(f.below());
  // The favourites row and the empty space give no menu and change no choice.
  EXPECT_EQ(selected.count() + module_menu.count(), 0);

  // A module of a multi-selection keeps the selection and becomes the active one.
  f.row("Dermato")->setSelected(true);
  f.right_click(f.at(f.row("Dermato")));
  EXPECT_TRUE(f.row("Chimie")->isSelected());
  EXPECT_EQ(f.tree.active(), std::optional<std::string>("Dermato"));
  // Extending the selection by hand reported nothing; the one signal comes from the right click.
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).toString(), "Dermato");
  ASSERT_EQ(module_menu.count(), 1);
  EXPECT_EQ(module_menu.at(0), (QVariantList{"Dermato", global(f.row("Dermato"))}));
  // One outside the selection is made current and selected first.
  f.right_click(f.at(f.row("Anatomie > Os")));
  EXPECT_EQ(f.tree.currentItem(), f.row("Anatomie > Os"));
  EXPECT_EQ(f.tree.selectedItems(), QList<QTreeWidgetItem*>{f.row("Anatomie > Os")});
}

TEST(ModuleTree, TheKeyboardChoosesAsTheMouseDoes) {
  Fixture f;
  f.fill();
  QSignalSpy selected(&f.tree, &ModuleTree::module_selected);
  QSignalSpy opened(&f.tree, &ModuleTree::module_opened);
  QSignalSpy sections(&f.tree, &ModuleTree::sections_changed);
  f.tree.setFocus();
  // The fill leaves Chimie current, so one step down reaches Dermato and chooses it without
  // Return.
  QTest::keyClick(&f.tree, Qt::Key_Down);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).toString(), "Dermato");
  EXPECT_EQ(f.tree.active(), std::optional<std::string>("Dermato"));
  QTest::keyClick(&f.tree, Qt::Key_Return);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toString(), "Dermato");

  // Up to a folder and a header: no module is chosen there; Return on the header folds it.
  QTest::keyClick(&f.tree, Qt::Key_Up);
  QTest::keyClick(&f.tree, Qt::Key_Up);
  EXPECT_EQ(f.tree.currentItem(), f.row(folder_key("F2")));
  // The first Up chose Chimie, which makes two; the second reached folder F2 and chose nothing.
  EXPECT_EQ(selected.count(), 2);
  f.tree.setCurrentItem(f.header("MODULES"));
  QTest::keyClick(&f.tree, Qt::Key_Return);
  EXPECT_EQ(sections.count(), 1);
  EXPECT_EQ(opened.count(), 1);
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// Being off by 8 on each channel gives 24, which already fails the "< 24" checks below.
int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Leftmost and rightmost pixel of the row y that is close to the colour, from x0 to x1.
std::pair<int, int> run_of(const QImage& img, int y, QColor c, int x0, int x1) {
  // Stays at -1, -1 when no pixel matches. Pixels in between are not required to match, so the
  // digits written across a pill do not cut its run short.
  int lo = -1, hi = -1;
  for (int x = x0; x <= x1; ++x)
    if (distance(img.pixelColor(x, y), c) < 24) {
      if (lo < 0) lo = x;
      hi = x;
    }
  return {lo, hi};
}

TEST(ModuleTree, RowsAndPillsAsPainted) {
  for (const char* palette : {"clair", "sombre"}) {
    Fixture f(palette);
    f.fill({folder_key("F1"), folder_key("Sub"), "Anatomie", mfolder_key("Anatomie", "Partiel")},
           std::string("Anatomie > Os"));
    EXPECT_EQ(f.tree.visualItemRect(f.header("MODULES")).height(), 30);
    EXPECT_EQ(f.tree.visualItemRect(f.row("Chimie")).height(), 42);
    EXPECT_EQ(f.tree.visualItemRect(f.row(folder_key("F1"))).height(), 42);

    const QImage img = f.tree.viewport()->grab().toImage();
    // Also saves the rendering for viewing when the variable is set; no check depends on it.
    if (const char* dir = std::getenv("SOLLVANTA_RENDER_DIR"))
      img.save(QString(dir) + "/module_tree_" + palette + ".png");
    const QColor warning(f.theme.role("warning"));

    for (const char* key : {"Biochimie", "Chimie", FAV_KEY}) {
      const QRect row = f.tree.visualItemRect(f.row(key));
      // The pill shows the count as the interface writes it: "12 345".
      const QString text = fr::number(f.row(key)->data(0, ROLE_BADGE).toLongLong());
      const QRect pill = badge_rect(row, text);
      // 14 px are added to the text's width, with a floor of 26: a 10 px number gives 24 and is
      // raised to 26, a 40 px one gives 54.
      EXPECT_EQ(pill.width(),
                std::max(26, QFontMetrics(korvane::font(10, "bold")).horizontalAdvance(text) + 14));
      // QRect::right() is the last pixel inside, not the one after it. For a row spanning 0 to
      // 319, x + width is 311 and the pill's last pixel is 310.
      EXPECT_EQ(pill.x() + pill.width(), row.right() - 8);
      const auto [lo, hi] = run_of(img, pill.center().y(), warning, row.left(), row.right());
      // One pixel of tolerance, as smoothed edges can fall just outside the colour threshold.
      EXPECT_NEAR(lo, pill.left(), 1) << key << " " << palette;
      EXPECT_NEAR(hi, pill.right(), 1) << key << " " << palette;
      const auto [top, bottom] = [&] {
        int t = -1, b = -1;
        // Scans one column, 10 px in from the pill's left edge. Keeping the first and last match
        // lets a digit cross the column without harm.
        for (int y = row.top(); y <= row.bottom(); ++y)
          if (distance(img.pixelColor(pill.left() + 10, y), warning) < 24) {
            if (t < 0) t = y;
            b = y;
          }
        return std::pair{t, b};
      }();
      EXPECT_NEAR(top, pill.top(), 1) << key;
      EXPECT_NEAR(bottom, pill.bottom(), 1) << key;
      // The number is written in dark ink on every palette.
      bool ink = false;
      // One pixel near the ink colour is enough. The limit of 60 is looser than the 24 used for
      // fills because thin strokes blend with the pill behind them.
      for (int x = pill.left(); x <= pill.right() && !ink; ++x)
        for (int y = pill.top(); y <= pill.bottom() && !ink; ++y)
          ink = distance(img.pixelColor(x, y), QColor("#1F2937")) < 60;
      EXPECT_TRUE(ink) << key << " " << palette;
    }
    // The wide count widens the pill to the left.
    EXPECT_GT(badge_rect(f.tree.visualItemRect(f.row("Chimie")), "12345").width(), 26);

    // No pill on a row without count; the selection bar at the viewport's edge for a sub-module.
    const QRect dermato = f.tree.visualItemRect(f.row("Dermato"));
    // -1 means that no pixel of the warning colour was found across the middle of the row.
    EXPECT_EQ(run_of(img, dermato.center().y(), warning, dermato.left(), dermato.right()).first, -1);
    const QRect os = f.tree.visualItemRect(f.row("Anatomie > Os"));
    const QColor accent(f.theme.role("accent"));
    EXPECT_LT(distance(img.pixelColor(2, os.center().y()), accent), 24) << palette;
    // Four pixels below the row's top the accent is already absent, so the bar is shorter than the
    // row and does not fill its height.
    EXPECT_GE(distance(img.pixelColor(2, os.top() + 4), accent), 24) << palette;
    EXPECT_GE(distance(img.pixelColor(2, dermato.center().y()), accent), 24) << palette;
  }
}

}  // namespace
}  // namespace korvane::dashboard

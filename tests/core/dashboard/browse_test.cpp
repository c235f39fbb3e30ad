/*
 * Exercises what the dashboard shows of a card collection: the module tree with its counts, the
 * rows of the table, the header, and the menu entries that take modules and folders in and out of
 * review. The table tests follow one path, from a module name through visible_pairs to fill_table,
 * and by_parts must reach the same table through TableSearch in small steps. Caches of searched
 * texts and of counts can be passed in, and their results are compared with ones made without
 * them. The current day is passed as an argument, so the expected dates do not depend on when the
 * tests run.
 */
#include "core/dashboard/browse.h"

#include <functional>

#include "../../support/qstring_print.h"
#include "collection_fixture.h"
#include "core/state/folder_keys.h"
#include "core/storage/constants.h"

namespace korvane::testing {
namespace {

// The day that "due" and "late" are measured from: a card due five days earlier reads "En retard ·
// 10/01".
const std::string TODAY_ISO = "2026-01-15";

class Browse : public StateTest {
 protected:
  // googletest builds a new fixture for each test, so a test may edit cards and settings without
  // affecting the next one.
  std::unique_ptr<AppState> st = make();
  void SetUp() override { fill_collection(*st); }

  TableFill fill(const std::string& module, TableQuery q = {}, HaystackCache* kept = nullptr) {
    // An empty module name stands for "nothing selected", which the calls below take as an empty
    // optional. FAV_KEY goes through as if it were a module name.
    const std::optional<std::string> name = module.empty() ? std::nullopt : std::optional(module);
    return fill_table(name, visible_pairs(*st, name), q, TODAY_ISO, st->due_rules().srs_excluded_modules(),
                      kept);
  }
  // The same fill made a part at a time, as the page makes it while the student types.
  TableFill by_parts(const std::string& module, TableQuery q = {}, HaystackCache* kept = nullptr,
                     int* parts = nullptr) {
    const std::optional<std::string> name = module.empty() ? std::nullopt : std::optional(module);
    TableSearch search(*st, name, q, TODAY_ISO, kept);
    // Starts at 1 because the loop counts only the calls to step that return false, and the last
    // one, which returns true, is a part as well. The table is taken only after that last call.
    int n = 1;
    while (!search.step(1)) ++n;
    if (parts) *parts = n;
    return search.take();
  }
  static std::vector<QString> texts(const TableFill& f) {
    std::vector<QString> out;
    for (const auto& r : f.rows) out.push_back(r->text);
    return out;
  }
  static std::vector<long long> numbers(const TableFill& f) {
    std::vector<long long> out;
    for (const auto& r : f.rows) out.push_back(r->number);
    return out;
  }
};

TEST_F(Browse, TreeArgumentsCountUntangleAndMarkPacks) {
  // Each figure covers the module's own cards: Anatomie has 2, and the 1 of Cœur and the 1 of Rein
  // are not added to it. Cardio and Valves stay listed with 0 because they are out of review.
  const TreeArguments a = tree_arguments(*st, TODAY_ISO);
  // The scheduler counts the undated card as due; the table's "due" filter does not list it.
  EXPECT_EQ(a.due, (DueCounts{{"Anatomie", 2},
                              {"Anatomie > Cœur", 1},
                              {"Anatomie > Rein", 1},
                              {"Cardio", 0},
                              {"Cardio > Valves", 0},
                              {"Atlas", 1}}));
  // The favourites view lists three starred cards, but the one in Cardio > Valves is out of
  // review, which leaves 2.
  EXPECT_EQ(a.favorites, 2) << "the starred card of the module out of review is not counted";
  EXPECT_EQ(a.paused, (std::set<std::string, std::less<>>{"Cardio", "Cardio > Valves"}));

  // The student's "Révisions" wins over the pack's; the loop and the self-parent become roots.
  std::vector<std::pair<std::string, std::optional<std::string>>> shape;
  // One cut is enough to open the loop: Boucle A loses its parent while Boucle B keeps Boucle A as
  // its own.
  for (const FolderRecord& f : a.folders) shape.emplace_back(f.name, f.parent);
  EXPECT_EQ(shape, (decltype(shape){{"Révisions", std::nullopt},
                                    {"Plus tard", std::nullopt},
                                    {"Os", std::nullopt},
                                    {"Boucle A", std::nullopt},
                                    {"Boucle B", "Boucle A"},
                                    {"Moi", std::nullopt}}));
  EXPECT_EQ(a.folder_records[0]["modules"], Json({"Anatomie"}));
  EXPECT_EQ(a.folder_records[1]["section"], "modules");
  EXPECT_EQ(a.pack_folders, (NameSet{"Boucle A", "Boucle B", "Moi", "Os"}));
  EXPECT_EQ(a.icons.at("Atlas"), "📦");
  EXPECT_EQ(a.icons.at(folder_key("Os")), "📦");
  EXPECT_FALSE(a.icons.contains(folder_key("Révisions")));
  EXPECT_EQ(a.module_folders,
            Json::parse(R"({"Anatomie": [{"name": "Cours 1", "modules": ["Anatomie > Rein"]}]})"))
      << "a module that no longer exists hands no course folder";

  // A folder out of review pauses itself and the folders inside it, pack folders included.
  st->config["srs_off"]["folders"] = {"Boucle A", "Révisions"};
  const TreeArguments off = tree_arguments(*st, TODAY_ISO);
  for (const char* f : {"Boucle A", "Boucle B", "Révisions"})
    EXPECT_TRUE(off.paused.contains(folder_key(f))) << f;
  EXPECT_FALSE(off.paused.contains(folder_key("Os")));
  EXPECT_TRUE(off.paused.contains("Anatomie > Cœur")) << "a sub-module of a module in a folder out of review";
  // Révisions holds Anatomie, as the folder record checked above shows, so pausing the folder
  // brings the module from 2 to 0.
  EXPECT_EQ(off.due.at("Anatomie"), 0);
  // Two of the three starred cards sit in Anatomie and its sub-module, now paused through the
  // folder, and the third is in Cardio > Valves, which was paused already.
  EXPECT_EQ(off.favorites, 0);
}

// The counts kept between two rebuilds of the tree: what changed is counted again, the rest is
// reused, and the figures are those of a count from nothing after every kind of change.
TEST_F(Browse, KeptCountsCountAgainWhatChanged) {
  KeptCounts kept;
  auto same_as_fresh = [&](const std::string& what, const std::string& day = TODAY_ISO) {
    // The first call also brings the kept counts up to date, so each later call measures only what
    // changed since the previous one. The second call counts from nothing and gives the reference.
    const TreeArguments k = tree_arguments(*st, day, &kept), fresh = tree_arguments(*st, day);
    EXPECT_EQ(k.due, fresh.due) << what;
    EXPECT_EQ(k.favorites, fresh.favorites) << what;
  };
  same_as_fresh("first count");
  FicheListRef anat = st->data.get("Anatomie");
  // The card after today's in the Anatomie list. Holding the shared record lets a later step name
  // this very card to save_data_soon.
  const FicheRef tomorrow = (*anat)[1];
  // Changed in place and named by no save call, a card is not looked at again: the count stands.
  (*tomorrow)["due_date"] = "2026-01-01";
  EXPECT_EQ(tree_arguments(*st, TODAY_ISO, &kept).due.at("Anatomie"), 2) << "the count kept";
  EXPECT_EQ(tree_arguments(*st, TODAY_ISO).due.at("Anatomie"), 3);

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const FicheRef nephron = (*st->data.get("Anatomie > Rein"))[0];
  const FicheRef ventricle = (*st->data.get("Anatomie > Cœur"))[0];
  // The order matters: the first change names the card whose date was edited above, which is when
  // the kept figure for Anatomie catches up from 2 to 3. The others cover different kinds of
  // signal, namely a save that names a card, one that names none, a replaced list and an altered
  // setting.
  for (
      const Change& c : std::vector<Change>{
          {"a card graded", [&] { st->save_data_soon(tomorrow); }},
          {"a card starred",
           [&] {
             (*nephron)["favori"] = true;
             st->save_data_soon(nephron);
           }},
          {"a starred card graded",
           [&] {
             (*ventricle)["due_date"] = "2026-02-01";
             // This was the only due card of Anatomie > Cœur, so moving it to February takes that
             // module from 1 to 0.
             st->save_data_soon(ventricle);
           }},
          {"a card added",
           [&] {
             // Grows the list in place, so the collection still holds the same list object. The
             // save call that follows names no card.
             st->data.get("Cardio > Valves")->push_back(card({{"question", "Tricuspide"}, {"favori", true}}));
             st->save_data_soon();
           }},
          {"a module's list replaced",
           [&] {
             st->data.set("Atlas", make_fiche_list({card({{"question", "Tibia"}}), card()}));
           }},
          {"a module out of review", [&] { st->config["srs_off"]["modules"] = {"Anatomie > Rein"}; }},
          {"the daily intake of new cards", [&] { st->config["new_import_per_day"] = 0; }},
      }) {
    c.make();
    same_as_fresh(c.what);
  }
  (*(*anat)[0])["due_date"] = "2026-01-16";
  // No save call named the card whose date was just edited, so the kept counts still hold what was
  // counted for the 15th. Both counts are now asked for the 16th, the day this card falls due.
  same_as_fresh("the next day", "2026-01-16");
}

TEST_F(Browse, VisiblePairsKeepIdentityAndPlace) {
  const ViewCards fav = visible_pairs(*st, std::string(FAV_KEY));
  ASSERT_EQ(fav.size(), 3u);
  const std::vector<std::pair<std::string, long long>> places = {
      {fav[0].module, fav[0].index}, {fav[1].module, fav[1].index}, {fav[2].module, fav[2].index}};
  // The index is the card's place in its own module's list, not its place in the favourites, so
  // all three are 0 here.
  EXPECT_EQ(places, (decltype(places){{"Anatomie", 0}, {"Anatomie > Cœur", 0}, {"Cardio > Valves", 0}}));
  // Compares shared pointers: the view must hand out the record itself, because edits made through
  // a view have to reach the collection.
  EXPECT_EQ(fav[1].fiche, (*st->data.get("Anatomie > Cœur"))[0]);

  // The same card listed twice, both starred: each entry keeps its own place.
  auto twice = st->data.get("Anatomie > Rein");
  (*(*twice)[0])["favori"] = true;
  // Adds the same pointer a second time, so one star marks both entries. The view grows from 3 to
  // 5, with the twins at 2 and 3 because Rein comes after Cœur and before Valves.
  twice->push_back((*twice)[0]);
  const ViewCards again = visible_pairs(*st, std::string(FAV_KEY));
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[2].index, 0);
  EXPECT_EQ(again[3].index, 1);

  EXPECT_TRUE(visible_pairs(*st, std::nullopt).empty());
  EXPECT_EQ(visible_pairs(*st, std::string("Anatomie")).size(), 3u)
      << "own cards only, never the sub-modules'";
  // Cardio has no cards of its own, so its view is filled from its sub-modules, unlike Anatomie
  // just above.
  const ViewCards cardio = visible_pairs(*st, std::string("Cardio"));
  ASSERT_EQ(cardio.size(), 2u);
  EXPECT_EQ(cardio[1].module, "Cardio > Valves");
  // True only for a module shown through its sub-modules. The favourites also mix several modules
  // but do not count as such a view.
  EXPECT_TRUE(tree_view(std::string("Cardio"), cardio));
  EXPECT_FALSE(tree_view(std::string("Anatomie"), visible_pairs(*st, std::string("Anatomie"))));
  EXPECT_FALSE(tree_view(std::string(FAV_KEY), fav));
}

TEST_F(Browse, TableRowsUnderFiltersSearchAndType) {
  struct Case {
    const char* what;
    std::string module;
    // Braced in the order filter, search text, card type. Anything left out keeps its default, so
    // {} asks for the whole view.
    TableQuery q;
    std::vector<QString> texts;
    // Places in the unfiltered view, counted from 1: searching "rate" in Anatomie leaves a single
    // row, and its number is 3.
    std::vector<long long> numbers;
  };
  // Two rules show best side by side in Anatomie > Cœur: "due" leaves out L'oreillette, which is
  // out of review, while "new" still lists it. Views that mix modules put the last part of the
  // module's name before the card's text.
  const std::vector<Case> cases = {
      {"all, with the leech's drop", "Anatomie > Cœur", {}, {"🩸 Le ventricule", "L'oreillette"}, {1, 2}},
      {"due: overdue in review only", "Anatomie > Cœur", {"due"}, {"🩸 Le ventricule"}, {1}},
      {"due: tomorrow and undated are not", "Anatomie", {"due"}, {"Le foie"}, {1}},
      {"new keeps a card out of review", "Anatomie > Cœur", {"new"}, {"L'oreillette"}, {2}},
      {"fav", "Anatomie", {"fav"}, {"Le foie"}, {1}},
      {"search trimmed, case ignored; numbers keep their gaps",
       "Anatomie",
       {"all", "  RATE "},
       {"La rate"},
       {3}},
      {"search of spaces filters nothing",
       "Anatomie",
       {"all", "   "},
       {"Le foie", "Le rein", "La rate"},
       {1, 2, 3}},
      {"no accent folding", "Anatomie > Rein", {"all", "nephron"}, {}, {}},
      {"type filter", "Anatomie > Cœur", {"all", "", QStringLiteral("Cloze")}, {"L'oreillette"}, {2}},
      {"a module shown through its sub-modules",
       "Cardio",
       {},
       {"Valves  ·  Mitrale", "Valves  ·  Aortique"},
       {1, 2}},
      {"numbers follow the whole view", "Cardio", {"all", "aort"}, {"Valves  ·  Aortique"}, {2}},
      {"favourites",
       FAV_KEY,
       {},
       {"Anatomie  ·  Le foie", "Cœur  ·  🩸 Le ventricule", "Valves  ·  Mitrale"},
       {1, 2, 3}},
      {"due in the favourites skips the module out of review",
       FAV_KEY,
       {"due"},
       {"Anatomie  ·  Le foie", "Cœur  ·  🩸 Le ventricule"},
       {1, 2}},
  };
  // Each case made afresh, again through texts kept over every case, as the page keeps them, and
  // a part at a time.
  HaystackCache kept, kept_until_changed(HaystackCache::Checks::UNTIL_CHANGED);
  for (int way = 0; way < 3; ++way)
    for (const Case& c : cases) {
      const TableFill f = way == 2 ? by_parts(c.module, c.q, &kept_until_changed)
                                   : fill(c.module, c.q, way == 1 ? &kept : nullptr);
      EXPECT_EQ(texts(f), c.texts) << c.what << ", way " << way;
      EXPECT_EQ(numbers(f), c.numbers) << c.what << ", way " << way;
      // Must hold before the loop, which reads both vectors with the same index. The loop then
      // checks that shown holds the very records of the rows, in the same order.
      ASSERT_EQ(f.shown.size(), f.rows.size()) << c.what;
      for (size_t i = 0; i < f.rows.size(); ++i) EXPECT_EQ(f.shown[i], f.rows[i]->fiche) << c.what;
    }
}

TEST_F(Browse, SearchThroughKeptTextsFollowsEditedCards) {
  HaystackCache kept;
  ASSERT_EQ(texts(fill("Anatomie", {"all", "rate"}, &kept)), std::vector<QString>{"La rate"});
  (*st->data.get("Anatomie"))[2]->at("question") = "Le pancréas";
  // The question was edited in place and no save call was made, so a cache of the default kind has
  // to notice the change by itself. The old word must stop matching here, and the new one must
  // match below.
  EXPECT_TRUE(fill("Anatomie", {"all", "rate"}, &kept).rows.empty());
  EXPECT_EQ(texts(fill("Anatomie", {"all", "pancréas"}, &kept)), std::vector<QString>{"Le pancréas"});
}

// A view large enough to be searched over several threads, and a part at a time, keeps the order,
// the numbers and the records of a search made card after card, across the lists of a folder.
TEST_F(Browse, LargeViewSearchKeepsOrderNumbersAndRecords) {
  // Keeps every card in view order, as the reference for the rows found later.
  FicheList all;
  for (const char* part : {"A", "B", "C"}) {
    FicheList cards;
    const int n = std::string(part) == "B" ? 0 : 9000;  // an empty list between two large ones
    for (int i = 0; i < n; ++i) {
      // The number runs on from one list to the next: A holds 0 to 8999 and C holds 9000 to 17999.
      // Every third card is a "Cible", which gives 18000 / 3 = 6000 matches.
      const int at = static_cast<int>(all.size());
      cards.push_back(card({{"question", (at % 3 == 0 ? "Cible " : "Autre ") + std::to_string(at)},
                            {"hors_srs", at % 5 == 0}}));
      all.push_back(cards.back());
    }
    st->data.set(std::string("Grand > ") + part, make_fiche_list(std::move(cards)));
  }
  HaystackCache kept(HaystackCache::Checks::UNTIL_CHANGED);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    int parts = 0;
    const TableFill f = way == 2 ? by_parts("Grand", {"all", "cible"}, &kept, &parts)
                                 : fill("Grand", {"all", "cible"}, way == 1 ? &kept : nullptr);
    // Shows that the search really stopped and resumed on the way, otherwise this pass would prove
    // nothing about working in parts.
    if (way == 2) EXPECT_GT(parts, 2);
    ASSERT_EQ(f.rows.size(), 6000u);
    for (size_t k = 0; k < f.rows.size(); ++k) {
      // Row k must be card 3k. For k = 3000 that is card 9000, the first of C: its index is 0
      // again, while its number in the whole view is 9001.
      const size_t i = 3 * k;
      const QString module = i < 9000 ? QStringLiteral("A") : QStringLiteral("C");
      // Assertions rather than expectations, so that one shifted row ends the test instead of
      // reporting thousands of failures.
      ASSERT_EQ(f.rows[k]->fiche, all[i]) << k;
      ASSERT_EQ(f.shown[k], all[i]) << k;
      ASSERT_EQ(f.rows[k]->number, static_cast<long long>(i) + 1) << k;
      ASSERT_EQ(f.rows[k]->index, static_cast<long long>(i % 9000)) << k;
      ASSERT_EQ(f.rows[k]->text, module + "  ·  Cible " + QString::number(i)) << k;
      // Cards whose number is a multiple of 5 were created out of review, so card 15 must carry
      // that text and card 3 must not.
      ASSERT_EQ(f.rows[k]->due == OUT_OF_REVIEW, i % 5 == 0) << k;
    }
  }
}

TEST_F(Browse, DueTextsAndIndexes) {
  // The rows come in the order foie, ventricule, Mitrale, which gives one card due today, one
  // overdue and one out of review.
  const TableFill f = fill(FAV_KEY);
  ASSERT_EQ(f.rows.size(), 3u);
  EXPECT_EQ(f.rows[0]->due, "Aujourd'hui");
  EXPECT_EQ(f.rows[1]->due, "En retard · 10/01");
  EXPECT_EQ(f.rows[1]->due_state, "late");
  // Being out of review is shown in place of a date, and the state is "none" rather than "late".
  EXPECT_EQ(f.rows[2]->due, "⏸️ Hors révision");
  EXPECT_EQ(f.rows[2]->due_state, "none");
  // The row keeps the full module name, while its text shows only the last part, "Valves".
  EXPECT_EQ(f.rows[2]->module, "Cardio > Valves");
  EXPECT_EQ(f.rows[2]->index, 0);
  EXPECT_TRUE(f.rows[2]->fav);
  const TableFill own = fill("Anatomie > Cœur", {"new"});
  EXPECT_EQ(own.rows[0]->due, "⏸️ Hors révision");
  EXPECT_EQ(own.rows[0]->kind, "Cloze");
}

TEST_F(Browse, EmptyTexts) {
  for (const std::string& module :
       {std::string(), std::string("Cardio > Valves"), std::string("Inconnu"), std::string(FAV_KEY)}) {
    SCOPED_TRACE(module);
    // Also compared for views that do have rows, such as Valves without a search, so both ways of
    // filling must agree there too.
    for (const TableQuery& q : {TableQuery{}, TableQuery{"all", "zzz"}, TableQuery{"due"}})
      EXPECT_EQ(by_parts(module, q).empty_text, fill(module, q).empty_text);
  }
  EXPECT_EQ(fill("").empty_text, "Sélectionnez un module dans la barre latérale.");
  EXPECT_EQ(fill("Cardio > Valves", {"all", "zzz"}).empty_text, "Aucune fiche ne correspond à ce filtre.");
  // A module that exists but holds no card gets advice on creating one, unlike a module whose
  // cards were all filtered out.
  st->data.set("Vide", make_fiche_list());
  EXPECT_EQ(fill("Vide").empty_text,
            "Ce module est vide. Créez une fiche avec le bouton « ＋ Nouvelle fiche ».");
  EXPECT_EQ(fill(FAV_KEY, {"all", "zzz"}).empty_text, "Aucune fiche ne correspond à ce filtre.");
  // The same favourites view changes message once no star is left: with stars and a search that
  // fails, the filter is blamed, and without stars the text explains how to add one.
  for (const auto& [name, list] : st->data)
    for (const FicheRef& f : *list) f->erase("favori");
  EXPECT_EQ(
      fill(FAV_KEY).empty_text,
      "Aucune fiche favorite pour l'instant.\nCliquez sur ☆ dans un tableau, ou sur « ☆ Favori » pendant la "
      "révision.");
}

TEST_F(Browse, BrowseFilterLabelsAndIdentities) {
  struct Case {
    std::string filter, query, asked;
    std::optional<std::string> label;
  };
  const std::vector<Case> cases = {
      {"all", "", "Anatomie", std::nullopt},
      {"all", "  ", "Anatomie", std::nullopt},
      {"due", "", "Anatomie", "filtre\u00a0: à réviser"},
      {"new", "", "Anatomie", "filtre\u00a0: nouvelles"},
      {"fav", " Foie ", "Anatomie", "filtre\u00a0: favoris, « Foie »"},
      {"all", "foie", "Anatomie", "filtre\u00a0: « foie »"},
      {"due", "", "Cardio", std::nullopt},  // the table shows another module
  };
  // Listed as third card then first, so the ids checked below have to follow the table's order and
  // not the module's.
  const FicheList shown = {(*st->data.get("Anatomie"))[2], (*st->data.get("Anatomie"))[0]};
  // A view starts with no search, every card, and no table shown.
  DashboardView view;
  EXPECT_EQ(view.module_filter, "");
  EXPECT_EQ(view.fiche_filter, "all");
  EXPECT_EQ(view.fiche_query, "");
  EXPECT_FALSE(view.table_view.first);
  EXPECT_TRUE(view.table_view.second.empty());
  view.table_view = {std::string("Anatomie"), shown};
  for (const Case& c : cases) {
    view.fiche_filter = c.filter;
    view.fiche_query = c.query;
    // A label appears only when something narrows the table and the table shows the module asked
    // for. The query is trimmed, so " Foie " gives « Foie » and spaces alone give no label.
    const BrowseFilter f = browse_filter(view, c.asked);
    EXPECT_EQ(f.label, c.label) << c.filter << c.query;
    // The ids are bare pointers in table order, and they stay valid because shown and the view
    // hold the records. Without a label there is no id list at all, rather than an empty one.
    if (c.label)
      EXPECT_EQ(f.ids, (std::vector<const Fiche*>{shown[0].get(), shown[1].get()}));
    else
      EXPECT_FALSE(f.ids);
  }
}

TEST_F(Browse, HeaderFigures) {
  const QString red = "#DC2626";
  struct Case {
    std::optional<std::string> module;
    QString line, button;
  };
  st->data.set("Vide", make_fiche_list());
  // The due figure is coloured, and repeated on the button, only when it is above zero. Plurals
  // start at 2, hence "0 fiche" but "2 nouvelles". Anatomie has 2 due because the undated card
  // counts here, although the table's "due" filter lists one card.
  const std::vector<Case> cases = {
      {std::nullopt, "", "🧠  Réviser maintenant"},
      {"Vide", "0 fiche  ·  0 à réviser  ·  0 nouvelle", "🧠  Réviser maintenant"},
      {"Anatomie",
       "3 fiches  ·  <span style='color:#DC2626; font-weight:600'>2 à réviser</span>  ·  1 nouvelle",
       "🧠  Réviser maintenant  (2)"},
      {"Anatomie > Cœur",
       "2 fiches  ·  <span style='color:#DC2626; font-weight:600'>1 à réviser</span>  ·  1 nouvelle",
       "🧠  Réviser maintenant  (1)"},
      {"Cardio", "2 fiches  ·  0 à réviser  ·  1 nouvelle", "🧠  Réviser maintenant"},
      {FAV_KEY,
       "3 fiches  ·  <span style='color:#DC2626; font-weight:600'>2 à réviser</span>  ·  2 nouvelles",
       "🧠  Réviser maintenant  (2)"},
  };
  for (const Case& c : cases) {
    const HeaderFigures h = header_figures(*st, c.module, visible_pairs(*st, c.module), TODAY_ISO, red);
    EXPECT_EQ(h.line, c.line) << c.module.value_or("none");
    EXPECT_EQ(h.button, c.button) << c.module.value_or("none");
  }
}

TEST(KeywordButton, ShortensPastEighteenCodePoints) {
  EXPECT_EQ(keyword_button("", "#123456").text, "🔎  Par mot-clé");
  EXPECT_EQ(keyword_button("", "#123456").style, "");
  // Exactly 18 characters, so nothing is cut.
  const KeywordButton whole = keyword_button("abcdefghijklmnopqr", "#123456");
  EXPECT_EQ(whole.text, "🔎  Mot-clé\u00a0: abcdefghijklmnopqr");
  EXPECT_EQ(whole.style, "QPushButton#Ghost { border: 1px solid #123456; color: #123456; }");
  EXPECT_EQ(keyword_button("🧠bcdefghijklmnopqr", "#1").text, "🔎  Mot-clé\u00a0: 🧠bcdefghijklmnopqr")
      << "an emoji counts once";
  // With 19 code points, the first 17 are kept and the ellipsis makes 18. The emoji takes two
  // UTF-16 units, so counting QString units would cut one letter too early.
  EXPECT_EQ(keyword_button("🧠bcdefghijklmnopqrs", "#1").text,
            "🔎  Mot-clé\u00a0: 🧠bcdefghijklmnopq…");
}

TEST_F(Browse, ReviewEntriesForModulesAndFolders) {
  struct Case {
    Json off;
    std::string module;
    std::optional<QString> text;
    bool enabled;
    std::string target;
    bool takes_out;
  };
  const Json cardio = {{"modules", {"Cardio"}}, {"folders", Json::array()}};
  // When several listed modules cover the one asked for, the first in the list decides: with Cœur
  // before Anatomie the entry targets Cœur itself, and with Anatomie first it targets Anatomie and
  // says so. A module paused through its folder gets a disabled entry, and the favourites, an
  // empty name and an unknown module get none.
  const std::vector<Case> cases = {
      {cardio, "Anatomie", "⏸️ Retirer de la révision FSRS", true, "Anatomie", true},
      {cardio, "Cardio", "▶️ Remettre en révision FSRS", true, "Cardio", false},
      {cardio, "Cardio > Valves", "▶️ Remettre en révision FSRS (avec « Cardio »)", true, "Cardio",
       false},
      {{{"modules", {"Anatomie > Cœur", "Anatomie"}}},
       "Anatomie > Cœur",
       "▶️ Remettre en révision FSRS",
       true,
       "Anatomie > Cœur",
       false},
      {{{"modules", {"Anatomie", "Anatomie > Cœur"}}},
       "Anatomie > Cœur",
       "▶️ Remettre en révision FSRS (avec « Anatomie »)",
       true,
       "Anatomie",
       false},
      {{{"folders", {"Révisions"}}},
       "Anatomie > Rein",
       "⏸️ Hors révision par son dossier (clic droit sur le dossier)",
       false,
       "",
       false},
      {cardio, FAV_KEY, std::nullopt, false, "", false},
      {cardio, "", std::nullopt, false, "", false},
      {cardio, "Inconnu", std::nullopt, false, "", false},
  };
  for (const Case& c : cases) {
    // Replaces the whole setting, so some cases leave out "modules" or "folders" and a missing key
    // must be accepted.
    st->config["srs_off"] = c.off;
    const std::optional<SrsEntry> e = srs_module_entry(*st, c.module);
    ASSERT_EQ(e.has_value(), c.text.has_value()) << c.module;
    if (!e) continue;
    EXPECT_EQ(e->text, *c.text) << c.module;
    EXPECT_EQ(e->enabled, c.enabled) << c.module;
    // A disabled entry has no action, so its target is not compared.
    if (c.enabled) {
      EXPECT_EQ(e->kind, "modules");
      EXPECT_EQ(e->name, c.target) << c.module;
      // off is the state a click would set, not the present one: true takes the module out of
      // review, false puts it back.
      EXPECT_EQ(e->off, c.takes_out) << c.module;
    }
  }

  st->config["srs_off"] = {{"folders", {"Boucle A"}}};
  const SrsEntry back = srs_folder_entry(*st, "Boucle A");
  EXPECT_EQ(back.text, "▶️ Remettre le dossier en révision FSRS");
  EXPECT_FALSE(back.off);
  EXPECT_EQ(back.kind, "folders");
  // Boucle B is not listed itself but sits inside Boucle A, so its entry only explains the pause
  // and cannot lift it.
  const SrsEntry by_parent = srs_folder_entry(*st, "Boucle B");
  EXPECT_EQ(by_parent.text, "⏸️ Hors révision par un dossier parent");
  EXPECT_FALSE(by_parent.enabled);
  const SrsEntry out = srs_folder_entry(*st, "Moi");
  EXPECT_EQ(out.text, "⏸️ Retirer le dossier de la révision FSRS");
  EXPECT_TRUE(out.off);
}

TEST(SrsToast, TextsAndDurations) {
  // The number of days and the daily maximum have no place in the text when cards are taken out.
  EXPECT_EQ(srs_toast(true, 0, 20).text,
            "⏸️ Retiré de la révision\u00a0: ces fiches ne sont plus comptées « à réviser »");
  EXPECT_EQ(srs_toast(true, 0, 20).ms, 3000);
  EXPECT_EQ(srs_toast(false, 3, 20).text,
            "▶️ Remis en révision · fiches dues étalées sur 3 jours (20 max. par jour)");
  EXPECT_EQ(srs_toast(false, 3, 20).ms, 3500);
  EXPECT_EQ(srs_toast(false, 1, 20).text,
            "▶️ Remis en révision · fiches dues étalées sur 1 jour (20 max. par jour)");
  // With no day to spread over, the text drops the daily maximum and the toast stays 2200 ms
  // instead of 3500.
  EXPECT_EQ(srs_toast(false, 0, 20).text, "▶️ Remis en révision FSRS");
  EXPECT_EQ(srs_toast(false, 0, 20).ms, 2200);
}

}  // namespace
}  // namespace korvane::testing

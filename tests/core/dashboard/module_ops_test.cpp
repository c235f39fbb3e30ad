/*
 * Exercises the operations that create, rename, move, reorder and delete modules, along with the
 * chooser rows and the per-module counts. A module's name is its key in several places at once:
 * the cards, the keyword filters, the review exclusions, the folders and the course folders. Most
 * checks therefore run one operation and then look at those places, often in the configuration
 * file read back from disk. Refusals arrive as exceptions carrying the text for the user, while a
 * failed write comes back in the result.
 */
#include "core/dashboard/module_ops.h"

#include "../../support/qstring_print.h"
#include "collection_fixture.h"
#include "core/dashboard/choosers.h"
#include "core/dashboard/module_stats.h"
#include "core/error.h"
#include "core/storage/constants.h"

namespace korvane::testing {
namespace {

// Adds to the shared collection a record of each kind for Anatomie or its child Cœur, so an
// operation that forgets one kind is caught. Cardio's entries are the control: they must survive
// changes made to Anatomie.
class ModuleOps : public StateTest {
 protected:
  std::unique_ptr<AppState> st = make();
  void SetUp() override {
    fill_collection(*st);
    st->config["keyword_filters"] = {
        {"Anatomie", "foie"}, {"Anatomie > Cœur", "ventricule"}, {"Cardio", "mitrale"}};
    // Replaces the exclusions set by the shared collection. The folder Révisions holds Anatomie,
    // so that module is out of review through its folder, while Cœur is also listed by name.
    st->config["srs_off"] = {{"modules", {"Anatomie > Cœur", "Cardio"}}, {"folders", {"Révisions"}}};
    st->config["module_folders"]["Anatomie > Cœur"] = Json::parse(R"([{"name": "TD", "modules": []}])");
  }
  // Reads the file rather than the state in memory, so a change that was made but not written
  // fails the check.
  Json saved_config() { return read_json("config_app.json"); }
  // Gives an empty string when nothing is thrown, so comparing with a message also proves that the
  // call refused. Exceptions of other types pass through and fail the test.
  std::string error_of(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const Error& e) {
      return e.what();
    }
    return {};
  }
};

// The refused values are no selection, an empty name, the favourites key and a name that has no
// cards entry.
TEST_F(ModuleOps, TheFavouritesAndStaleNamesAreNoModule) {
  EXPECT_TRUE(is_real_module(*st, std::string("Anatomie")));
  for (const std::optional<std::string>& n :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(FAV_KEY),
        std::optional<std::string>("Gone")})
    EXPECT_FALSE(is_real_module(*st, n)) << n.value_or("none");
}

// The answer is the name of the pack module found, not just yes or no: the module itself for
// Atlas, the child for Mixte.
TEST_F(ModuleOps, PackGuardCoversTheSubtree) {
  st->data.set("Atlas > Os", cards(1));
  st->data.set("Mixte", cards(1));
  st->data.set("Mixte > Paquet", cards(1));
  st->pack_modules["Mixte > Paquet"] = "p2";
  EXPECT_EQ(pack_module_within(*st, "Atlas"), "Atlas");
  EXPECT_EQ(pack_module_within(*st, "Mixte"), "Mixte > Paquet") << "a pack module below counts";
  EXPECT_FALSE(pack_module_within(*st, "Anatomie"));
  EXPECT_FALSE(pack_module_within(*st, ""));
}

// Names are trimmed before they are compared, so spaces around "Anatomie" do not get past the
// check. The favourites key is refused although no module is stored under it.
TEST_F(ModuleOps, CreationRefusesTakenNamesAndTheFavourites) {
  EXPECT_EQ(error_of([&] { create_module(*st, "  Anatomie ", nullptr); }), "Ce module existe déjà !");
  EXPECT_EQ(error_of([&] { create_module(*st, FAV_KEY, nullptr); }), "Ce module existe déjà !");
  EXPECT_EQ(create_module(*st, " Neuro ", nullptr).name, "Neuro");
  EXPECT_EQ(st->data.keys().back(), "Neuro");
  EXPECT_TRUE(read_json("modules_fiches.json").contains("Neuro")) << "written at once";

  EXPECT_EQ(error_of([&] { create_sub_module(*st, "Anatomie", "Cœur", std::nullopt, nullptr); }),
            "Ce sous-module existe déjà !");
  EXPECT_EQ(create_sub_module(*st, "Anatomie", " Foie ", "Cours 1", nullptr).name, "Anatomie > Foie");
  // The new child goes after its siblings, not at the end of the whole list: Anatomie 0, Cœur 1,
  // Rein 2, Foie 3, still ahead of Cardio.
  const std::vector<std::string> order = st->module_names();
  EXPECT_EQ(std::find(order.begin(), order.end(), "Anatomie > Foie") - order.begin(), 3) << "last child";
  EXPECT_EQ(st->folders().module_folder_of("Anatomie > Foie"), "Cours 1");
}

TEST_F(ModuleOps, RenameCarriesEveryRecordAlong) {
  EXPECT_EQ(error_of([&] { rename_module_to(*st, "Cardio", FAV_KEY, nullptr); }),
            "Un module portant ce nom existe déjà.");
  // After trimming, this is the current name, so it counts as no change instead of a clash with
  // itself.
  EXPECT_FALSE(rename_module_to(*st, "Anatomie", "  Anatomie ", nullptr).changed);

  const ModuleChange done = rename_module_to(*st, "Anatomie", "Corps", nullptr);
  EXPECT_TRUE(done.saved);
  EXPECT_EQ(done.name, "Corps");
  // Nothing above selects a module, yet the renamed one must be current afterwards.
  EXPECT_EQ(st->current_module, "Corps");
  EXPECT_TRUE(st->data.contains("Corps > Cœur"));
  const Json cfg = saved_config();
  EXPECT_EQ(cfg["keyword_filters"],
            Json({{"Corps", "foie"}, {"Corps > Cœur", "ventricule"}, {"Cardio", "mitrale"}}));
  EXPECT_EQ(cfg["srs_off"]["modules"], Json({"Corps > Cœur", "Cardio"}));
  EXPECT_EQ(cfg["folders"][0]["modules"], Json({"Corps"}));
  EXPECT_TRUE(cfg["module_folders"].contains("Corps > Cœur"));
  // Names inside the course folders must follow too, not only the key that owns them: "Anatomie >
  // Rein" becomes "Corps > Rein" within "Cours 1".
  EXPECT_EQ(st->folders().module_folders("Corps")[0].modules, std::vector<std::string>{"Corps > Rein"});
  // A module made later under the old name starts clean.
  create_module(*st, "Anatomie", nullptr);
  // An empty keyword shows that the filter was moved to the new name and not copied.
  EXPECT_EQ(st->active_keyword("Anatomie"), "");
}

// An empty destination means the top level. There the last part of the name would stand alone and
// clash with the favourites, though as a child of Cardio it was accepted.
TEST_F(ModuleOps, MoveRefusesTheFavouritesAtTheTopAndCarriesRecords) {
  st->data.set("Cardio > ⭐ Favoris", cards(1));
  EXPECT_EQ(error_of([&] { move_module_to(*st, "Cardio > ⭐ Favoris", "", nullptr); }),
            "« ⭐ Favoris » existe déjà à cet endroit.");
  const ModuleChange moved = move_module_to(*st, "Anatomie", "Cardio", nullptr);
  EXPECT_EQ(moved.name, "Cardio > Anatomie");
  EXPECT_FALSE(st->folders().folder_of("Anatomie")) << "a top-level module leaves its folder";
  const Json cfg = saved_config();
  // The child's records follow its parent's move, with the new prefix put in front of the full old
  // path.
  EXPECT_EQ(cfg["keyword_filters"]["Cardio > Anatomie > Cœur"], "ventricule");
  EXPECT_FALSE(cfg["keyword_filters"].contains("Anatomie"));
  EXPECT_EQ(cfg["srs_off"]["modules"][0], "Cardio > Anatomie > Cœur");
}

TEST_F(ModuleOps, ReorderAmongSiblings) {
  // Cœur is already the first child, so there is no sibling to pass and it must not climb above
  // its parent.
  EXPECT_FALSE(move_module_by(*st, "Anatomie > Cœur", -1, nullptr).changed);
  EXPECT_TRUE(move_module_by(*st, "Anatomie > Cœur", 1, nullptr).changed);
  const std::vector<std::string> order = st->module_names();
  EXPECT_EQ(order[1], "Anatomie > Rein");
  EXPECT_TRUE(move_module_by(*st, "Atlas", -1, nullptr).changed) << "a pack module reorders like any other";
}

TEST_F(ModuleOps, DeleteAsksWithCountsAndForgetsEveryRecord) {
  st->data.set("Anatomie > Cœur > Valve", cards(5));
  // The three sub-modules include the nested Valve, and the total covers the whole subtree: 3 + 2
  // + 1 + 5 = 11 cards. A module without children gets the short question with no counts.
  EXPECT_EQ(delete_question(*st, "Anatomie"),
            "Supprimer 'Anatomie' ET ses 3 sous-modules (11 fiches au total)\u00a0?");
  EXPECT_EQ(delete_question(*st, "Atlas"), "Voulez-vous supprimer le module 'Atlas'\u00a0?");

  // Selected on purpose, so the deletion has a current module to clear; otherwise the selection
  // would name a module that is gone.
  st->current_module = "Anatomie";
  EXPECT_TRUE(delete_module_tree(*st, "Anatomie", nullptr).saved);
  EXPECT_FALSE(st->current_module);
  EXPECT_FALSE(st->data.contains("Anatomie > Cœur > Valve"));
  const Json cfg = saved_config();
  EXPECT_EQ(cfg["keyword_filters"], Json({{"Cardio", "mitrale"}}));
  EXPECT_EQ(cfg["srs_off"]["modules"], Json({"Cardio"}));
  EXPECT_FALSE(cfg["module_folders"].contains("Anatomie"));
  EXPECT_FALSE(cfg["module_folders"].contains("Anatomie > Cœur"));
  // The folder itself stays; only the deleted module leaves its list.
  EXPECT_EQ(cfg["folders"][0]["modules"], Json::array());
  // The same names made again start clean: in review, no folder, no keyword.
  create_module(*st, "Anatomie", nullptr);
  create_sub_module(*st, "Anatomie", "Cœur", std::nullopt, nullptr);
  EXPECT_FALSE(st->due_rules().srs_excluded_modules().contains("Anatomie > Cœur"));
  EXPECT_TRUE(st->folders().module_folders("Anatomie").empty());

  // A folder's review exclusion is stored by name as well, so it has to go with the folder or a
  // later one of the same name would start out of review.
  delete_folder_records(*st, "Révisions", nullptr);
  EXPECT_EQ(saved_config()["srs_off"]["folders"], Json::array());
}

TEST_F(ModuleOps, AFailedSaveIsReported) {
  // The cards file's place is taken by a folder: the write fails.
  fs::create_directory(path("modules_fiches.json"));
  // The failure does not throw: the caller learns of it from the result, and a notice is raised as
  // well.
  EXPECT_FALSE(create_module(*st, "Neuro", nullptr).saved);
  EXPECT_FALSE(notices.empty());
}

TEST_F(ModuleOps, ChooserRows) {
  st->data.set("Anatomie > Cœur > Valve", cards(1));
  std::vector<std::pair<std::string, QString>> rows;
  // The module being moved and everything below it are left out, since it cannot go inside itself.
  // The top level comes first, under an empty key.
  for (const ChooserEntry& e : move_module_entries(*st, "Anatomie > Cœur")) rows.emplace_back(e.key, e.text);
  EXPECT_EQ(rows, (decltype(rows){{"", "🏠  Racine (module principal)"},
                                  {"Anatomie", "📚 Anatomie"},
                                  {"Anatomie > Rein", "      ↳ Rein"},
                                  {"Cardio", "📚 Cardio"},
                                  {"Cardio > Valves", "      ↳ Valves"},
                                  {"Atlas", "📚 Atlas"}}));

  st->config["folders"] = Json::parse(R"([{"name": "X"}, {"name": "Y", "parent": "X"}, {"name": "Z"},
    {"name": "W", "parent": "X"}, {"name": "V", "parent": "Gone"}])");
  // Children are gathered under their parent in stored order, so W comes before Z although it is
  // stored after it. V names a parent that does not exist and is listed at the top level.
  EXPECT_EQ(folder_tree(*st),
            (std::vector<std::pair<std::string, int>>{{"X", 0}, {"Y", 1}, {"W", 1}, {"Z", 0}, {"V", 0}}));
  // Leaving out X does not leave out its children: Y and W rise to depth 0. To drop a whole branch
  // the caller must name each folder in it, as the later call with X, Y and W does.
  EXPECT_EQ(folder_tree(*st, {"X"}),
            (std::vector<std::pair<std::string, int>>{{"Y", 0}, {"Z", 0}, {"W", 0}, {"V", 0}}));
  const std::vector<ChooserEntry> filing = folder_entries(*st, {});
  EXPECT_EQ(filing.front().text, "📚  Aucun dossier (liste principale)");
  EXPECT_EQ(filing[2].text, "      🗂️  Y");
  EXPECT_EQ(filing.back().key, NEW_FOLDER);
  EXPECT_EQ(filing.back().text, "＋  Nouveau dossier...");
  const std::vector<ChooserEntry> moving = folder_entries(*st, {"X", "Y", "W"}, "racine");
  EXPECT_EQ(moving.front().text, "racine");
  // The three rows are the given root label, Z and V.
  EXPECT_EQ(moving.size(), 3u) << "no new-folder row when something is excluded";
}

TEST_F(ModuleOps, StatisticsCountTheModulesOwnCards) {
  // The edits go through the list the state holds, so the counts see them. The intervals 22 and 21
  // sit on either side of the limit for the last count, which takes only one of them.
  auto list = st->data.get("Anatomie");
  (*(*list)[1])["interval"] = 22;
  (*(*list)[2])["interval"] = 21;
  EXPECT_EQ(module_stats::count(*st, "Anatomie", "2026-01-15"), (module_stats::Counts{3, 0, 1, 1}))
      << "its folder is out of review: nothing due";
  EXPECT_EQ(module_stats::count(*st, "Atlas", "2026-01-15"), (module_stats::Counts{1, 1, 1, 0}));
  EXPECT_EQ(module_stats::count(*st, "Cardio", "2026-01-15"), (module_stats::Counts{0, 0, 0, 0}))
      << "the sub-modules' cards are not counted";
  auto fresh = card();
  // A card with no repetition field at all must still count as new.
  fresh->erase("repetition");
  st->data.set("Neuf", make_fiche_list({fresh}));
  EXPECT_EQ(module_stats::count(*st, "Neuf", "2026-01-15").fresh, 1);
}

}  // namespace
}  // namespace korvane::testing

/*
 * Exercises the actions offered on rows picked in the card table: delete, copy, move and star,
 * then the cycle of type filters and the wording of toasts and tool entries. A picked row pairs a
 * module name with a shared card record, and the actions find cards by that pointer, not by their
 * content. Lists are changed in place, which is why the tests can keep reading the list pointers
 * they created.
 */
#include <gtest/gtest.h>

#include "core/dashboard/card_actions.h"
#include "core/dashboard/tools_texts.h"

namespace korvane::card_actions {
namespace {

// Fields in extra are written last, so they add to the two defaults or replace them.
FicheRef card(const std::string& q, Json extra = Json::object()) {
  auto f = std::make_shared<Fiche>(Fiche{{"question", q}, {"reponse", "r"}});
  for (auto it = extra.begin(); it != extra.end(); ++it) (*f)[it.key()] = it.value();
  return f;
}

std::vector<std::string> questions(const FicheListRef& list) {
  std::vector<std::string> out;
  for (const auto& f : *list) out.push_back(f->value("question", ""));
  return out;
}

TEST(CardActions, RemovalGoesByIdentityAndKeepsTheListObjects) {
  ModuleCollection data;
  auto a = std::make_shared<FicheList>(FicheList{card("x"), card("same"), card("same"), card("y")});
  auto b = std::make_shared<FicheList>(FicheList{card("z")});
  data.set("A", a);
  data.set("A > B", b);
  // The second of two equal cards is ticked, with the sub-module's card.
  std::vector<Picked> rows = {{"A", (*a)[2]}, {"A > B", (*b)[0]}};
  const FicheRef kept_twin = (*a)[1];
  // The result is the number of cards removed over all the modules named by the rows.
  EXPECT_EQ(remove_cards(data, source_modules(rows), identities(rows)), 2u);
  // Compares list pointers: the collection must still hold the same list objects, so code that
  // kept one sees the removal.
  EXPECT_EQ(data.get("A"), a);
  EXPECT_EQ(data.get("A > B"), b);
  EXPECT_EQ(questions(a), (std::vector<std::string>{"x", "same", "y"}));
  EXPECT_EQ((*a)[1], kept_twin);
  // Losing its last card leaves the module in place with an empty list.
  EXPECT_TRUE(b->empty());
}

TEST(CardActions, FreshCopyIsDeepWithoutIdentityStarOrProgress) {
  const FicheRef src = card("q", {{"uid", "u1"},
                                  {"favori", true},
                                  {"interval", 12},
                                  {"repetition", 4},
                                  {"ease", 2.1},
                                  {"due_date", "2020-01-01"},
                                  {"fsrs", {{"s", 3}}},
                                  {"revlog", Json::array({1, 2})},
                                  {"lapses", 2},
                                  {"leech", true},
                                  {"hors_srs", true},
                                  {"tags", Json::array({"a::b"})}});
  const FicheRef copy = fresh_copy(*src, "2024-05-06");
  // Compared as a whole, so any key that should have gone makes the test fail. The uid, star,
  // review log and leech marks disappear, the schedule restarts at the given day with ease 2.5,
  // and the tags and the out-of-review mark are kept.
  const Fiche expected = {
      {"question", "q"}, {"reponse", "r"},           {"interval", 0},    {"repetition", 0},
      {"ease", 2.5},     {"due_date", "2024-05-06"}, {"hors_srs", true}, {"tags", Json::array({"a::b"})}};
  EXPECT_EQ(*copy, expected);
  (*copy)["tags"].push_back("c");
  // The copy now has two tags and the source still one, so the nested array was not shared.
  EXPECT_EQ((*src)["tags"].size(), 1u);
  EXPECT_EQ((*src)["uid"], "u1");
}

TEST(CardActions, PackCardCopyBecomesOwnWithItsPicturesBroughtInOnce) {
  const FicheRef src =
      card("q", {{"_pack", true},
                 {"image_path", "pack://p/a.png"},
                 {"image_paths", Json::array({"pack://p/a.png", "local.png", "pack://p/gone.png"})}});
  std::vector<std::string> asked;
  const FicheRef copy = fresh_copy(*src, "2024-05-06", [&](const std::string& ref) {
    asked.push_back(ref);
    return ref == "pack://p/gone.png" ? std::string() : "/img/" + ref.substr(9);
  });
  EXPECT_FALSE(copy->contains("_pack"));
  EXPECT_EQ((*copy)["image_path"], "/img/a.png");
  // A picture that could not be brought in keeps its pack reference, and a local name is left as
  // it is.
  EXPECT_EQ((*copy)["image_paths"], Json::array({"/img/a.png", "local.png", "pack://p/gone.png"}));
  // a.png appears in both fields but is requested once, and local.png is never requested.
  EXPECT_EQ(asked, (std::vector<std::string>{"pack://p/a.png", "pack://p/gone.png"}));
  EXPECT_EQ((*src)["image_path"], "pack://p/a.png");
}

TEST(CardActions, CopyIntoOwnModuleAppendsCopiesInRowOrder) {
  ModuleCollection data;
  auto a = std::make_shared<FicheList>(FicheList{card("1"), card("2"), card("3")});
  data.set("A", a);
  // Row 3 is picked before row 1, so the copies are appended as 3 then 1. The rows point into the
  // very list that is growing.
  copy_cards(data, {{"A", (*a)[2]}, {"A", (*a)[0]}}, "A", "2024-01-01");
  EXPECT_EQ(questions(a), (std::vector<std::string>{"1", "2", "3", "3", "1"}));
  EXPECT_NE((*a)[3], (*a)[2]);
}

TEST(CardActions, MoveLeavesSourcesAndKeepsCardsAlreadyThere) {
  ModuleCollection data;
  auto a = std::make_shared<FicheList>(FicheList{card("a1"), card("a2")});
  auto b = std::make_shared<FicheList>(FicheList{card("b1"), card("b2")});
  auto t = std::make_shared<FicheList>(FicheList{card("t1"), card("t2")});
  data.set("A", a);
  data.set("B", b);
  data.set("T", t);
  // Taken before the move, because b no longer has a second card afterwards.
  const FicheRef moved_b = (*b)[1];
  // The row already in T keeps its place instead of going to the end. The other two are appended
  // in row order, b2 before a1, whatever the order of the modules.
  std::vector<Picked> rows = {{"B", (*b)[1]}, {"T", (*t)[0]}, {"A", (*a)[0]}};
  EXPECT_EQ(move_cards(data, rows, "T"), SendResult::done);
  EXPECT_EQ(questions(a), (std::vector<std::string>{"a2"}));
  EXPECT_EQ(questions(b), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(questions(t), (std::vector<std::string>{"t1", "t2", "b2", "a1"}));
  EXPECT_EQ((*t)[2], moved_b);  // the very record, not a copy

  // With every row already in the target, even picking them in reverse order must not reorder the
  // list.
  std::vector<Picked> there = {{"T", (*t)[1]}, {"T", (*t)[0]}};
  EXPECT_EQ(move_cards(data, there, "T"), SendResult::already_there);
  EXPECT_EQ(questions(t), (std::vector<std::string>{"t1", "t2", "b2", "a1"}));
}

TEST(CardActions, NewTargetGetsItsDirectParentAndDisplayPlace) {
  ModuleCollection data;
  data.set("Anatomie", std::make_shared<FicheList>());
  data.set("Anatomie > Os", std::make_shared<FicheList>());
  data.set("Bio", std::make_shared<FicheList>());
  // The new module goes after the last sub-module of its parent, so it lands before Bio and not at
  // the end.
  ensure_module(data, "Anatomie > Cœur");
  EXPECT_EQ(data.keys(), (std::vector<std::string>{"Anatomie", "Anatomie > Os", "Anatomie > Cœur", "Bio"}));
  ensure_module(data, "X > Y > Z");  // only the direct parent is created
  EXPECT_TRUE(data.contains("X > Y"));
  EXPECT_FALSE(data.contains("X"));
  EXPECT_TRUE(data.contains("X > Y > Z"));
}

TEST(CardActions, Texts) {
  // The separator " > " of a module name is shown as " › ", and the noun and participle agree with
  // the count.
  EXPECT_EQ(send_toast(3, false, "Anatomie > Cœur"),
            QStringLiteral("✅ 3 fiches copiées vers « Anatomie › Cœur »"));
  EXPECT_EQ(send_toast(1, true, "A"), QStringLiteral("✅ 1 fiche déplacée vers « A »"));
  EXPECT_EQ(delete_toast(2), QStringLiteral("🗑  2 fiches supprimées"));
  EXPECT_EQ(star_toast(3, true), QStringLiteral("⭐  3 fiches ajoutées aux favoris"));
  EXPECT_EQ(star_toast(1, true), QStringLiteral("⭐  1 fiche ajoutée aux favoris"));
  EXPECT_EQ(star_toast(2, false), QStringLiteral("⭐  2 fiches retirées des favoris"));
}

TEST(CardActions, StarringTargetsAndChanges) {
  // One starred card, one without the key and one holding false: the last two both count as not
  // starred.
  std::vector<Picked> rows = {
      {"A", card("1", {{"favori", true}})}, {"A", card("2")}, {"A", card("3", {{"favori", false}})}};
  ASSERT_TRUE(star_target(rows));
  // Counts only the cards that changed. Since some were not starred, star_target first asked for
  // stars, and once all are, it asks for their removal.
  EXPECT_EQ(set_stars(rows, true), 2u);
  for (const auto& r : rows) EXPECT_EQ((*r.fiche)["favori"], true);
  ASSERT_FALSE(star_target(rows));
  EXPECT_EQ(set_stars(rows, false), 3u);
  // Removing a star erases the key instead of storing false.
  for (const auto& r : rows) EXPECT_FALSE(r.fiche->contains("favori"));
}

TEST(CardActions, TypeFilterCycle) {
  // The known types come first in a fixed order, the others follow alphabetically, and the
  // repeated "Q/R" is listed once.
  const auto ordered = ordered_kinds({"Occlusion", "Zeta", "Q/R", "QCM", "Alpha", "Q/R"});
  EXPECT_EQ(ordered, (std::vector<QString>{"Q/R", "QCM", "Occlusion", "Alpha", "Zeta"}));
  std::optional<QString> f;
  std::vector<QString> seen;
  // Five types need six steps: the sixth goes past the last type and returns to no filter, shown
  // here as "*".
  for (int i = 0; i < 6; ++i) {
    f = next_type_filter(ordered, f);
    seen.push_back(f.value_or("*"));
  }
  EXPECT_EQ(seen, (std::vector<QString>{"Q/R", "QCM", "Occlusion", "Alpha", "Zeta", "*"}));
  EXPECT_EQ(next_type_filter({}, std::nullopt), std::nullopt);
  EXPECT_EQ(next_type_filter({"Cloze"}, QString("QCM")), std::nullopt);  // no longer present
}

TEST(ToolsTexts, DateAndCountEntries) {
  using namespace tools_texts;
  EXPECT_EQ(cours_entry(true, "1er décembre"), QStringLiteral("📒  Mes cours (texte, images → fiches)"));
  EXPECT_EQ(cours_entry(false, "1er décembre"), QStringLiteral("📒  Mes cours — arrive le 1er décembre ✨"));
  EXPECT_EQ(pet_entry(false, "15 décembre"), QStringLiteral("🐱  Mon chat — arrive le 15 décembre ✨"));
  EXPECT_EQ(pet_entry(true, "15 décembre"), QStringLiteral("🐱  Mon chat…"));
  // No count is shown for zero games, and the plural starts at 2.
  const std::pair<int, const char*> games[] = {
      {0, "🐱  Jeu du chat"}, {1, "🐱  Jeu du chat  (1 partie)"}, {2, "🐱  Jeu du chat  (2 parties)"}};
  for (const auto& [n, text] : games) EXPECT_EQ(minijeu_entry(true, n), QString::fromUtf8(text)) << n;
  // A count of 2 is passed, but the announcement leaves it out while the game is not open.
  EXPECT_EQ(minijeu_entry(false, 2), QStringLiteral("🐱  Jeu du chat — arrive avec Mon chat ✨"));
}

}  // namespace
}  // namespace korvane::card_actions

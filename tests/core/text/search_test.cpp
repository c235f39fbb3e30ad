/*
 * Checks the keyword search over cards: text folding, the filter that selects cards, and the
 * counting of tag systems. The filter tests build a list with cards(), send a query through
 * picked() and compare positions in that list, so a wanted {0, 4} means the first and fifth card,
 * in that order.
 */
#include "core/text/search.h"

#include <gtest/gtest.h>

namespace korvane::search {
namespace {

FicheList cards(std::initializer_list<Json> records) {
  FicheList out;
  for (const Json& r : records) out.push_back(make_fiche(r));
  return out;
}

// The indices of the cards the query selects.
std::vector<size_t> picked(const FicheList& all, const QString& query) {
  std::vector<size_t> out;
  // A position is that of the first entry equal to the selected one; an entry not in the list
  // would give all.size().
  for (const FicheRef& f : keyword_filter(all, query))
    out.push_back(size_t(std::find(all.begin(), all.end(), f) - all.begin()));
  return out;
}

// Runs of separators shrink to one space, the ligature œ is kept while ç loses its cedilla, and a
// numeric 0 folds to nothing although 12 gives "12".
TEST(Fold, LowerCaseWithoutAccents) {
  EXPECT_EQ(fold(QStringLiteral("RÉVISION")), "revision");
  EXPECT_EQ(fold(QStringLiteral("Cœur Ça")), "cœur ca");
  EXPECT_EQ(fold(QStringLiteral("Head_and__Neck::Eye:x")), "head and neck eye x");
  EXPECT_EQ(fold(Json()), "");
  EXPECT_EQ(fold(Json(0)), "");
  EXPECT_EQ(fold(Json(12)), "12");
}

TEST(KeywordFilter, QueryRules) {
  const FicheList all = cards({
      Json{{"question", "Q"}, {"reponse", "Eyeball anatomy"}},                      // 0
      Json{{"question", "grey matter"}, {"reponse", ""}},                           // 1
      Json{{"question", "Révision"}, {"reponse", "artery of the thigh"}},           // 2
      Json{{"question", Json{{"text", "le cœur"}, {"styles", Json::array()}}}},     // 3
      Json{{"question", "orbit floor"}, {"tags", {"Anatomy::Head_and_Neck"}}},      // 4
      Json{{"type", "cloze"}, {"question", "Le {{IV::chiffre romain}} est"}},       // 5
      Json{{"question", "f(x) et g (y)"}},                                          // 6
      Json{{"type", "image_occlusion"}, {"answer", "Nerf\u00a0optique\nChiasma"}},  // 7
      Json{{"question", "Épaule"}, {"reponse", "x"}},                               // 8
  });
  struct Case {
    const char* query;
    std::vector<size_t> want;
  };
  // Commas separate alternatives, and the words of one alternative must all be found, in whatever
  // order. A word matches at a word boundary: "eye" finds "Eyeball" but "ball" does not, and "(x"
  // is found in "f(x)" but "(y" is not in "g (y)".
  const std::vector<Case> cases = {
      {"eye", {0}},
      {"ball", {}},
      {"RÉVISION", {2}},
      {"revision", {2}},
      {"coeur", {}},
      {"Cœur", {3}},
      {"eye, orbit", {0, 4}},
      {"artery thigh", {2}},
      {"artery knee", {}},
      {"Head_and_Neck", {4}},
      {"Head and Neck", {4}},
      {"neck head", {4}},
      {"IV", {5}},
      {"romain chiffre", {5}},
      {"(x", {6}},
      {"(y", {}},
      {"optique", {7}},
      {"nerf optique, epaule", {7, 8}},
      {"EPAULE", {8}},
      {"eye,, artery", {0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(picked(all, QString::fromUtf8(c.query)), c.want) << c.query;

  // A query with no word in it selects the whole list, and a no-break space counts as blank.
  for (const char* blank : {"", "   ", ",", " , \u00a0,"}) {
    const FicheList got = keyword_filter(all, QString::fromUtf8(blank));
    EXPECT_EQ(got, all) << blank;
  }
}

TEST(KeywordFilter, QueryIsTakenLiterally) {
  // Read as a pattern, "a+b" would select the second card, "ab", instead of the first.
  const FicheList all = cards({Json{{"question", "a+b [c] (d"}}, Json{{"question", "ab"}}});
  EXPECT_EQ(picked(all, "a+b"), (std::vector<size_t>{0}));
  EXPECT_EQ(picked(all, "[c]"), (std::vector<size_t>{}));  // "[" follows a space: no word boundary
  EXPECT_EQ(picked(all, "a.*"), (std::vector<size_t>{}));
  EXPECT_EQ(picked(all, "(d"), (std::vector<size_t>{}));
}

TEST(FicheSystems, CountsTheLastTagSegment) {
  const FicheList all = cards({
      Json{{"tags", {"Anatomy::Head_and_Neck", "Lonely"}}},
      Json{{"tags", {"Atlas::Head_and_Neck", "Other::Eye", "Trailing::", "   "}}},
      Json{{"tags", {"Eye", "eye"}}},
      Json{{"question", "sans tags"}},
  });
  // Equal counts keep the order of first appearance, so "Head and Neck" precedes "Eye". Case
  // separates "Eye" from "eye", and an empty last segment or a blank tag adds nothing.
  const auto systems = fiche_systems(all);
  const std::vector<std::pair<QString, int>> want = {
      {"Head and Neck", 2}, {"Eye", 2}, {"Lonely", 1}, {"eye", 1}};
  EXPECT_EQ(systems, want);
}

}  // namespace
}  // namespace korvane::search

#include "core/tools/tour_pages.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(TourPages, TwentyStepsWithTheirPictures) {
  const auto pages = tour_pages("arrive le 1er mars");
  ASSERT_EQ(pages.size(), 20u);
  std::vector<int> without_picture;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_FALSE(pages[i].icon.empty() || pages[i].short_title.empty() || pages[i].body.empty()) << i;
    // Bodies are rich text: an ampersand is always an entity.
    for (size_t at = pages[i].body.find('&'); at != std::string::npos; at = pages[i].body.find('&', at + 1))
      EXPECT_EQ(pages[i].body.compare(at, 5, "&amp;"), 0) << i;
    if (pages[i].picture.empty()) without_picture.push_back(static_cast<int>(i) + 1);
  }
  EXPECT_EQ(without_picture, (std::vector<int>{1, 4, 8, 10, 17, 18, 19, 20}));
  EXPECT_EQ(pages[0].short_title, "Bienvenue");
  EXPECT_EQ(pages[14].title, "Mon chat (arrive le 1er mars)");
  EXPECT_EQ(tour_pages("disponible maintenant")[14].title, "Mon chat (disponible maintenant)");
  EXPECT_EQ(pages[19].short_title, "Sauvegarder");
}

// What the steps tell of the program agrees with what it does: text recognition is the program's
// own, offline, with no other system named; a new card's "Facile" is about 7 days, the random
// variation of the intervals letting it show 6 or 8, so the figure is never told as a ceiling.
TEST(TourPages, TheirFiguresAndMeansAreThoseOfTheProgram) {
  const auto pages = tour_pages("disponible maintenant");
  ASSERT_EQ(pages.size(), 20u);
  struct Case {
    size_t step;  // counted from 1, as the contents list does
    const char* says;
  } cases[] = {{6, "(reconnaissance de texte propre à Sollvanta, hors ligne)"},
               {7, "<b>🔵 Facile</b>\u00a0: espacée davantage, environ 7 jours pour une nouvelle fiche."},
               {8, "<b>⭐ « Facile » (nouvelle fiche)\u00a0: environ</b> 7 jours."}};
  for (const Case& c : cases) EXPECT_NE(pages[c.step - 1].body.find(c.says), std::string::npos) << c.step;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].body.find("reconnaissance de Windows"), std::string::npos) << i + 1;
    EXPECT_EQ(pages[i].body.find("7 jours au plus"), std::string::npos) << i + 1;
    EXPECT_EQ(pages[i].body.find("au plus</b> 7 jours"), std::string::npos) << i + 1;
  }
}

TEST(TourPages, WindowAndPictureSizes) {
  struct Case {
    QRect available;
    QSize size;
    int picture;
  } cases[] = {{{0, 0, 1920, 1040}, {980, 700}, 600}, {{0, 0, 800, 600}, {740, 540}, 430}};
  for (const auto& c : cases) {
    EXPECT_EQ(tour_size(c.available), c.size);
    EXPECT_EQ(tour_picture_width(c.size.width()), c.picture);
  }
}

}  // namespace
}  // namespace korvane

/*
 * Checks how picture cards are read and shown: occlusion cards, whose masks hide parts of a plate,
 * and atlas cards, which ask about numbers on one. The occlusion tests go from reading masks and
 * answers to cropping the hidden label, picking a background colour from the rim and finding a
 * card's rank on its plate. The rank is found either by a walk over the modules or through an
 * index that is told about changes. The atlas tests follow the same path from recognising a card
 * to ranking and splitting it.
 */
#include "core/review/plates.h"

#include <gtest/gtest.h>
#include <QPainter>

#include "core/storage/occlusion.h"

namespace korvane {
namespace {

// Builds a card on the shared plate of three masks. Cards built with the same picture and the same
// all_rects belong to one plate, so a test changes either of them to put a card elsewhere.
Fiche occ_card(const Json& target,
               Json all = Json::array({{10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}}),
               const char* image = "plate.png") {
  return Json{
      {"type", "image_occlusion"}, {"image_path", image}, {"all_rects", all}, {"target_rects", target}};
}

TEST(OcclusionMasks, OnlyFourNumbersMakeAMask) {
  EXPECT_TRUE(mask_of(Json::array({1, 2.5, 3, 4})));
  EXPECT_FALSE(mask_of(Json::array({1, 2, 3})));
  EXPECT_FALSE(mask_of(Json::array({1, 2, 3, 4, 5})));
  // Digits held as text do not count as a number.
  EXPECT_FALSE(mask_of(Json::array({1, "2", 3, 4})));
  EXPECT_FALSE(mask_of(Json(nullptr)));
  EXPECT_FALSE(mask_of(Json::object()));
}

TEST(OcclusionMasks, TargetsPreferTheListOverTheSingleMask) {
  Fiche f{{"target_rects", Json::array({{1, 1, 2, 2}})}, {"target_rect", {5, 5, 6, 6}}};
  EXPECT_EQ(occlusion_targets(f), std::vector<Json>{Json::array({1, 1, 2, 2})});
  f["target_rects"] = Json::array();
  // An empty list counts as no list, so the single mask is used.
  EXPECT_EQ(occlusion_targets(f), std::vector<Json>{Json::array({5, 5, 6, 6})});
  f.erase("target_rect");
  EXPECT_TRUE(occlusion_targets(f).empty());
}

TEST(OcclusionMasks, RectInUsesTheTolerance) {
  const Json list = Json::array({{1, 2, 3}, {1, 2, 3, 4, 5}, {10, 20, 30, 40}});
  // The entries of three and five numbers before the match are skipped and do not end the search.
  EXPECT_TRUE(_rect_in(Json::array({10, 20, 30, 40}), list));
  EXPECT_TRUE(_rect_in(Json::array({10.0, 20.0, 30.0, 40.0 + 1e-7}), list));
  EXPECT_FALSE(_rect_in(Json::array({10, 20, 30, 40.01}), list));
  // The tolerance applies to each coordinate and includes its limit: a difference of exactly 0.5
  // passes with 0.5.
  EXPECT_TRUE(_rect_in(Json::array({10, 20, 30, 40.5}), list, 0.5));
  // A mask of the wrong length matches nothing, not even an identical entry.
  EXPECT_FALSE(_rect_in(Json::array({1, 2, 3, 4, 5}), list));
  EXPECT_FALSE(_rect_in(Json::array({10, 20, 30, 40}), Json::array()));
}

// The name runs up to the first blank line, and the rest gives the title. A final parenthesis
// becomes the source only when white space comes before it and nothing follows: "Titre (a) (b)"
// gives "Titre (a)" and "b", while "Titre(a)" stays whole. Blank lines are two "\n" in a row, so
// an answer with "\r\n" endings remains all name.
TEST(OcclusionAnswer, SplitsNameTitleAndSource) {
  struct Case {
    const char* answer;
    const char* name;
    const char* title;
    const char* source;
  } cases[] = {
      {"", "", "", ""},
      {" \n\n \n", "", "", ""},
      {"Nom", "Nom", "", ""},
      {"Nom\n\nTitre de la planche (source)", "Nom", "Titre de la planche", "source"},
      {"Nom\nsuite (x)", "Nom\nsuite (x)", "", ""},
      {"Nom\n\nTitre de la planche\n\n(source)", "Nom", "Titre de la planche", "source"},
      {"Nom\n\nTitre (a) (b)", "Nom", "Titre (a)", "b"},
      {"Nom\n\nTitre(a)", "Nom", "Titre(a)", ""},
      {"Nom\n\nTitre (a) suite", "Nom", "Titre (a) suite", ""},
      {"Nom\n\nTitre ()", "Nom", "Titre", ""},
      {"Nom\n\n\n\nTitre", "Nom", "Titre", ""},
      {"Nom\r\n\r\nTitre", "Nom\r\n\r\nTitre", "", ""},
  };
  for (const Case& c : cases) {
    const OccAnswer a = split_occ_answer(QString::fromUtf8(c.answer));
    EXPECT_EQ(a.name, QString::fromUtf8(c.name)) << c.answer;
    EXPECT_EQ(a.title, QString::fromUtf8(c.title)) << c.answer;
    EXPECT_EQ(a.source, QString::fromUtf8(c.source)) << c.answer;
  }
}

// The crop is the box around all targets, with 4 pixels added on each side and cut at the
// picture's edges. It is enlarged at most 2.5 times and shrunk when wider than the limit.
// Coordinates lose their fraction first: 10.7 to 30.9 becomes 10 to 30, then 6 to 34, which is 28
// pixels, or 70 once enlarged.
TEST(LabelCrop, CutsTheTargetWithItsMarginAndFitsTheBox) {
  QImage img(1000, 800, QImage::Format_RGB32);
  img.fill(Qt::white);
  struct Case {
    Json targets;
    int w, h;
  } cases[] = {
      {Json::array({{100, 50, 160, 70}}), 170, 70},                      // 68 x 28 enlarged 2.5 times
      {Json::array({{100, 50, 160, 70}, {300, 60, 340, 90}}), 246, 47},  // 248 x 48 shrunk
      {Json::array({{0, 0, 10, 10}}), 35, 35},                           // 14 x 14 at the corner
      {Json::array({{990, 10, 1010, 20}}), 35, 45},                      // 14 x 18 cut by the right edge
      {Json::array({{50, 50, 50, 50}}), 20, 20},                         // 8 x 8
      {Json::array({{10.7, 20.2, 30.9, 40.99}}), 70, 70},                // 28 x 28
  };
  for (const Case& c : cases) {
    // The width limit is 246. Two targets span 240 x 40, or 248 x 48 with the margin; shrinking by
    // 246 / 248 gives a height of 47.6, cut to 47.
    const auto crop = label_crop(img, Json{{"target_rects", c.targets}}, 246);
    ASSERT_TRUE(crop) << c.targets.dump();
    EXPECT_EQ(crop->size(), QSize(c.w, c.h)) << c.targets.dump();
  }
}

TEST(LabelCrop, GivesNothingWithoutAUsableTarget) {
  QImage img(1000, 800, QImage::Format_RGB32);
  img.fill(Qt::white);
  const Json nothing[] = {
      Json{{"target_rects", {{2000, 10, 2010, 20}}}},
      Json{{"target_rects", {{160, 50, 100, 70}}}},
      Json{{"target_rects", {{1, 2, 3}, {1, 2, 3, 4, 5}}}, {"target_rect", {10, 10, 50, 50}}},
      Json{{"target_rect", {1, "x", 3, 4}}},
      Json::object(),
  };
  // In turn: a target outside the picture, reversed corners, a list holding only malformed masks,
  // a malformed single mask, and no target. The third card also has a valid single mask, but a
  // list that is not empty hides it.
  for (const Json& f : nothing) EXPECT_FALSE(label_crop(img, f, 246)) << f.dump();
  EXPECT_FALSE(label_crop(QImage(), Json{{"target_rect", {10, 10, 50, 50}}}, 246));
  // With an empty list the single mask is used, and the crop succeeds.
  EXPECT_TRUE(label_crop(img, Json{{"target_rects", Json::array()}, {"target_rect", {10, 10, 50, 50}}}, 246));
}

TEST(LabelCrop, TakesThePixelsUnderTheMask) {
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so painting is finished before the
  // picture is read.
  QPainter(&img).fillRect(QRect(100, 50, 20, 10), Qt::red);
  const auto crop = label_crop(img, Json{{"target_rect", {100, 50, 120, 60}}}, 500, 500);
  ASSERT_TRUE(crop);
  const QImage out = crop->toImage();
  // The 20 x 10 mask becomes 28 x 18 with its margin and 70 x 45 enlarged. The centre falls on the
  // red, and the corner pixel lies in the white margin, now 10 pixels wide.
  EXPECT_EQ(out.pixelColor(out.width() / 2, out.height() / 2), QColor(Qt::red));
  EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::white));
}

// The dark default is returned in capitals, while a colour read from the picture comes in small
// letters. The spelling therefore shows which of the two happened.
TEST(EdgeColor, ReadsThePaperOfThePlate) {
  EXPECT_EQ(edge_color(QImage()), "#0B0F19");
  QImage narrow(3, 50, QImage::Format_RGB32);
  narrow.fill(Qt::white);
  // Three pixels across is too narrow to sample; the 4 x 4 picture below is read.
  EXPECT_EQ(edge_color(narrow), "#0B0F19");
  QImage small(4, 4, QImage::Format_RGB32);
  small.fill(QColor(1, 2, 3));
  EXPECT_EQ(edge_color(small), "#010203");
  QImage paper(300, 200, QImage::Format_RGB32);
  paper.fill(QColor(244, 235, 217));
  EXPECT_EQ(edge_color(paper), "#f4ebd9");
  paper.fill(QColor(11, 15, 25));
  // The paper has the same colour as the default, so only the small letters prove that it was
  // really sampled.
  EXPECT_EQ(edge_color(paper), "#0b0f19");
  QImage clear(100, 100, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  EXPECT_EQ(edge_color(clear), "#0B0F19");
}

// Paints the first `count` of the 80 rim samples of a 400 x 400 picture in `color`.
QImage rim_with(int count, QColor base, QColor color) {
  QImage img(400, 400, QImage::Format_ARGB32);
  img.fill(base);
  int done = 0;
  for (int i = 0; i < 20 && done < count; ++i) {
    // Twenty positions per side, 21 pixels apart from 0 to 399, taken one pixel inside the border.
    // They have to match the points edge_color samples, or the counts in the next test would lose
    // their meaning.
    const int v = i * 399 / 19;
    const QPoint pts[] = {{v, 1}, {v, 398}, {1, v}, {398, v}};
    for (const QPoint& p : pts)
      if (done < count && img.pixelColor(p) != color) {
        img.setPixelColor(p, color);
        ++done;
      }
  }
  return img;
}

TEST(EdgeColor, CountsTransparentAndDarkSamples) {
  // The corners are shared by two sides, so we count what was really painted.
  const auto painted = [](const QImage& img, QColor color) {
    // Recounts the same points, so that each threshold below is known to be tested with the exact
    // number of painted samples.
    int n = 0;
    for (int i = 0; i < 20; ++i) {
      const int v = i * 399 / 19;
      for (QPoint p : {QPoint(v, 1), QPoint(v, 398), QPoint(1, v), QPoint(398, v)})
        n += img.pixelColor(p) == color;
    }
    return n;
  };
  QImage img = rim_with(26, Qt::white, QColor(0, 0, 0, 0));
  ASSERT_EQ(painted(img, QColor(0, 0, 0, 0)), 26);
  // With 26 of 80 samples transparent, 54 remain and the paper colour is used; one more
  // transparent sample brings the default.
  EXPECT_EQ(edge_color(img), "#ffffff");
  img = rim_with(27, Qt::white, QColor(0, 0, 0, 0));
  ASSERT_EQ(painted(img, QColor(0, 0, 0, 0)), 27);
  EXPECT_EQ(edge_color(img), "#0B0F19");
  img = rim_with(40, Qt::white, QColor(255, 255, 255, 200));
  EXPECT_EQ(edge_color(img), "#ffffff");  // alpha 200 counts as opaque
  img = rim_with(40, Qt::white, Qt::black);
  ASSERT_EQ(painted(img, Qt::black), 40);
  // An even split of 40 black and 40 white gives white; 41 black samples turn the result black.
  EXPECT_EQ(edge_color(img), "#ffffff");
  img = rim_with(41, Qt::white, Qt::black);
  ASSERT_EQ(painted(img, Qt::black), 41);
  EXPECT_EQ(edge_color(img), "#000000");
}

// Cards are ranked by the earliest of their targets in all_rects, equal ranks keep the order of
// the walk, and a card whose target is in no mask of the set comes last. The null entry in module
// A and the entry in C that is not an object are passed over.
TEST(PlatePosition, OrdersThePlateCardsByTheirMasks) {
  ModuleCollection data;
  auto second = make_fiche(occ_card(Json::array({{30, 30, 40, 40}})));
  // The second target equals the first mask of the set although it is written in reals, so this
  // card ranks first despite its other target being the third mask.
  auto first = make_fiche(occ_card(Json::array({{50, 50, 60, 60}, {10.0, 10.0, 20.0, 20.0}})));
  auto outside = make_fiche(occ_card(Json::array({{1, 1, 2, 2}})));
  auto same_mask = make_fiche(occ_card(Json::array({{30, 30, 40, 40}})));
  auto other_set = make_fiche(occ_card(Json::array({{10, 10, 20, 20}}), Json::array({{10, 10, 20, 20}})));
  auto other_image =
      make_fiche(occ_card(Json::array({{10, 10, 20, 20}}),
                          Json::array({{10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}}), "x.png"));
  data["A"]->push_back(outside);
  data["A"]->push_back(second);
  data["A"]->push_back(nullptr);
  data["B"]->push_back(first);
  data["B"]->push_back(same_mask);
  data["B"]->push_back(other_set);
  data["B"]->push_back(other_image);
  data["C"]->push_back(make_fiche(Json::array()));

  EXPECT_EQ(plate_position(data, first.get()), std::pair(1, 4));
  EXPECT_EQ(plate_position(data, second.get()), std::pair(2, 4));
  EXPECT_EQ(plate_position(data, same_mask.get()), std::pair(3, 4));
  EXPECT_EQ(plate_position(data, outside.get()), std::pair(4, 4));
  EXPECT_FALSE(plate_position(data, other_set.get()));  // alone in its set
  EXPECT_FALSE(plate_position(data, other_image.get()));
  // The card is found by its address, so an equal copy has no position.
  Fiche copy = *first;
  EXPECT_FALSE(plate_position(data, &copy));
}

// The index answers as the walk does, follows the cards named as changed, and gathers the plates
// again after any other change of the cards; a change nobody named is not seen.
TEST(PlateIndex, FollowsTheChangesItIsTold) {
  ModuleCollection data;
  CardChanges changes;
  PlateIndex index;
  auto a = make_fiche(occ_card(Json::array({{10, 10, 20, 20}})));
  auto b = make_fiche(occ_card(Json::array({{30, 30, 40, 40}})));
  data["A"]->assign({a, b});
  data["B"]->push_back(make_fiche(Json{{"question", "q"}}));
  EXPECT_EQ(index.position(data, changes, a.get()), std::pair(1, 2));
  EXPECT_EQ(index.position(data, changes, b.get()), std::pair(2, 2));

  auto c = make_fiche(occ_card(Json::array({{50, 50, 60, 60}})));
  data["B"]->push_back(c);
  EXPECT_FALSE(index.position(data, changes, c.get())) << "not told: the plates as gathered";
  // This makes the index gather the plates again, and the card added above becomes visible.
  changes.changed_all();
  EXPECT_EQ(index.position(data, changes, c.get()), std::pair(3, 3));

  // A grade leaves every card on its plate: nothing is gathered again, the unnamed card stays unseen.
  auto d = make_fiche(occ_card(Json::array({{10, 10, 20, 20}})));
  // Added without a word to the index. Once seen, it would bring the plate to four cards.
  data["B"]->push_back(d);
  (*b)["interval"] = 4;
  changes.changed(b);
  EXPECT_EQ(index.position(data, changes, a.get()), std::pair(1, 3));
  // A card moved to another picture, or made another kind, is.
  (*b)["image_path"] = "x.png";
  changes.changed(b);
  // The total is three again, but for another reason: b has left the plate and the gathering has
  // found d.
  EXPECT_EQ(index.position(data, changes, a.get()), std::pair(1, 3)) << "a, d and c";
  EXPECT_FALSE(index.position(data, changes, b.get()));
  (*d)["type"] = "standard";
  changes.changed(d);
  // Only a and c are left as occlusion cards on this picture.
  EXPECT_EQ(index.position(data, changes, c.get()), std::pair(2, 2));
}

TEST(PlatePosition, NeedsAPictureAndMasks) {
  ModuleCollection data;
  auto a = make_fiche(occ_card(Json::array({{10, 10, 20, 20}})));
  auto b = make_fiche(occ_card(Json::array({{30, 30, 40, 40}})));
  data["A"]->assign({a, b});
  // The pair has a position to begin with, so each refusal below comes from the one thing changed
  // before it.
  EXPECT_EQ(plate_position(data, a.get()), std::pair(1, 2));
  (*a)["image_path"] = "";
  (*b)["image_path"] = "";
  EXPECT_FALSE(plate_position(data, a.get()));
  (*a)["image_path"] = (*b)["image_path"] = "p.png";
  (*a)["all_rects"] = (*b)["all_rects"] = Json::array();
  EXPECT_FALSE(plate_position(data, a.get()));
  (*a)["all_rects"] = (*b)["all_rects"] = Json::array({{10, 10, 20, 20}, {30, 30, 40, 40}});
  (*b)["type"] = "standard";
  // The other card is no longer an occlusion card, which leaves this one alone on its plate, and a
  // lone card gets no position.
  EXPECT_FALSE(plate_position(data, a.get()));
}

// The smallest card that passes for an atlas card: one picture, the tag, and no type. The tests
// change one thing at a time from here.
Fiche atlas(const char* question, const char* image = "heart.png") {
  return Json{
      {"question", question}, {"reponse", "x"}, {"image_path", image}, {"tags", {"Anatomie_Sollvanta"}}};
}

TEST(AtlasPlates, RecognisesNumberedPlateCards) {
  Fiche f = atlas("Que désigne le n°1 ?");
  EXPECT_TRUE(atlas_card(&f));
  EXPECT_FALSE(atlas_card(nullptr));
  // Each function spoils a single condition. The last one shows that the tag is compared whole: a
  // longer tag that begins the same way does not count.
  const std::function<void(Fiche&)> breakers[] = {
      [](Fiche& c) { c["type"] = "cloze"; },
      [](Fiche& c) { c["type"] = "qcm"; },
      [](Fiche& c) { c["type"] = "image_occlusion"; },
      [](Fiche& c) { c["image_paths"] = {"a.png", "b.png"}; },
      [](Fiche& c) { c["image_path"] = ""; },
      [](Fiche& c) { c.erase("tags"); },
      [](Fiche& c) { c["tags"] = nullptr; },
      [](Fiche& c) { c["tags"] = {"Anatomie_Sollvanta_2"}; },
  };
  for (const auto& br : breakers) {
    // A fresh copy each time, so that the changes do not add up.
    Fiche g = f;
    br(g);
    EXPECT_FALSE(atlas_card(&g)) << g.dump();
  }
  f["type"] = "standard";
  f["image_paths"] = Json::array();
  // A stored type of "standard" and an empty list of pictures are as good as none.
  EXPECT_TRUE(atlas_card(&f));
}

TEST(AtlasPlates, ReadsTheNumberAskedAbout) {
  // The sign must be a small "n" followed by "°", with or without a space, which may be a no-break
  // one. The first such number is taken, and 0 means that there is none.
  const std::pair<const char*, int> cases[] = {
      {"Que désigne le n°12 ?", 12}, {"n° 7", 7}, {"n°\u00A03", 3}, {"N° 5", 0}, {"no 5", 0}, {"n 5", 0},
      {"n° 3 puis n° 4", 3},         {"Rien", 0},
  };
  for (const auto& [q, n] : cases) EXPECT_EQ(_atlas_number(Json{{"question", q}}), n) << q;
  EXPECT_EQ(_atlas_number(Json::object()), 0);
  // A question may also be an object with styles; its text is then read.
  EXPECT_EQ(_atlas_number(Json{{"question", {{"text", "le n°9"}, {"styles", Json::array()}}}}), 9);
}

TEST(AtlasPlates, PositionSortsNumbersAsNumbers) {
  ModuleCollection data;
  auto n2 = make_fiche(atlas("n°2"));
  auto legend = make_fiche(atlas("Légendez la planche : Cœur"));
  auto n10 = make_fiche(atlas("n°10"));
  auto n1 = make_fiche(atlas("n°1"));
  auto other = make_fiche(atlas("n°1", "lung.png"));
  data["A"]->assign({n2, legend});
  data["B"]->assign({n10, other, n1});
  // The legend card has no number, counts as 0 and so comes first. Then follow 1, 2 and 10, where
  // an order by text would put 10 before 2. The cards are spread over two modules, and the one on
  // another picture is not counted.
  EXPECT_EQ(atlas_position(data, legend.get()), std::pair(1, 4));
  EXPECT_EQ(atlas_position(data, n1.get()), std::pair(2, 4));
  EXPECT_EQ(atlas_position(data, n2.get()), std::pair(3, 4));
  EXPECT_EQ(atlas_position(data, n10.get()), std::pair(4, 4));
  EXPECT_FALSE(atlas_position(data, other.get()));
  Fiche copy = *n2;
  EXPECT_FALSE(atlas_position(data, &copy));
}

// A legend question gives its title after the colon, or the whole question when there is no colon.
// Other questions are cut at the blank line into title and question, and a single line is all
// question. In the answer, only the last paragraph can be the credit, when it opens with a word
// such as "Source", "Illustration" or "Imagerie": "Source : a" followed by "Fin" therefore stays
// in the answer.
TEST(AtlasPlates, SplitsQuestionAndAnswer) {
  struct Case {
    const char* question;
    const char* reponse;
    // In order: title, short question, answer, credit, and whether it is a legend card.
    AtlasParts parts;
  } cases[] = {
      {"Légendez la planche : Cœur, vue antérieure",
       "1. A\n2. B",
       {"Cœur, vue antérieure", "Légendez la planche", "1. A\n2. B", "", true}},
      {"Légendez la planche", "", {"Légendez la planche", "Légendez la planche", "", "", true}},
      {"Cœur\n vue antérieure \n\nQue désigne le n° 4 ?",
       "Ventricule gauche\n\n\n\nSource : atlas",
       {"Cœur vue antérieure", "Que désigne le n° 4 ?", "Ventricule gauche", "Source : atlas", false}},
      {"Une ligne", "Illustration : X", {"", "Une ligne", "", "Illustration : X", false}},
      {"  ", "Source : a\n\nFin", {"", "", "Source : a\n\nFin", "", false}},
      {"Q", "A\n\nImagerie du cœur", {"", "Q", "A", "Imagerie du cœur", false}},
  };
  for (const Case& c : cases) {
    const AtlasParts p = split_atlas(Json{{"question", c.question}, {"reponse", c.reponse}});
    EXPECT_EQ(p.title, c.parts.title) << c.question;
    EXPECT_EQ(p.short_question, c.parts.short_question) << c.question;
    EXPECT_EQ(p.answer, c.parts.answer) << c.question;
    EXPECT_EQ(p.credit, c.parts.credit) << c.question;
    EXPECT_EQ(p.legend, c.parts.legend) << c.question;
  }
  // A card without question or answer gives empty parts instead of an error.
  const AtlasParts empty = split_atlas(Json::object());
  EXPECT_TRUE(empty.title.isEmpty() && empty.short_question.isEmpty() && empty.answer.isEmpty() &&
              empty.credit.isEmpty());
}

}  // namespace
}  // namespace korvane

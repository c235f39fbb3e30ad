/*
 * Draws flat portraits on a 160-pixel image and reads single pixels where one known layer should
 * lie on top, comparing colours exactly. Looks are built from a few options and rewards, and a
 * feature is often checked at one spot with and without it, so moving a shape in the drawing may
 * mean moving a sample point here. The path and pen helpers are tested alone, without a portrait.
 * A last sweep over cuts, outfits and veil checks only what must hold for all of them.
 */
#include "art/portrait/flat.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "portrait_probe.h"

namespace korvane::flat {
namespace {

using testing::at;
using testing::render_portrait;

const QColor BG("#DCEBF7");

// The colour given as under lies beneath the drawing. With the transparent default, alpha 0 marks
// pixels the portrait never touched; with red, a corner that is still pure red shows that nothing
// was even blended there.
QImage flat_portrait(const AvatarLook& lk, bool blink = false, QColor under = Qt::transparent) {
  return render_portrait([&](QPainter& p) { draw_avatar(p, lk, BG, blink); }, under);
}

AvatarLook woman(const char* cut = "long") {
  return look({{"sexe", "f"}, {"coupe", cut}});
}
AvatarLook man(const char* cut = "court") {
  return look({{"sexe", "h"}, {"coupe", cut}});
}

TEST(FlatPath, CommandsBuildTheShapeAndUnknownLettersAddNothing) {
  // The unknown letter stands between valid commands to show that the path carries on from (30,
  // 10) as if it were absent.
  const Cmd cmds[] = {{'M', {10, 10}},
                      {'L', {30, 10}},
                      {'X', {99, 99}},
                      {'Q', {40, 20, 30, 30}},
                      {'C', {20, 40, 10, 40, 10, 30}}};
  const QPainterPath open = _path(cmds, false);
  ASSERT_EQ(open.elementCount(), 1 + 1 + 3 + 3);  // a quadratic is stored as a cubic
  EXPECT_EQ(open.elementAt(1).type, QPainterPath::LineToElement);
  EXPECT_EQ(QPointF(open.elementAt(1)), QPointF(30, 10));
  EXPECT_EQ(open.currentPosition(), QPointF(10, 30));
  EXPECT_FALSE(open.boundingRect().contains(QPointF(99, 99)));
  // Closing is the default. The open path ends at (10, 30), away from its start, so closing adds
  // one line back to (10, 10) and the count goes from 8 to 9.
  const QPainterPath closed = _path(cmds);
  EXPECT_EQ(closed.currentPosition(), QPointF(10, 10));
  EXPECT_EQ(closed.elementCount(), open.elementCount() + 1);

  const QPen pen = _stroke(QColor("#123456"), 2.2);
  EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
  EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
  EXPECT_EQ(pen.style(), Qt::SolidLine);
  EXPECT_DOUBLE_EQ(pen.widthF(), 2.2);
}

TEST(FlatPortrait, SameImageTwiceUntouchedCornersAndThePainterHandedBack) {
  // This look combines curls, glasses and two rewards, so repeatability and the untouched corners
  // are checked with several optional layers drawn.
  const AvatarLook lk = look({{"sexe", "h"}, {"coupe", "boucle"}, {"lunettes", true}}, {"chef", "badge"});
  EXPECT_EQ(flat_portrait(lk), flat_portrait(lk));
  const QImage red = flat_portrait(lk, false, Qt::red);
  for (QRgb c : testing::corners(red)) EXPECT_EQ(c, QColor(Qt::red).rgba());
  for (QRgb c : testing::corners(flat_portrait(lk))) EXPECT_EQ(qAlpha(c), 0);
  // Inside the disc the background shows, at the top between the hair and the rim.
  EXPECT_EQ(at(red, 80, 5).rgba(), QColor(BG).rgba());
  testing::expect_state_restored([&](QPainter& p) { draw_avatar(p, lk, BG); });
}

TEST(FlatPortrait, EarsShowOnlyWhereTheCutLeavesThem) {
  // (49, 76) is on the left ear and off the face.
  const std::pair<AvatarLook, bool> cases[] = {
      {man("rase"), true},
      {woman("rase"), true},
      {woman("boucle"), true},
      {woman("chignon"), true},
      {man("court"), true},
      {woman("court"), false},
      {woman("long"), false},
      {man("long"), false},
      {look({{"sexe", "f"}, {"coupe", "rase"}, {"hijab", true}}), false},
  };
  // The match with the skin is exact, so hair, veil or background at that point counts as no ear.
  // The cut alone does not decide: "court" shows the ear on a man and hides it on a woman.
  for (const auto& [lk, ear] : cases)
    EXPECT_EQ(at(flat_portrait(lk), 49, 76).rgba() == lk.skin.rgba(), ear) << lk.cut << lk.homme << lk.hijab;
}

TEST(FlatPortrait, HairAndHijabLayers) {
  const AvatarLook bald = man("rase");
  const QImage shaved = flat_portrait(bald);
  EXPECT_EQ(at(shaved, 80, 42).rgba(), QColor(bald.skin).rgba());  // no hair at all on the top of the head
  // The neck is a darker shade of the skin, which lets an exact comparison tell it from the face
  // above.
  EXPECT_EQ(at(shaved, 80, 107).rgba(), QColor(bald.skin.darker(112)).rgba());  // the neck

  // Bun and band share one hair colour, but the band is lightened by 135, so each pixel tells
  // which of the two layers is on top.
  const AvatarLook bun = woman("chignon");
  const QImage chignon = flat_portrait(bun);
  EXPECT_EQ(at(chignon, 80, 26).rgba(), QColor(bun.hair).rgba());               // the bun behind the head
  EXPECT_EQ(at(chignon, 80, 42).rgba(), QColor(bun.hair.lighter(135)).rgba());  // the band in front

  const AvatarLook veiled = look({{"sexe", "f"}, {"hijab", true}, {"hijab_col", 4}, {"cheveux", 5}});
  const QImage hijab = flat_portrait(veiled);
  EXPECT_EQ(at(hijab, 80, 30).rgba(), QColor(veiled.hijab_col).rgba());
  EXPECT_EQ(at(hijab, 80, 118).rgba(),
            QColor(veiled.hijab_col.darker(108)).rgba());  // the drape under the chin, no neck
  EXPECT_EQ(at(hijab, 52, 72).rgba(),
            QColor(veiled.hijab_col).rgba());  // a narrower face than without the hijab
  // The same pixel is skin once the veil is gone, which shows that the veil narrows the face at
  // the sides.
  EXPECT_EQ(at(flat_portrait(woman("rase")), 52, 72).rgba(), woman("rase").skin.rgba());

  const AvatarLook goatee = look({{"sexe", "h"}, {"barbe", "bouc"}, {"cheveux", 3}});
  EXPECT_EQ(at(flat_portrait(goatee), 80, 102).rgba(), goatee.hair.rgba());
  // Without a beard the point is plain skin, so the hair colour just above comes from the goatee
  // and not from the cut.
  EXPECT_EQ(at(flat_portrait(man()), 80, 102).rgba(), man().skin.rgba());
}

TEST(FlatPortrait, FaceFeaturesAndBlinkChangesOnlyTheEyes) {
  const AvatarLook lk = woman();
  // Both images come from one look and differ only in the blink flag, so each changed pixel
  // belongs to the blink.
  const QImage open = flat_portrait(lk), closed = flat_portrait(lk, true);
  EXPECT_EQ(at(open, 69, 77).rgba(), QColor(QColor("#2A1B14")).rgba());  // pupil
  EXPECT_EQ(at(closed, 69, 77).rgba(), QColor(lk.skin).rgba());
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      if (open.pixel(x, y) != closed.pixel(x, y)) {
        // The box that holds both eyes is centred on the face's axis at x = 80: 62 and 98 are each
        // 18 away.
        EXPECT_TRUE(x >= 62 && x <= 98 && y >= 66 && y <= 80) << x << "," << y;
      }
  // Two identical images would pass the loop without a single check, so the blink must also change
  // something.
  EXPECT_NE(open, closed);

  const AvatarLook moustache = look({{"sexe", "h"}, {"moustache", true}, {"cheveux", 3}});
  EXPECT_EQ(at(flat_portrait(moustache), 80, 87).rgba(), moustache.hair.rgba());
  const QImage glasses = flat_portrait(look({{"sexe", "h"}, {"lunettes", true}}));
  EXPECT_EQ(at(glasses, 80, 73).rgba(), QColor(QColor("#2B2B30")).rgba());  // the bridge
}

TEST(FlatPortrait, OutfitsAndRewards) {
  // No outfit is named, so this is the default one: a white coat with a pocket.
  const QImage plain = flat_portrait(woman());
  EXPECT_EQ(at(plain, 40, 140).rgba(), QColor(QColor("#FFFFFF")).rgba());
  EXPECT_EQ(at(plain, 53, 138).rgba(), QColor(QColor("#FFFFFF")).rgba());  // inside the pocket outline
  EXPECT_EQ(at(plain, 96, 126).rgba(), QColor(QColor("#9AA8B8")).rgba());  // usual chest piece
  // This point and the next stay white without rewards. The portrait with rewards is sampled one
  // pixel below each and finds colour there.
  EXPECT_EQ(at(plain, 108, 120).rgba(), QColor(QColor("#FFFFFF")).rgba());
  EXPECT_EQ(at(plain, 109, 133).rgba(), QColor(QColor("#FFFFFF")).rgba());

  const QImage scrubs = flat_portrait(look({{"tenue", "vert"}}));
  EXPECT_EQ(at(scrubs, 40, 140).rgba(), QColor(QColor("#5BA58B")).rgba());
  EXPECT_EQ(at(scrubs, 80, 118).rgba(), QColor(QColor("#3E8169")).rgba());  // the V-neck
  EXPECT_EQ(at(scrubs, 50, 130).rgba(), QColor(QColor("#5BA58B")).rgba());  // no pens on scrubs

  const QImage earned = flat_portrait(look({{"tenue", "bleu"}}, {"badge", "stetho_or", "chef"}));
  EXPECT_EQ(at(earned, 108, 121).rgba(), QColor(QColor("#E3B341")).rgba());
  // This is the very pixel that held #9AA8B8 on the plain portrait, so the reward recolours the
  // usual chest piece in its place.
  EXPECT_EQ(at(earned, 96, 126).rgba(), QColor(QColor("#F5D76E")).rgba());
  EXPECT_EQ(at(earned, 109, 134).rgba(), QColor(QColor("#DBEAFE")).rgba());
  EXPECT_EQ(at(earned, 109, 128).rgba(), QColor(QColor("#1D4ED8")).rgba());
  EXPECT_EQ(at(earned, 70, 126).rgba(), QColor(QColor("#1D4ED8")).rgba());  // the lapel line on scrubs
}

TEST(FlatPortrait, EveryCombinationDraws) {
  for (const char* sexe : {"f", "h"})
    for (const auto& [cut, label] : CUTS)
      for (bool hijab : {false, true})
        for (const auto& o : OUTFIT_COLS)
          for (bool blink : {false, true}) {
            // Glasses follow the blink flag, so both of their states are drawn without doubling
            // the number of portraits. Beard and moustache are asked for with both sexes, so those
            // options must be harmless on either.
            const AvatarLook lk = look({{"sexe", sexe},
                                        {"coupe", cut},
                                        {"hijab", hijab},
                                        {"tenue", o.key},
                                        {"barbe", "bouc"},
                                        {"moustache", true},
                                        {"lunettes", blink}},
                                       {"badge", "stetho_or", "chef"});
            const QImage img = flat_portrait(lk, blink);
            for (QRgb c : testing::corners(img)) ASSERT_EQ(qAlpha(c), 0);
            // The forehead must stay bare under every cut and under the veil; a new cut whose
            // fringe comes down to y = 60 would fail here. ASSERT ends the sweep at the first bad
            // portrait, and the printed values name it.
            ASSERT_EQ(at(img, 80, 60).rgba(), lk.skin.rgba()) << sexe << cut << hijab << o.key;
          }
}

}  // namespace
}  // namespace korvane::flat

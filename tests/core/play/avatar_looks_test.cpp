#include "core/play/avatar_looks.h"

#include <gtest/gtest.h>

#include "core/play/avatar.h"

namespace korvane {
namespace {

// A record with the defaults of its sex and the given keys over them.
Json record(const Json& over) {
  Json av = avatar::defaults(over.contains("sexe") ? over["sexe"] : Json("f"));
  for (const auto& [key, value] : over.items()) av[key] = value;
  return av;
}

TEST(AvatarLooks, ChooseTurnsAnyRecordIntoALookWithPictures) {
  struct Case {
    Json record;
    avatar::Look look;
  } cases[] = {
      {record(Json::object()), {"f", "long", "clair", "bleu"}},
      // The older flat keys give a close style.
      {record({{"sexe", "h"}, {"lunettes", true}}), {"h", "lunettes", "clair", "bleu"}},
      {record({{"lunettes", true}}), {"f", "long", "clair", "bleu"}},  // no woman's picture has glasses
      {record({{"sexe", "h"}, {"moustache", true}}),
       {"h", "boucle", "clair", "bleu"}},  // first with pictures
      {record({{"sexe", "h"}, {"barbe", "bouc"}}), {"h", "barbe", "clair", "bleu"}},
      {record({{"sexe", "h"}, {"barbe", ""}}), {"h", "barbe", "clair", "bleu"}},
      {record({{"sexe", "h"}, {"coupe", "boucle"}}), {"h", "boucle", "clair", "bleu"}},
      {record({{"sexe", "h"}, {"coupe", "long"}}), {"h", "court", "clair", "bleu"}},
      {record({{"coupe", "chignon"}}), {"f", "chignon", "clair", "bleu"}},
      {record({{"coupe", "court"}}), {"f", "long", "clair", "bleu"}},
      {record({{"coupe", "chignon"}, {"hijab", 1}}), {"f", "hijab", "clair", "bleu"}},
      // A chosen style that exists wins over the older keys; one that does not is ignored.
      {record({{"sexe", "h"}, {"style", "court"}, {"lunettes", true}}), {"h", "court", "clair", "bleu"}},
      {record({{"sexe", "h"}, {"style", "moustache"}}), {"h", "court", "clair", "bleu"}},
      {record({{"style", "barbe"}}), {"f", "long", "clair", "bleu"}},
      // Any sex but "h" is a woman, a missing one included.
      {Json{{"sexe", "x"}}, {"f", "long", "clair", "bleu"}},
      {Json::object(), {"f", "long", "clair", "bleu"}},
      {Json("pas un objet"), {"f", "long", "clair", "bleu"}},
      // Tones fall back on what has pictures, odd "peau" values included.
      {record({{"teint", "brun"}}), {"f", "long", "clair", "bleu"}},
      {record({{"peau", 3}}), {"f", "long", "clair", "bleu"}},
      {record({{"peau", "abc"}}), {"f", "long", "clair", "bleu"}},
      {record({{"peau", Json::array({1, 2})}}), {"f", "long", "clair", "bleu"}},
      // Scrub colours: a known key stays, else the older outfit decides.
      {record({{"bloc", "rose"}}), {"f", "long", "clair", "rose"}},
      {record({{"bloc", "orange"}, {"tenue", "vert"}}), {"f", "long", "clair", "vert"}},
      {record({{"bloc", "orange"}, {"tenue", "bleu"}}), {"f", "long", "clair", "bleu"}},
      {record({{"bloc", 3}, {"tenue", "vert"}}), {"f", "long", "clair", "vert"}},
  };
  for (const auto& c : cases) EXPECT_EQ(avatar::choose(c.record), c.look) << c.record.dump();
}

TEST(AvatarLooks, OnlyStylesWithPicturesAreOffered) {
  const auto styles = avatar::styles();
  const avatar::StyleList f{
      {"long", "Cheveux longs"}, {"chignon", "Chignon"}, {"boucle", "Bouclés"}, {"hijab", "Hijab"}};
  const avatar::StyleList h{
      {"boucle", "Bouclés"}, {"court", "Court"}, {"barbe", "Barbe"}, {"lunettes", "Lunettes"}};
  EXPECT_EQ(styles.at("f"), f);
  EXPECT_EQ(styles.at("h"), h);
  EXPECT_TRUE(avatar::teints_for("h", "moustache").empty());
  EXPECT_EQ(avatar::teints_for("f", "long"), std::set<std::string>{"clair"});
  EXPECT_EQ(avatar::all_teints(), std::set<std::string>{"clair"});
}

TEST(AvatarLooks, EveryLookHasItsPosesInDisplayOrder) {
  const std::vector<std::string> poses{"salut", "cligne", "coeur"};
  for (const auto& [code, list] : avatar::styles())
    for (const auto& [style, label] : list)
      EXPECT_EQ(avatar::poses_for(Json{{"sexe", code}, {"style", style}}), poses) << code << style;
  EXPECT_EQ(avatar::poses_for(Json(nullptr)), poses);
  EXPECT_EQ(avatar::image_key({"h", "barbe", "clair", "vert"}, "coeur"), "homme_barbe_clair_coeur");
}

}  // namespace
}  // namespace korvane

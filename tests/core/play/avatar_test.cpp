/*
 * Checks how a stored profile is completed and how its name is shown. Each lookup takes the whole
 * config and reads the record under its "avatar" key, so a config without that key must still give
 * a full record and a name.
 */
#include "core/play/avatar.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Avatar, DataCompletesTheStoredRecordOverItsSexDefaults) {
  EXPECT_EQ(avatar::data(Json::object()), avatar::defaults());
  EXPECT_EQ(avatar::defaults().size(), 14u);
  EXPECT_EQ(avatar::defaults()["coupe"], "long");
  // Presence of the key is what counts: an empty "avatar" object already reads as set.
  EXPECT_FALSE(avatar::is_set(Json::object()));
  EXPECT_TRUE(avatar::is_set(Json{{"avatar", Json::object()}}));
  Json h = avatar::data(Json{{"avatar", {{"sexe", "h"}}}});
  EXPECT_EQ(h["coupe"], "court");
  // Stored values win over the defaults of the sex, and a key absent from those defaults is
  // dropped.
  Json kept = avatar::data(Json{{"avatar", {{"sexe", "h"}, {"coupe", "long"}, {"inconnu", 1}}}});
  EXPECT_EQ(kept["coupe"], "long");
  EXPECT_FALSE(kept.contains("inconnu"));
}

TEST(Avatar, DisplayName) {
  struct Case {
    Json config;
    std::string shown;
  } cases[] = {
      {Json::object(), "Docteur"},
      {Json{{"avatar", Json::object()}}, "Docteur"},
      {Json{{"avatar", {{"nom", "   "}}}}, "Docteur"},
      {Json{{"avatar", {{"nom", "  Dr Lina  "}}}}, "Dr Lina"},
      {Json{{"avatar", {{"nom", "Dr Marie-Héloïse"}}}}, "Dr Marie-Héloïse"},   // 16: whole
      {Json{{"avatar", {{"nom", "Dr Marie-Héloïse!"}}}}, "Dr Marie-Héloïs…"},  // 17: 15 and "…"
      {Json{{"avatar", {{"nom", "Dr Anne-Sophie L"}}}}, "Dr Anne-Sophie L"},
      {Json{{"avatar", {{"nom", "Dr Anne-Marie  Lou"}}}}, "Dr Anne-Marie…"},  // blank before the cut dropped
      {Json{{"avatar", "pas un objet"}}, "Docteur"},
  };
  for (const auto& c : cases) EXPECT_EQ(avatar::display_name(c.config), c.shown) << c.config.dump();
}

}  // namespace
}  // namespace korvane

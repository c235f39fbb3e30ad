/*
 * Checks how card records get their fields and how a stored field becomes plain text. new_fiche
 * and normalize_data lay down the same four schedule defaults, but new_fiche puts them over the
 * caller's values while normalize_data fills in only what is missing, in place. Expected texts
 * come from dump_json, which follows the order a record holds its members in, so they fix the
 * place of each field as well as its value.
 */
#include "core/storage/record.h"

#include <gtest/gtest.h>

#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane {
namespace {

// Gives the keys in stored order, so a field that changes place fails the comparison.
std::vector<std::string> keys_of(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

TEST(NewFiche, LaysTypeFieldsThenScheduleDefaults) {
  const std::string today = today_str();
  auto card = new_fiche("standard", {{"question", "Q"}, {"reponse", "R"}});
  EXPECT_EQ(keys_of(*card), (std::vector<std::string>{"type", "question", "reponse", "interval", "repetition",
                                                      "ease", "due_date"}));
  EXPECT_EQ(dump_json(*card),
            "{\"type\":\"standard\",\"question\":\"Q\",\"reponse\":\"R\",\"interval\":0,"
            "\"repetition\":0,\"ease\":2.5,\"due_date\":\"" +
                today + "\"}");

  // A scheduling field given by the caller keeps its place and takes the default; "type" is replaced.
  auto due = new_fiche("standard", {{"due_date", "2000-01-01"}, {"type", "cloze"}, {"interval", 9}});
  // The type argument is laid down first, so a "type" among the caller's fields changes the value
  // but not the place, although it was given second here.
  EXPECT_EQ(keys_of(*due), (std::vector<std::string>{"type", "due_date", "interval", "repetition", "ease"}));
  EXPECT_EQ((*due)["type"], "cloze");
  EXPECT_EQ((*due)["due_date"], today);
  EXPECT_EQ((*due)["interval"], 0);

  // The type and the four schedule defaults.
  EXPECT_EQ(new_fiche("qcm")->size(), 5u);
  EXPECT_NE(new_fiche("qcm"), new_fiche("qcm"));  // every call makes a record of its own
}

TEST(NormalizeData, AddsOnlyMissingFieldsAtTheEnd) {
  const std::string today = today_str();
  ModuleCollection data;
  // A key holding null counts as present: fsrs stays null here, as due_date does in the next card.
  auto card = make_fiche(Json::parse(R"({"ease":1.8,"type":"standard","interval":12,"fsrs":null})"));
  auto nulls = make_fiche(Json::parse(R"({"due_date":null})"));
  auto odd = make_fiche(Json("not a card"));
  data["M"]->push_back(card);
  data["M"]->push_back(odd);
  data["N"]->push_back(nulls);

  ModuleCollection& same = normalize_data(data);
  EXPECT_EQ(&same, &data);
  EXPECT_EQ((*data.get("M"))[0], card);  // the very record, completed in place
  EXPECT_EQ(dump_json(*card),
            "{\"ease\":1.8,\"type\":\"standard\",\"interval\":12,\"fsrs\":null,"
            "\"repetition\":0,\"due_date\":\"" +
                today + "\"}");
  // An entry that is not an object cannot take fields and is left as it is.
  EXPECT_EQ(*odd, "not a card");
  EXPECT_EQ(dump_json(*nulls), "{\"due_date\":null,\"interval\":0,\"repetition\":0,\"ease\":2.5}");

  // The same rules for plain JSON: "A" is not a list, so its object is not taken for a card, and
  // the 3 in "B" is passed over while the card after it is completed.
  Json raw = Json::parse(R"({"A":{"x":1},"B":[3,{"type":"qcm"}]})");
  Json& same_raw = normalize_data(raw);
  EXPECT_EQ(&same_raw, &raw);
  EXPECT_EQ(dump_json(raw),
            "{\"A\":{\"x\":1},\"B\":[3,{\"type\":\"qcm\",\"interval\":0,\"repetition\":0,"
            "\"ease\":2.5,\"due_date\":\"" +
                today + "\"}]}");
}

TEST(TextOf, GivesPlainTextOfEveryForm) {
  EXPECT_EQ(text_of("Quel nerf ?"), "Quel nerf ?");
  EXPECT_EQ(
      text_of(Json::parse(R"({"text":"Cœur 🫀","styles":[{"tag":"bold","start":"1.0","end":"1.4"}]})")),
      "Cœur 🫀");
  // An object without a "text" member is given as its own JSON text.
  EXPECT_EQ(text_of(Json::parse(R"({"styles":[]})")), "{\"styles\":[]}");
  EXPECT_EQ(text_of(3), "3");
  EXPECT_EQ(text_of(2.0), "2.0");
  // Null gives an empty text, not the word "null".
  EXPECT_EQ(text_of(nullptr), "");
}

}  // namespace
}  // namespace korvane

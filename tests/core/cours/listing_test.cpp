/*
 * Checks how the course list is built: the text of each line, the entries of the module filter,
 * the order and search, and the names and counts derived from a course. The functions take the
 * array of courses as plain Json and keep its order untouched; listed() answers with positions in
 * that array, and first_course() picks the course to open.
 */
#include "core/cours/listing.h"

#include <gtest/gtest.h>

#include "core/cours/store.h"

namespace korvane::cours {
namespace {

Json course(const char* id, const char* titre, const char* module, const char* modifie,
            const char* texte = "") {
  // A null pointer leaves the key out, while "" stores an empty text, so tests can tell an absent
  // field from an empty one.
  Json c = Json::object();
  c["id"] = id;
  if (titre) c["titre"] = titre;
  if (module) c["module"] = module;
  if (modifie) c["modifie"] = modifie;
  c["texte"] = texte;
  return c;
}

TEST(CoursListing, LineTexts) {
  // Only the last part of the module path is shown, and the date loses its time.
  EXPECT_EQ(item_text(course("a", "Insuffisance cardiaque", "Cardiologie > Cœur", "2025-03-14 10:22")),
            "Insuffisance cardiaque\n📂 Cœur  ·  14/03/2025");
  EXPECT_EQ(item_text(course("a", "", "", "2025-03-14 10:22")), "Sans titre\n14/03/2025");
  // Without a date the separator after the module remains.
  EXPECT_EQ(item_text(course("a", "T", "Bio", nullptr)), "T\n📂 Bio  ·  ");
  EXPECT_EQ(item_text(course("a", "T", nullptr, "hier")), "T\nhier");
  // A date that does not parse is shown as stored, cut to its first ten characters.
  EXPECT_EQ(item_text(course("a", "T", nullptr, "2025-02-30 10:00")), "T\n2025-02-30");  // no such day
  EXPECT_EQ(item_text(course("a", "T", nullptr, "2024-02-29")), "T\n29/02/2024");
  EXPECT_EQ(item_text(course("a", "T", nullptr, "2025-0a-14 10:00")), "T\n2025-0a-14");
  // A title that is not text counts as no title.
  EXPECT_EQ(item_text(Json{{"id", "a"}, {"titre", 3}}), "Sans titre\n");
  EXPECT_EQ(module_button_text("Anatomie > Cœur"), "📂  Cœur  ▾");
  EXPECT_EQ(module_button_text(""), "📂  Sans module  ▾");
}

TEST(CoursListing, FilterEntries) {
  // Even without courses there is one entry, the one for all modules.
  EXPECT_EQ(filter_entries(Json::array()).size(), 1u);
  const Json all = Json::array({course("1", "a", "Cardio > Cœur", "x"), course("2", "b", nullptr, "x"),
                                course("3", "c", "Anatomie", "x"), course("4", "d", "Cardio > Cœur", "x"),
                                course("5", "e", "anatomie", "x")});
  const auto got = filter_entries(all);
  std::vector<std::pair<QString, std::optional<std::string>>> flat;
  for (const auto& e : got) flat.emplace_back(e.text, e.module);
  // Modules appear once each, in an order where capitals come before small letters, so "Anatomie"
  // and "anatomie" stay apart. nullopt stands for all modules and "" for courses without one,
  // which come last.
  EXPECT_EQ(flat,
            (std::vector<std::pair<QString, std::optional<std::string>>>{{"Tous les modules", std::nullopt},
                                                                         {"📂 Anatomie", "Anatomie"},
                                                                         {"📂 Cardio › Cœur", "Cardio > Cœur"},
                                                                         {"📂 anatomie", "anatomie"},
                                                                         {"Sans module", ""}}));
}

TEST(CoursListing, OrderFilterAndSearch) {
  const Json all = Json::array({
      course("old", "Ancien", "Cardiologie", "2025-01-01 08:00", "rien"),
      course("same1", "Premier égal", "Cardiologie > Cœur", "2025-03-01 10:00", "le CŒUR bat"),
      course("none", "Sans date", nullptr, nullptr),
      course("same2", "Second égal", "", "2025-03-01 10:00", "coeur sans ligature"),
      course("word", "Hier", "", "hier"),
  });
  // Turns positions back into ids, so the expected orders can be read.
  auto ids = [&](const std::vector<size_t>& pos) {
    std::vector<std::string> out;
    for (size_t i : pos) out.push_back(all[i]["id"].get<std::string>());
    return out;
  };
  using V = std::vector<std::string>;
  // Latest first, comparing the dates as text: "hier" sorts above any digit, and a course without
  // a date goes last. Equal dates keep their order in the array.
  EXPECT_EQ(ids(listed(all, std::nullopt, "")), (V{"word", "same1", "same2", "old", "none"}));
  // The filter wants the exact path, so the course in "Cardiologie > Cœur" is left out.
  EXPECT_EQ(ids(listed(all, std::string("Cardiologie"), "")), V{"old"});
  EXPECT_EQ(ids(listed(all, std::string(""), "")), (V{"word", "same2", "none"}));
  // The search trims blanks and ignores case, but does not treat "œ" as "oe".
  EXPECT_EQ(ids(listed(all, std::nullopt, "  CŒUR ")), V{"same1"});
  EXPECT_EQ(ids(listed(all, std::nullopt, "coeur")), V{"same2"});
  EXPECT_EQ(ids(listed(all, std::nullopt, "égal\nle")), V{"same1"});  // title then text
  // Title and text are joined by a line break, so a match cannot run straight from one into the
  // other.
  EXPECT_EQ(ids(listed(all, std::nullopt, "ancienrien")), V{});

  EXPECT_EQ(first_course(all, std::nullopt), "word");
  const Json dated = Json::array({all[0], all[1], all[3]});
  EXPECT_EQ(first_course(dated, std::nullopt), "same1");  // the first of equals
  // A wanted id is returned without checking that the course exists; an empty one counts as no
  // wish.
  EXPECT_EQ(first_course(dated, std::string("gone")), "gone");
  EXPECT_EQ(first_course(dated, std::string("")), "same1");
  EXPECT_EQ(first_course(Json::array(), std::nullopt), std::nullopt);
}

TEST(CoursListing, NamesAndCounts) {
  const std::pair<const char*, const char*> stems[] = {
      {"Cœur : valves / souffles ?", "Cœur _ valves _ souffles _"},
      {"Anatomie > Cœur", "Anatomie _ Cœur"},
      {"a//b", "a_b"},
      {"???", "_"},
      {"   ", "cours"},
      {"", "cours"},
      {"Cardio: 1/2", "Cardio_ 1_2"},
  };
  for (const auto& [title, stem] : stems)
    EXPECT_EQ(file_stem(QString::fromUtf8(title)), QString::fromUtf8(stem));
  const QString obj = QString(QChar(OBJ));
  // The object character that marks a picture is not a word, and it does not hide the word it
  // touches.
  EXPECT_EQ(word_count("un deux\ttrois\n\nquatre " + obj + " " + obj), 4);
  EXPECT_EQ(word_count(obj + "mot"), 1);
  // Each object character becomes one blank, so the words on either side do not run together.
  EXPECT_EQ(saved_text("a" + obj + "b" + obj), "a b ");
}

}  // namespace
}  // namespace korvane::cours

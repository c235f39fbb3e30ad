#include "core/storage/card_fields.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "core/srs/srs.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/record.h"

namespace korvane::testing {
namespace {

// Stored values of every kind a card from a pack, an import or a hand-edited file may hold.
std::vector<std::pair<const char*, Json>> stored_values() {
  return {{"null", Json()},
          {"false", false},
          {"true", true},
          {"0", 0},
          {"7", 7},
          {"-3", -3},
          {"uint64 max", std::numeric_limits<std::uint64_t>::max()},
          {"3.9", 3.9},
          {"-2.5", -2.5},
          {"1e30", 1e30},
          {"NaN", std::nan("")},
          {"empty text", ""},
          {"text 12", "12"},
          {"text 2.5", " 2.5 "},
          {"text", "2026-03-01"},
          {"list", Json::array({1})},
          {"empty map", Json::object()},
          {"styled", Json{{"text", "Cœur"}, {"styles", Json::array()}}}};
}

// Each reader gives, for any stored value and for a missing key, what the lenient rule the code
// used before gives: the declared field changes no caller's reading.
TEST(CardFields, ReadersGiveTheLenientRulesOfTheirKind) {
  auto with = [](const char* key, const Json& v) { return Json{{"x", 1}, {key, v}}; };
  const Json missing = Json{{"x", 1}};
  for (const auto& [name, v] : stored_values()) {
    SCOPED_TRACE(name);
    const Json c = with(card::INTERVAL.key, v);
    EXPECT_EQ(card::INTERVAL.read(c), text::whole_field_or_zero(c, card::INTERVAL.key));
    EXPECT_EQ(card::LAPSES.read(with(card::LAPSES.key, v)),
              text::whole_field_or_zero(with(card::LAPSES.key, v), card::LAPSES.key));
    const Json fav = with(card::FAVORI.key, v);
    EXPECT_EQ(card::FAVORI.read(fav), text::switch_by_truth(fav, card::FAVORI.key));
    const Json type = with(card::TYPE.key, v);
    EXPECT_EQ(card::TYPE.read(type), text::text_or(type, card::TYPE.key, QStringLiteral("standard")));
    EXPECT_EQ(card::TYPE.read(type), text::card_type(type));
    const Json uid = with(card::UID.key, v);
    EXPECT_EQ(card::UID.read(uid), text::string_or(uid, card::UID.key));
    const Json ease = with(card::EASE.key, v);
    const double e = card::EASE.read(ease);
    const double expected = text::real_or_none(v).value_or(2.5);
    EXPECT_TRUE(e == expected || (std::isnan(e) && std::isnan(expected))) << e;
    EXPECT_EQ(dump_json(card::QUESTION.read(with(card::QUESTION.key, v))), dump_json(v));
    EXPECT_TRUE(card::QUESTION.present(with(card::QUESTION.key, v)));

    // The typed fields: a text only when a text is stored, a learning step only from an integer,
    // lists only from a list, a styled text's text in its text form.
    const std::string stored_text = v.is_string() ? v.get<std::string>() : std::string();
    EXPECT_EQ(card::OCC_MODE.read(with(card::OCC_MODE.key, v)), stored_text);
    EXPECT_EQ(card::trad::DIGEST.read(with(card::trad::DIGEST.key, v)), stored_text);
    EXPECT_EQ(card::span::TAG.read(with(card::span::TAG.key, v)), stored_text);
    EXPECT_EQ(card::styled::TEXT.read(with(card::styled::TEXT.key, v)), text::text_form(v));
    const std::optional<long long> step = card::LEARN.read(with(card::LEARN.key, v));
    if (!v.is_number_integer())
      EXPECT_EQ(step, std::nullopt);
    else
      EXPECT_EQ(step, v.is_number_unsigned() ? std::numeric_limits<long long>::max() : v.get<long long>());
    const Json tags = with(card::TAGS.key, v);
    EXPECT_EQ(card::TAGS.read(tags), v.is_array() ? QStringList{QStringLiteral("1")} : QStringList());
    EXPECT_TRUE(card::IMAGE_PATHS.read(with(card::IMAGE_PATHS.key, v)).empty());
    EXPECT_EQ(card::ALL_RECTS.read(with(card::ALL_RECTS.key, v)).size(), v.is_array() ? 1u : 0u);
    EXPECT_EQ(card::REVLOG.read(with(card::REVLOG.key, v)).is_list(), v.is_array());
    EXPECT_EQ(card::styled::STYLES.read(with(card::styled::STYLES.key, v)).is_list(), v.is_array());
  }
  // A list's items keep their order; a list of paths keeps its texts only.
  const Json mixed = Json::array({"a.png", 2, nullptr, "b.png"});
  EXPECT_EQ(card::IMAGE_PATHS.read(with(card::IMAGE_PATHS.key, mixed)),
            (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(card::TAGS.read(with(card::TAGS.key, mixed)),
            (QStringList{QStringLiteral("a.png"), QStringLiteral("2"), QString(), QStringLiteral("b.png")}));
  EXPECT_EQ(card::trad::CHOICES.read(with(card::trad::CHOICES.key, mixed)),
            (std::vector<Json>(mixed.begin(), mixed.end())));
  EXPECT_EQ(card::LEARN.read(missing), std::nullopt);
  EXPECT_EQ(card::OCC_MODE.read(missing), "");
  EXPECT_EQ(card::styled::TEXT.read(missing, "vide"), "vide");
  EXPECT_FALSE(card::REVLOG.read(missing).is_list());
  EXPECT_EQ(card::INTERVAL.read(missing), 0);
  EXPECT_EQ(card::INTERVAL.read(missing, 5), 5);
  EXPECT_FALSE(card::FAVORI.read(missing));
  EXPECT_EQ(card::TYPE.read(missing), QStringLiteral("standard"));
  EXPECT_EQ(card::EASE.read(missing), 2.5);
  EXPECT_EQ(card::UID.read(missing), "");
  EXPECT_FALSE(card::QUESTION.present(missing));
  EXPECT_EQ(card::QUESTION.find(missing), nullptr);
  EXPECT_TRUE(card::QUESTION.value(missing).is_null());
  // A record that is no map has no field, as the lenient reader says.
  EXPECT_EQ(card::INTERVAL.read(Json::array({1, 2})), 0);
  EXPECT_EQ(card::DUE_DATE.find(Json("2026-03-01")), nullptr);
}

// A write keeps the key's place when it is there and appends it otherwise, as `card[key] = v`
// does; the value keeps its kind (an integer stays an integer, 3.0 stays a float).
TEST(CardFields, WritesKeepTheKeyOrderAndTheValueKind) {
  Json c = Json::parse(R"({"a":1,"due_date":"2026-01-01","interval":3.0,"b":2})");
  card::DUE_DATE.write(c, std::string("2026-02-02"));
  card::INTERVAL.write(c, 4);
  card::FAVORI.write(c, true);
  card::TYPE.write(c, QStringLiteral("cloze"));
  card::EASE.write(c, 3.0);
  EXPECT_EQ(dump_json(c),
            R"({"a":1,"due_date":"2026-02-02","interval":4,"b":2,"favori":true,"type":"cloze","ease":3.0})");
  card::FAVORI.erase(c);
  card::LEECH.erase(c);  // a missing key: nothing to take away
  EXPECT_EQ(dump_json(c), R"({"a":1,"due_date":"2026-02-02","interval":4,"b":2,"type":"cloze","ease":3.0})");
  card::REVLOG.slot(c).push_back(Json::array({"2026-02-02", 3, -1}));
  EXPECT_EQ(c.back(), Json::parse(R"([["2026-02-02",3,-1]])"));
}

// The fields declared are the whole card: what the program writes into a card (its creation, a
// grade by either scheduler, the marks) is a declared key, and a card holding every declared
// field beside keys of its own goes through the data file byte for byte.
TEST(CardFields, TheDeclaredFieldsAreTheWholeCardAndRoundTripByteForByte) {
  const auto& own = card::card_keys();
  const std::set<std::string_view> declared(own.begin(), own.end());
  const std::set<std::string_view> every(card::keys().begin(), card::keys().end());
  EXPECT_EQ(declared.size(), own.size()) << "a key declared twice";

  auto check = [&](const Json& c, const char* what) {
    for (const auto& [key, value] : c.items()) {
      EXPECT_TRUE(declared.count(key)) << what << ": " << key;
      if (key != card::FSRS.key) continue;
      for (const auto& [sub, v] : value.items()) EXPECT_TRUE(every.count(sub)) << what << ": fsrs." << sub;
    }
  };
  for (const char* algo : {"fsrs", "sm2"}) {
    FicheRef f = new_fiche("standard", Json{{card::QUESTION.key, "Q"}, {card::REPONSE.key, "R"}});
    check(*f, "new card");
    const Json config = {{"srs_algo", algo}, {"leech_threshold", 1}};
    srs::apply(*f, "good", config, "2026-03-01");
    srs::apply(*f, "good", config, "2026-03-05");
    srs::apply(*f, "again", config, "2026-04-01");
    srs::apply(*f, "hard", config, "2026-04-01");
    check(*f, algo);
    EXPECT_TRUE(card::REVLOG.present(*f)) << algo;
  }

  // Every declared field, in an order of its own, with unknown keys between them.
  Json c = Json::object();
  c["zz_inconnue"] = Json{{"garde", Json::array({1, 2.0, "trois"})}};
  int i = 0;
  for (std::string_view key : own) {
    c[std::string(key)] = Json{{"valeur", i}, {"n", 1.0 * i}};
    if (++i % 4 == 0) c["autre_" + std::to_string(i)] = i;
  }
  FicheRef stored = make_fiche(c);
  ModuleCollection data;
  data["Cardio"] = make_fiche_list({stored});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("modules_fiches.json")).toStdString();
  atomic_write_json(path, data);
  auto [loaded, error] = load_collection(path);
  ASSERT_FALSE(error) << *error;
  normalize_data(loaded, "2026-03-01");
  const std::string first = dump_json(loaded);
  EXPECT_EQ(first, dump_json(data));
  atomic_write_json(path, loaded);
  auto [again, error2] = load_collection(path);
  ASSERT_FALSE(error2);
  EXPECT_EQ(dump_json(again), first);
}

}  // namespace
}  // namespace korvane::testing

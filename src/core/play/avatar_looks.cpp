/*
 * Maps a loosely filled profile record to a look that the picture index can show. The central step
 * is choose: it takes sex, style, tone and scrub colour from the record and replaces values that
 * are unknown or have no picture. The lists of styles and tones on offer come from the same index,
 * and poses_for relies on choose so that its lookups find their keys. The tables are built once,
 * on first use, and do not change, so references to them stay valid.
 */
#include "core/play/avatar_looks.h"

#include <algorithm>

#include "core/storage/values.h"

namespace korvane::avatar {

namespace {

// Every style of each sex code, with pictures or not, in the order offered and tried.
const std::map<std::string, std::vector<Entry>>& all_styles() {
  // A style may be listed without pictures: with the present index "lunettes" under "f" and
  // "moustache" under "h" have none, so styles leaves them out.
  static const std::map<std::string, std::vector<Entry>> table{{"f",
                                                                {{"long", "Cheveux longs"},
                                                                 {"chignon", "Chignon"},
                                                                 {"boucle", "Bouclés"},
                                                                 {"hijab", "Hijab"},
                                                                 {"lunettes", "Lunettes"}}},
                                                               {"h",
                                                                {{"boucle", "Bouclés"},
                                                                 {"court", "Court"},
                                                                 {"barbe", "Barbe"},
                                                                 {"moustache", "Moustache"},
                                                                 {"lunettes", "Lunettes"}}}};
  return table;
}

// A missing key, a value that is not text and a record that is no object all give the empty
// string, so callers need no type checks.
std::string text_at(const Json& av, const char* key) {
  const Json* v = av.is_object() && av.contains(key) ? &av[key] : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool truthy(const Json& av, const char* key) {
  return av.is_object() && av.contains(key) && !text::is_falsy(av[key]);
}

const std::map<std::string, std::map<std::string, std::vector<std::string>>>& styles_of(
    const std::string& sexe) {
  // sex_word yields one of the two words the index holds, so at finds its key whatever code comes
  // in.
  return looks().at(sex_word(sexe));
}

// The style the older flat keys describe (it may have no pictures).
std::string style_from_older_keys(
    const Json& av, const std::string& sexe,
    const std::map<std::string, std::map<std::string, std::vector<std::string>>>& have) {
  if (sexe == "f") {
    if (truthy(av, "hijab")) return "hijab";
    if (truthy(av, "lunettes")) return "lunettes";
    const std::string coupe = text_at(av, "coupe");
    if (have.contains(coupe)) return coupe;
    return "long";
  }
  // The tests run in order of precedence: a record with both glasses and a beard gives "lunettes".
  if (truthy(av, "lunettes")) return "lunettes";
  // A value of another type, null included, also counts as a beard; just the text "aucune" or a
  // missing key means none.
  if (av.is_object() && av.contains("barbe") && !(av["barbe"].is_string() && av["barbe"] == "aucune"))
    return "barbe";
  if (truthy(av, "moustache")) return "moustache";
  if (text_at(av, "coupe") == "boucle") return "boucle";
  return "court";
}

}  // namespace

const LookIndex& looks() {
  // The pictures the art layer compiles in (tools/gen_avatar_images draws them): each sex, style
  // and tone has the three poses.
  static const LookIndex index = [] {
    const std::vector<std::string> poses{"cligne", "coeur", "salut"};
    LookIndex i;
    for (const char* style : {"boucle", "chignon", "hijab", "long"}) i["femme"][style]["clair"] = poses;
    for (const char* style : {"barbe", "boucle", "court", "lunettes"}) i["homme"][style]["clair"] = poses;
    return i;
  }();
  return index;
}

std::map<std::string, StyleList> styles() {
  std::map<std::string, StyleList> out;
  for (const auto& [code, entries] : all_styles()) {
    const auto& have = styles_of(code);
    StyleList& list = out[code];
    for (const auto& [key, label] : entries)
      if (have.contains(key)) list.emplace_back(key, label);
  }
  return out;
}

std::string sex_word(const std::string& sexe) {
  return sexe == "h" ? "homme" : "femme";
}

Look choose(const Json& av) {
  Look look;
  look.sexe = text_at(av, "sexe") == "h" ? "h" : "f";
  const auto& have = styles_of(look.sexe);

  look.style = text_at(av, "style");
  if (!have.contains(look.style)) {
    look.style = style_from_older_keys(av, look.sexe, have);
    // The older keys can name a style without pictures. For "h" with only "moustache" set, the
    // search below then settles on "boucle", the first listed style that has some.
    if (!have.contains(look.style)) {
      const auto& order = all_styles().at(look.sexe);
      const auto it =
          std::find_if(order.begin(), order.end(), [&](const Entry& e) { return have.contains(e.first); });
      look.style = it != order.end() ? it->first : have.begin()->first;
    }
  }

  look.teint = text_at(av, "teint");
  if (look.teint != "clair" && look.teint != "brun") {
    // The older key is a number: 1, also assumed when the key is absent, gives "clair", and 2 or
    // more gives "brun".
    const Json peau = av.is_object() && av.contains("peau") ? av["peau"] : Json(1);
    const auto n = text::whole_from_any(peau);
    look.teint = n && *n >= 2 ? "brun" : "clair";
  }
  const auto& tones = have.at(look.style);
  // A tone without pictures gives way to the first one the style has, so "brun" ends as "clair"
  // with the present index. From here on, style and tone are a pair the index holds.
  if (!tones.contains(look.teint)) look.teint = tones.begin()->first;

  look.bloc = text_at(av, "bloc");
  const bool known =
      std::any_of(BLOCS.begin(), BLOCS.end(), [&](const Entry& e) { return look.bloc == e.first; });
  if (!known) look.bloc = text_at(av, "tenue") == "vert" ? "vert" : "bleu";
  return look;
}

std::set<std::string> teints_for(const std::string& sexe, const std::string& style) {
  std::set<std::string> out;
  const auto& have = styles_of(sexe);
  if (const auto it = have.find(style); it != have.end())
    for (const auto& [tone, poses] : it->second) out.insert(tone);
  return out;
}

std::vector<std::string> poses_for(const Json& av) {
  const Look look = choose(av);
  const auto& got = looks().at(sex_word(look.sexe)).at(look.style).at(look.teint);
  std::vector<std::string> out;
  // The index lists the poses in another order, so the walk follows POSES and keeps those it
  // finds.
  for (const char* pose : POSES)
    if (std::find(got.begin(), got.end(), pose) != got.end()) out.emplace_back(pose);
  return out;
}

std::set<std::string> all_teints() {
  std::set<std::string> out;
  for (const auto& [word, by_style] : looks())
    for (const auto& [style, tones] : by_style)
      for (const auto& [tone, poses] : tones) out.insert(tone);
  return out;
}

const char* bloc_colour(const std::string& bloc) {
  for (const auto& [key, colour] : BLOCS)
    if (bloc == key) return colour;
  return BLOCS[0].second;
}

std::string image_key(const Look& look, const std::string& pose) {
  // Nothing is checked here: the key names a picture of the index when the look comes from choose
  // and the pose from poses_for.
  return sex_word(look.sexe) + '_' + look.style + '_' + look.teint + '_' + pose;
}

}  // namespace korvane::avatar

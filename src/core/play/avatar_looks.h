#pragma once

// What the profile character can look like: the index of the pictures compiled into the program,
// the vocabulary of styles, skin tones, scrub colours and poses, and the choice that turns any
// profile record (older ones holding only the flat portrait's keys included) into a look that
// has pictures. Only reads the record.

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::avatar {

// Sex word ("femme", "homme") → style → skin tone → poses, keys in alphabetical order at each
// level: one entry per picture of the art layer's catalogue.
using LookIndex =
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<std::string>>>>;
const LookIndex& looks();

using Entry = std::pair<const char*, const char*>;

// Skin tones in the order offered (key, label).
inline constexpr std::array<Entry, 2> TEINTS{{{"clair", "Claire"}, {"brun", "Mate"}}};
// Scrub colours in the order offered (key, colour); the pictures are drawn in "bleu".
inline constexpr std::array<Entry, 6> BLOCS{{{"bleu", "#5B9BE0"},
                                             {"vert", "#3E9C7A"},
                                             {"bordeaux", "#8E3A4A"},
                                             {"noir", "#3A3F4B"},
                                             {"violet", "#7E6BC4"},
                                             {"rose", "#E58FB0"}}};
// Poses in display order.
inline constexpr std::array<const char*, 3> POSES{"salut", "cligne", "coeur"};

// Sex code ("f", "h") → the styles that have pictures, in the order offered (key, label).
using StyleList = std::vector<std::pair<std::string, std::string>>;
std::map<std::string, StyleList> styles();

// A look the catalogue can show: sex code, style, skin tone, scrub colour.
struct Look {
  std::string sexe, style, teint, bloc;
  bool operator==(const Look&) const = default;
};

// "homme" for "h", "femme" for anything else.
std::string sex_word(const std::string& sexe);
// The look for a record; never fails, whatever the record holds.
Look choose(const Json& av);
// The skin tones with pictures for that sex code and style; empty for a style without pictures.
std::set<std::string> teints_for(const std::string& sexe, const std::string& style);
// The poses of the record's look, in the order of POSES.
std::vector<std::string> poses_for(const Json& av);
// Every skin tone that has pictures somewhere.
std::set<std::string> all_teints();
// The colour of a scrub key; the blue of "bleu" for an unknown one.
const char* bloc_colour(const std::string& bloc);
// The name of the look's picture in that pose: "femme_long_clair_salut".
std::string image_key(const Look& look, const std::string& pose);

}  // namespace korvane::avatar

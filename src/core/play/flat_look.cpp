/*
 * Turns a stored avatar record, even a damaged one, into a look ready for drawing: a choice
 * missing from its table falls back to a default. `rewards` derives from the earned badges a set
 * of keys that can be handed to `look`, which copies it without checking it.
 */
#include "core/play/flat_look.h"

#include <algorithm>

#include "core/play/badges.h"
#include "core/storage/values.h"

namespace korvane::flat {

namespace {

template <std::size_t N>
bool is_key(const Json& v, const std::array<Option, N>& table) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  return std::any_of(table.begin(), table.end(), [&](const Option& o) { return s == o.first; });
}

// The record is read only when `valid` is true, which must imply a string: converting another type
// would throw.
std::string key_or(const Json& av, std::string_view key, bool valid, const char* fallback) {
  return valid ? text::member(av, key).get<std::string>() : fallback;
}

}  // namespace

const OutfitColours& outfit_colours(std::string_view key) {
  for (const auto& o : OUTFIT_COLS)
    if (key == o.key) return o;
  return OUTFIT_COLS[0];
}

std::size_t clamp_index(const Json& i, std::size_t size) {
  const auto n = text::whole_from_any(i);
  if (!n) return 0;
  // With size 6, 9 gives 5 and -2 gives 0. The size must be at least 1 for the result to be a
  // usable index.
  return static_cast<std::size_t>(
      std::max<long long>(0, std::min<long long>(static_cast<long long>(size) - 1, *n)));
}

AvatarLook look(const Json& av, const std::set<std::string>& unlocked) {
  const Json& sexe = text::member(av, "sexe");
  // Only the exact text "h" counts. A hijab stored with it, or a beard or moustache stored without
  // it, is left out of the look while the record keeps it.
  const bool homme = sexe.is_string() && sexe.get_ref<const std::string&>() == "h";
  AvatarLook lk;
  lk.skin = _clamp(text::member(av, "peau"), SKINS);
  lk.hair = _clamp(text::member(av, "cheveux"), HAIR_COLORS);
  lk.cut = key_or(av, "coupe", is_key(text::member(av, "coupe"), CUTS), "court");
  lk.hijab = !homme && text::switch_by_truth(av, "hijab");
  lk.hijab_col = _clamp(text::member(av, "hijab_col"), HIJAB_COLORS);
  lk.beard = homme ? key_or(av, "barbe", is_key(text::member(av, "barbe"), BEARDS), "aucune") : "aucune";
  lk.mustache = homme && text::switch_by_truth(av, "moustache");
  lk.glasses = text::switch_by_truth(av, "lunettes");
  lk.outfit = key_or(av, "tenue", is_key(text::member(av, "tenue"), OUTFITS), "blouse");
  lk.homme = homme;
  lk.rewards = unlocked;
  return lk;
}

std::set<std::string> rewards(const AppState& state) {
  const Json& got = badges::earned(state);
  std::set<std::string> keys;
  for (const auto& r : REWARDS)
    if (got.is_object() && got.contains(r.badge)) keys.insert(r.key);
  return keys;
}

}  // namespace korvane::flat

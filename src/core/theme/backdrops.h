#pragma once

// The page backgrounds the student may choose, in menu order: key, menu label and frames per
// second (none for the animated sky, which paces itself).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::backdrops {

struct Backdrop {
  std::string_view key;
  std::string_view label;
  std::optional<int> fps;
};

const std::vector<Backdrop>& BACKDROPS();
// The alternative backgrounds, after the sky.
inline constexpr std::string_view NEW_BACKDROPS[] = {"neurones", "anatomie", "minimal"};

bool known(std::string_view key);
// The background to show for the stored choice (the "backdrop" setting): that key when it is a
// known one, else "ciel".
std::string current(std::string_view chosen);

}  // namespace korvane::backdrops

#pragma once

// The zen garden kept from one pause to the next: strokes of the rake and the items laid on the
// sand, in sand units of a fixed 1000 × 640 rectangle, stored in "jardin_zen.json" in the data
// folder. The file is outside input (restored backups, hand edits), so loading keeps only what
// can be drawn.

#include <cstdint>
#include <optional>
#include <string>

#include "core/storage/fiche.h"

namespace korvane::zen {

inline constexpr int W = 1000;
inline constexpr int H = 640;
// Bound on the elements of the strokes written to the file (a stroke counts its tag and every
// coordinate); the oldest strokes go first.
inline constexpr int MAX_POINTS = 40000;
inline constexpr const char* FILE_NAME = "jardin_zen.json";

// {"v": 1, "ops": [], "items": []}, a fresh object each time.
Json empty_garden();
// x rounded to one decimal place, correctly from its binary value (a true tie to the even tenth).
double round1(double x);

// The strokes and items of a parsed file that can be drawn, each entry judged on its own: strokes
// tagged "r" with finite coordinate pairs (an unpaired last one dropped) clamped to the sand;
// items with a text kind, finite x and y inside the sand, 1 ≤ r ≤ 60 and a whole seed, taken as
// |seed| mod 2^32 (0 when absent). None when the top level is not an object holding the lists
// "ops" and "items".
std::optional<Json> sanitize(const Json& parsed);

struct Loaded {
  Json garden;
  // Set when a file was there but could not be used: the copy it was set aside as, or an empty
  // text when even the copy failed.
  std::optional<std::string> set_aside;
};
// The garden of "jardin_zen.json" in dir; the empty garden when dir is empty or nothing is there.
// A file that cannot be read or parsed (a byte-order mark included) or holds no garden is first
// copied aside, then the garden starts empty.
Loaded load(const std::string& dir);

// The record as the file holds it: {"v": 1, "ops": the strokes within MAX_POINTS, "items"}; the
// record itself is left untouched.
Json file_form(const Json& garden);
// Writes file_form(garden) with the one atomic writer; throws Error with the reason. Nothing when
// dir is empty.
void save(const std::string& dir, const Json& garden);

}  // namespace korvane::zen

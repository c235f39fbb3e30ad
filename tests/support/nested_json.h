#pragma once

#include "core/storage/fiche.h"

namespace korvane::testing {

// A value of `depth` levels: lists inside one another, the deepest empty. Built by moves, so that
// values far deeper than a recursive copy survives can be made.
inline Json nested_lists(int depth) {
  Json v = Json::array();
  for (int i = 1; i < depth; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  return v;
}

}  // namespace korvane::testing

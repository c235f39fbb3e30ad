#pragma once

// Records holding compact lists (read from a cards file) against the same records read plain.

#include <gtest/gtest.h>

#include <string>

#include "core/storage/compact.h"
#include "core/storage/json_format.h"

namespace korvane::testing {

// `compact` and its copy give, through every writer of ours, the text `plain` gives; the same
// depth; and once expanded, `plain` itself, also through the library's own writer.
inline void expect_written_alike(const Fiche& compact, const Fiche& plain) {
  const Fiche copy = compact;
  for (const Fiche* c : {&compact, &copy}) {
    EXPECT_EQ(dump_json(*c), dump_json(plain));
    EXPECT_EQ(dump_json(*c, JsonLayout{true, false}), dump_json(plain, JsonLayout{true, false}));
    EXPECT_EQ(dump_json(*c, JsonLayout{true, true}), dump_json(plain, JsonLayout{true, true}));
    EXPECT_EQ(dump_json_ascii(*c), dump_json_ascii(plain));
    for (const JsonStyle style :
         {JsonStyle{2, false, false}, JsonStyle{-1, true, false}, JsonStyle{4, false, true}})
      EXPECT_EQ(dump_json(*c, style), dump_json(plain, style));
    std::string cards_a, cards_b;
    dump_cards_into(cards_a, {make_fiche(*c), nullptr}, 0, 2);
    dump_cards_into(cards_b, {make_fiche(plain), nullptr}, 0, 2);
    EXPECT_EQ(cards_a, cards_b);
    EXPECT_EQ(json_depth(*c), json_depth(plain));
    Json expanded = *c;
    compact::expand_all(expanded);
    EXPECT_EQ(expanded, plain);
    EXPECT_EQ(expanded.dump(), plain.dump());
  }
}

}  // namespace korvane::testing

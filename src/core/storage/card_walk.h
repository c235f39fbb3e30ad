#pragma once

#include <cstddef>

#include "core/storage/fiche.h"
#include "core/storage/values.h"

namespace korvane {

// A walk over a long list of cards waits on memory, not on its work: a card's members lie three
// dependent loads away (the card, its map, the map's storage) and a stored text one more, so a
// plain loop meets each of those waits in turn, card after card. `for_each_ahead` calls `visit(i)`
// for i in [from, to) in order and asks for those lines some cards ahead, one step further for
// each card, so that the waits of several cards overlap. `reach`, when given, is a member whose
// text or sub-record the walk reads too: its storage is asked for last.
template <class Visit>
void for_each_ahead(const FicheList& list, size_t from, size_t to, Visit&& visit,
                    const text::MemberKey* reach = nullptr) {
  constexpr size_t CARD = 16, MAP = 12, MEMBERS = 8, VALUE = 4;
  constexpr size_t MEMBER_LINES = 4;
  const auto map_of = [&](size_t i) -> const Json::object_t* {
    const Fiche* card = list[i].get();
    return card ? card->get_ptr<const Json::object_t*>() : nullptr;
  };
  for (size_t i = from; i < to; ++i) {
    if (i + CARD < to) __builtin_prefetch(list[i + CARD].get());
    if (i + MAP < to)
      if (const Json::object_t* map = map_of(i + MAP)) __builtin_prefetch(map);
    if (i + MEMBERS < to)
      if (const Json::object_t* map = map_of(i + MEMBERS); map && !map->empty()) {
        const char* first = reinterpret_cast<const char*>(map->data());
        const char* end = reinterpret_cast<const char*>(map->data() + map->size());
        for (size_t line = 0; line < MEMBER_LINES && first + line * 64 < end; ++line)
          __builtin_prefetch(first + line * 64);
      }
    if (reach && i + VALUE < to)
      if (const Fiche* card = list[i + VALUE].get())
        if (const Json* value = text::find_member(*card, *reach)) {
          if (const auto* s = value->get_ptr<const Json::string_t*>()) __builtin_prefetch(s);
          if (const auto* m = value->get_ptr<const Json::object_t*>()) __builtin_prefetch(m);
        }
    visit(i);
  }
}

}  // namespace korvane

#include "core/text/haystacks.h"

#include "core/threads/in_parallel.h"

namespace korvane {

namespace {

// Cards handed to one thread at a time.
constexpr size_t PART = 1024;

}  // namespace

void HaystackCache::refresh(Entry& e, const FicheRef& fiche) {
  // The fields found in one pass over the card's members, their keys compared as shared keys.
  static const auto keys = [] {
    std::array<JsonKey, std::size(summaries::HAYSTACK_FIELDS)> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = JsonKey(summaries::HAYSTACK_FIELDS[i]);
    return out;
  }();
  static const Json none;
  std::array<const Json*, std::size(summaries::HAYSTACK_FIELDS)> now;
  now.fill(&none);
  if (fiche->is_object())
    for (const auto& [name, value] : fiche->get_ref<const Json::object_t&>())
      for (size_t i = 0; i < keys.size(); ++i)
        if (name == keys[i]) now[i] = &value;
  const auto same = [&] {
    for (size_t i = 0; i < now.size(); ++i)
      if (*now[i] != e.read[i]) return false;
    return true;
  };
  if (e.card.lock() != fiche || !same()) {
    e.card = fiche;
    for (size_t i = 0; i < now.size(); ++i) e.read[i] = *now[i];
    e.haystack = summaries::fiche_haystack(*fiche);
  }
}

std::vector<const QString*> HaystackCache::texts(size_t n, const CardAt& card_at) {
  entries_.reserve(n);
  ++round_;
  // Each entry is looked at by one thread, once, however often its card is listed.
  std::vector<Entry*> at(n);
  std::vector<size_t> first;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[card_at(i).get()];
    at[i] = &e;
    if (e.round != round_) {
      e.round = round_;
      first.push_back(i);
    }
  }
  in_parts(first.size(), PART, [&](size_t, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) refresh(*at[first[k]], card_at(first[k]));
  });
  std::vector<const QString*> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = &at[i]->haystack;
  return out;
}

}  // namespace korvane

#include "core/text/haystacks.h"

#include "core/threads/in_parallel.h"

namespace korvane {

namespace {

// Cards handed to one thread at a time.
constexpr size_t PART = 1024;

}  // namespace

bool HaystackCache::refresh(Entry& e, const FicheRef& fiche) {
  const bool same_card = !e.card.owner_before(fiche) && !fiche.owner_before(e.card);
  if (checks_ == Checks::UNTIL_CHANGED && same_card && e.checked == epoch_) return false;
  e.checked = epoch_;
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
  if (!same_card || !same()) {
    e.card = fiche;
    for (size_t i = 0; i < now.size(); ++i) e.read[i] = *now[i];
    e.haystack = summaries::fiche_haystack(*fiche);
    return true;
  }
  return false;
}

std::vector<const QString*> HaystackCache::texts(size_t n, const CardAt& card_at) {
  ++round_;
  made_ = 0;
  // The entries are found over several threads, the cards seen for the first time added here.
  std::vector<Entry*> at(n, nullptr);
  in_parts(n, PART, [&](size_t, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (const auto it = entries_.find(card_at(i).get()); it != entries_.end()) at[i] = &it->second;
  });
  for (size_t i = 0; i < n; ++i)
    if (!at[i]) at[i] = &entries_[card_at(i).get()];  // a rehash keeps the entries where they are
  // Each entry is looked at by one thread, once, however often its card is listed.
  in_parts(n, PART, [&](size_t, size_t from, size_t to) {
    size_t made = 0;
    for (size_t i = from; i < to; ++i)
      if (at[i]->round.exchange(round_, std::memory_order_relaxed) != round_ && refresh(*at[i], card_at(i)))
        ++made;
    made_ += made;
  });
  std::vector<const QString*> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = &at[i]->haystack;
  return out;
}

}  // namespace korvane

// Which cards are in review, which are due today, the daily quota of new cards and the spreading
// of cards that come back into review.
#include <QDate>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/srs/srs.h"
#include "core/state/due_rules.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/state/state_internal.h"
#include "core/state/state_settings.h"
#include "core/storage/card_fields.h"
#include "core/storage/card_walk.h"
#include "core/storage/constants.h"
#include "core/storage/record.h"
#include "core/storage/review_log.h"
#include "core/storage/values.h"
#include "core/threads/in_parallel.h"

namespace korvane {
using namespace state_internal;

namespace {

std::string due_of(const Fiche& f, std::string_view today) {
  const Json& due = card::DUE_DATE.value(f);
  return due.is_string() ? due.get<std::string>() : std::string(today);
}

// What a due walk reads of a card, found in one pass over its members: whether it is out of review,
// the day it is due (the day given when it has none in text form), and whether it may be a limited
// new card. Most cards lack the marks and the origin fields altogether, and a lookup of a missing
// key goes over every member: read one by one, they would cost a pass each.
struct DueFields {
  bool out_of_review = false;
  std::string_view due;
  bool maybe_limited = false;
  // The origin members found (nullptr when missing): an import's mark, the pack, the pictures.
  const Json* importee = nullptr;
  const Json* pack = nullptr;
  std::array<const Json*, 3> pictures{};

  // Brought in by an import or from a pack, as `DueRules::is_limited_new` asks first.
  bool from_import_or_pack() const {
    return (importee && !text::is_falsy(*importee)) || AppState::is_pack_origin(pack, pictures);
  }
};

DueFields due_fields(const Fiche& card, std::string_view today) {
  // The out-of-review mark and the due day, then every field `DueRules::is_limited_new` reads before
  // it asks whether the card is new: an import's mark and a pack card's origin (its pack, or a pack
  // image among its pictures). A card with none of them is no limited new card.
  static const text::MemberKeys KEYS{&card::HORS_SRS.member_key,          &card::DUE_DATE.member_key,
                                     &card::IMPORTEE.member_key,          &card::PACK.member_key,
                                     &card::IMAGE_PATH.member_key,        &card::IMAGE_PATHS.member_key,
                                     &card::ANSWER_IMAGE_PATHS.member_key};
  constexpr size_t FIELDS = 7;
  const Json* found[FIELDS];
  KEYS.find(card, found);
  DueFields f;
  f.out_of_review = found[0] && !text::is_falsy(*found[0]);
  f.due =
      found[1] && found[1]->is_string() ? std::string_view(found[1]->get_ref<const std::string&>()) : today;
  f.maybe_limited = std::any_of(found + 2, std::end(found), [](const Json* v) { return v != nullptr; });
  f.importee = found[2];
  f.pack = found[3];
  f.pictures = {found[4], found[5], found[6]};
  return f;
}

// DueRules::is_limited_new from the members the walk found, none looked up again.
bool limited_new(const Fiche& card, const DueFields& f) {
  return f.maybe_limited && f.from_import_or_pack() && srs::is_new(card);
}

std::string add_days(std::string_view day, long long days) {
  QDate date =
      QDate::fromString(QString::fromUtf8(day.data(), static_cast<qsizetype>(day.size())), Qt::ISODate);
  if (!date.isValid()) return std::string(day);
  return date.addDays(days).toString(Qt::ISODate).toStdString();
}

using FolderParents = std::map<std::string, std::optional<std::string>, std::less<>>;

FolderParents parents_of(const std::vector<FolderRecord>& all) {
  FolderParents up;
  for (const auto& rec : all) up[rec.name] = rec.parent;
  return up;
}

// True when `name` or a folder containing it was chosen; a cycle of parents ends the walk.
bool chosen_folder_above(std::string_view name, const FolderParents& up, const NameSet& folders_off) {
  NameSet seen;
  std::string current(name);
  while (!current.empty() && !seen.contains(current)) {
    if (folders_off.contains(current)) return true;
    seen.insert(current);
    auto it = up.find(current);
    if (it == up.end() || !it->second) return false;
    current = *it->second;
  }
  return false;
}

// A card with the day it is due, read once: the sort compares the days themselves, where reading
// them from the cards would look each one up again at every comparison.
struct DueCard {
  std::string due;
  FicheRef card;
};

// The cards by the day they are due, those of the same day in the order they came.
FicheList by_due(std::vector<DueCard> cards) {
  FicheList out;
  out.reserve(cards.size());
  // A day of up to 15 bytes (every date is) is held as two numbers that compare as its text does
  // (its bytes from the first, zeros after them, its length last), its place in the list a third:
  // the sort then moves small plain records, and the places keep the ties in their order.
  struct Packed {
    std::uint64_t high = 0, low = 0;
    size_t at = 0;
    bool operator<(const Packed& o) const {
      return high != o.high ? high < o.high : low != o.low ? low < o.low : at < o.at;
    }
  };
  constexpr size_t PACKED_BYTES = 15;
  if (std::all_of(cards.begin(), cards.end(),
                  [](const DueCard& c) { return c.due.size() <= PACKED_BYTES; })) {
    std::vector<Packed> keys(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      unsigned char bytes[PACKED_BYTES + 1] = {};
      std::copy(cards[i].due.begin(), cards[i].due.end(), bytes);
      bytes[PACKED_BYTES] = static_cast<unsigned char>(cards[i].due.size());
      for (size_t b = 0; b < 8; ++b) {
        keys[i].high = keys[i].high << 8 | bytes[b];
        keys[i].low = keys[i].low << 8 | bytes[8 + b];
      }
      keys[i].at = i;
    }
    std::sort(keys.begin(), keys.end());
    for (const Packed& k : keys) out.push_back(std::move(cards[k.at].card));
    return out;
  }
  std::stable_sort(cards.begin(), cards.end(),
                   [](const DueCard& a, const DueCard& b) { return a.due < b.due; });
  for (DueCard& c : cards) out.push_back(std::move(c.card));
  return out;
}

void sort_by_due(FicheList& cards, std::string_view today) {
  std::vector<DueCard> keyed;
  keyed.reserve(cards.size());
  for (FicheRef& card : cards) {
    std::string due = due_of(*card, today);
    keyed.push_back({std::move(due), std::move(card)});
  }
  cards = by_due(std::move(keyed));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Review inclusion

std::pair<NameSet, NameSet> DueRules::srs_off() const {
  const Json& off = text::member(state_.config, settings::SRS_OFF.key);
  std::pair<NameSet, NameSet> out;
  for (auto& m : texts_of(text::member(off, "modules"))) out.first.insert(std::move(m));
  for (auto& f : texts_of(text::member(off, "folders"))) out.second.insert(std::move(f));
  return out;
}

NameSet DueRules::srs_excluded_modules() const {
  auto [mods_off, folders_off] = srs_off();
  NameSet out;
  if (mods_off.empty() && folders_off.empty()) return out;
  const std::vector<FolderRecord> all = state_.folders().all_folders();
  const FolderParents up = parents_of(all);
  NameSet roots;
  for (const auto& rec : all)
    if (chosen_folder_above(rec.name, up, folders_off)) roots.insert(rec.modules.begin(), rec.modules.end());
  for (const auto& [name, list] : state_.data) {
    const std::string top = name.substr(0, name.find(SEP));
    if (roots.contains(top) ||
        std::any_of(mods_off.begin(), mods_off.end(),
                    [&name = name](const std::string& m) { return is_inside(name, m); }))
      out.insert(name);
  }
  return out;
}

bool DueRules::folder_srs_off(std::string_view name) const {
  const NameSet folders_off = srs_off().second;
  if (name.empty() || folders_off.empty()) return false;
  return chosen_folder_above(name, parents_of(state_.folders().all_folders()), folders_off);
}

bool DueRules::in_srs(const Fiche& fiche, std::string_view module, const NameSet& excluded) {
  if (!fiche.is_object()) return false;
  if (!text::is_falsy(card::HORS_SRS.value(fiche))) return false;
  return !excluded.contains(module);
}

// ---------------------------------------------------------------------------------------------
// Due cards and the daily quota

bool DueRules::is_due_srs(const Fiche& fiche, std::string_view module, std::string_view today,
                          const NameSet& excluded) {
  return in_srs(fiche, module, excluded) && due_of(fiche, today) <= today;
}

int DueRules::new_per_day() const {
  return static_cast<int>(srs::settings(state_.config).new_import_per_day);
}

bool DueRules::is_limited_new(const Fiche& fiche) {
  // Where the card came from is asked first: its five look-ups stay within the card's own members,
  // where whether it is new reads its scheduling record, one more record away in memory.
  if (text::is_falsy(card::IMPORTEE.value(fiche)) && !AppState::is_pack_fiche(fiche)) return false;
  return srs::is_new(fiche);
}

namespace {

// The imported or pack cards of list[from, to) first reviewed on `today`.
int count_introduced(const FicheList& list, size_t from, size_t to, std::string_view today) {
  int count = 0;
  for (size_t i = from; i < to; ++i) {
    const Fiche& card = *list[i];
    // Most cards are neither imported nor from a pack: that is asked first, in one pass.
    const DueFields f = due_fields(card, today);
    if (!f.maybe_limited) continue;
    const ReviewLog log = card::REVLOG.read(card);
    if (!log.is_list() || log.empty()) continue;
    if (!f.from_import_or_pack()) continue;
    Json scratch;
    const Json& first = log.item(0, scratch);
    if (first.is_array() && !first.empty() && first.front().is_string() &&
        first.front().get_ref<const std::string&>() == today)
      ++count;
  }
  return count;
}

// Cards are judged in parts shared out over threads: the walk waits on memory far more than it
// computes.
constexpr size_t PART = 4096;

}  // namespace

int DueRules::introduced_today(std::string_view module, std::string_view today) const {
  FicheListRef list = state_.data.get(module);
  if (!list) return 0;
  std::vector<int> counts((list->size() + PART - 1) / PART, 0);
  in_parts(list->size(), PART, [&](size_t part, size_t from, size_t to) {
    counts[part] = count_introduced(*list, from, to, today);
  });
  int count = 0;
  for (int c : counts) count += c;
  return count;
}

namespace {

// What is left today of each module's intake of new cards, taken one card at a time.
class NewCardQuota {
 public:
  NewCardQuota(const DueRules& st, std::string_view today)
      : st_(st), today_(today), limit_(st.new_per_day()) {}
  bool take(const std::string& module) {
    auto it = left_.find(module);
    if (it == left_.end())
      it = left_.emplace(module, std::max(0, limit_ - st_.introduced_today(module, today_))).first;
    if (it->second <= 0) return false;
    --it->second;
    return true;
  }

 private:
  const DueRules& st_;
  std::string_view today_;
  int limit_;
  std::map<std::string, int, std::less<>> left_;
};

}  // namespace

std::vector<ModuleCard> DueRules::_new_quota(const std::vector<ModuleCard>& pairs,
                                             std::string_view today) const {
  NewCardQuota quota(*this, today);
  std::vector<ModuleCard> out;
  for (const auto& pair : pairs)
    if (!is_limited_new(*pair.second) || quota.take(pair.first)) out.push_back(pair);
  return out;
}

int DueRules::due_count(std::string_view module, std::string_view today, const NameSet* excluded) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  NameSet computed;
  if (!excluded) {
    computed = srs_excluded_modules();
    excluded = &computed;
  }
  if (excluded->contains(module)) return 0;
  FicheListRef list = state_.data.get(module);
  if (!list) return 0;
  return due_count_of(*list, module, day, nullptr);
}

int DueRules::due_count_of(const FicheList& list, std::string_view module, std::string_view today,
                           const std::function<void(std::string_view)>& later) const {
  // The daily quota taken over one module's due cards in their order: every due card that is not a
  // limited new one, and as many limited new ones as the module may still take in today.
  struct Counts {
    int due = 0, limited = 0;
  };
  auto count = [&](size_t from, size_t to, const std::function<void(std::string_view)>* each_later) {
    Counts c;
    for (size_t i = from; i < to; ++i) {
      const FicheRef& card = list[i];
      if (!is_card(card)) continue;
      const DueFields f = due_fields(*card, today);
      if (f.out_of_review) continue;
      if (f.due > today) {
        if (each_later) (*each_later)(f.due);
      } else if (limited_new(*card, f)) {
        ++c.limited;
      } else {
        ++c.due;
      }
    }
    return c;
  };
  int due = 0, limited = 0;
  if (later) {
    // The later days are handed on in the list's order, from this thread.
    const Counts c = count(0, list.size(), &later);
    due = c.due;
    limited = c.limited;
  } else {
    // Without them the parts are counted apart: a module of tens of thousands of cards is counted
    // again after each session that changed one of them.
    std::vector<Counts> parts((list.size() + PART - 1) / PART);
    in_parts(list.size(), PART,
             [&](size_t part, size_t from, size_t to) { parts[part] = count(from, to, nullptr); });
    for (const Counts& c : parts) {
      due += c.due;
      limited += c.limited;
    }
  }
  if (limited > 0) due += std::min(limited, std::max(0, new_per_day() - introduced_today(module, today)));
  return due;
}

FicheList DueRules::due_fiches(const std::vector<ModuleCard>& pairs, std::string_view today) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const NameSet excluded = srs_excluded_modules();
  std::vector<ModuleCard> kept;
  for (const auto& pair : pairs)
    if (is_due_srs(*pair.second, pair.first, day, excluded)) kept.push_back(pair);
  FicheList out;
  for (auto& [module, card] : _new_quota(kept, day)) out.push_back(std::move(card));
  return out;
}

namespace {

// Whether a card is due on `day` as a card of a module that is in review: not due, due, or due as
// a new card under the daily intake.
DueRules::DueMark due_mark(const Fiche& card, std::string_view day) {
  if (!card.is_object()) return DueRules::DueMark::NotDue;
  const DueFields f = due_fields(card, day);
  if (f.out_of_review || f.due > day) return DueRules::DueMark::NotDue;
  return limited_new(card, f) ? DueRules::DueMark::DueNew : DueRules::DueMark::Due;
}

}  // namespace

std::vector<DueRules::DueMark> DueRules::due_marks(const std::vector<ModuleCard>& pairs,
                                                   std::string_view today) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const NameSet excluded = srs_excluded_modules();
  std::vector<DueMark> marks;
  marks.reserve(pairs.size());
  for (const auto& [module, card] : pairs)
    marks.push_back(excluded.contains(module) ? DueMark::NotDue : due_mark(*card, day));
  return marks;
}

size_t DueRules::due_count_among(size_t n, const PairAt& at, std::string_view today) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const NameSet excluded = srs_excluded_modules();
  std::vector<DueMark> marks(n, DueMark::NotDue);
  in_parts(n, PART, [&](size_t, size_t from, size_t to) {
    // Neighbours share their module: whether it is out of review is asked again only when it changes.
    const std::string* judged = nullptr;
    bool left_out = false;
    for (size_t i = from; i < to; ++i) {
      const auto [module, card] = at(i);
      if (!judged || (module != judged && *module != *judged)) {
        judged = module;
        left_out = excluded.contains(*module);
      }
      if (!left_out) marks[i] = due_mark(*card, day);
    }
  });
  NewCardQuota quota(*this, day);
  size_t due = 0;
  for (size_t i = 0; i < n; ++i)
    if (marks[i] == DueMark::Due || (marks[i] == DueMark::DueNew && quota.take(*at(i).first))) ++due;
  return due;
}

size_t DueRules::count_due(const std::vector<ModuleCard>& pairs, const std::vector<DueMark>& marks,
                           const std::vector<size_t>& picked, std::string_view today) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  NewCardQuota quota(*this, day);
  size_t due = 0;
  for (size_t i : picked)
    if (marks[i] == DueMark::Due || (marks[i] == DueMark::DueNew && quota.take(pairs[i].first))) ++due;
  return due;
}

FicheList DueRules::review_pool(std::string_view module) const {
  FicheListRef own = cards_of(state_.fiches(module));
  return !own->empty() ? *own : state_.fiches_tree(module);
}

FicheList DueRules::review_due(std::string_view module, std::string_view today) const {
  FicheListRef own = cards_of(state_.fiches(module));
  return !own->empty() ? due_in(*own, module, today) : due_in_tree(module, today);
}

FicheList DueRules::due_in(const FicheList& fiches, std::string_view module, std::string_view today) const {
  if (module == FAV_KEY) return due_fiches(judged_with(fiches, module), today);
  // due_fiches over judged_with, without copying a module's name for each card: a deck of a large
  // collection hands tens of thousands of cards to a review.
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const NameSet excluded = srs_excluded_modules();
  const std::string fallback(module);
  const std::vector<const std::string*> homes = homes_of(fiches, fallback);
  const size_t parts = (fiches.size() + PART - 1) / PART;
  std::vector<DueMark> marks(fiches.size(), DueMark::NotDue);
  in_parts(fiches.size(), PART, [&](size_t, size_t from, size_t to) {
    const std::string* judged = nullptr;
    bool left_out = false;
    for_each_ahead(
        fiches, from, to,
        [&](size_t i) {
          if (homes[i] != judged) {
            judged = homes[i];
            left_out = excluded.contains(*judged);
          }
          if (!left_out) marks[i] = due_mark(*fiches[i], day);
        },
        &card::DUE_DATE.member_key);
  });
  // The quota in card order; then the cards kept are copied part by part, each to its place.
  NewCardQuota quota(*this, day);
  std::vector<size_t> kept_before(parts + 1, 0);
  for (size_t i = 0; i < fiches.size(); ++i) {
    if (marks[i] == DueMark::DueNew && !quota.take(*homes[i])) marks[i] = DueMark::NotDue;
    if (marks[i] != DueMark::NotDue) ++kept_before[i / PART + 1];
  }
  for (size_t p = 0; p < parts; ++p) kept_before[p + 1] += kept_before[p];
  FicheList out(kept_before[parts]);
  in_parts(fiches.size(), PART, [&](size_t part, size_t from, size_t to) {
    size_t at = kept_before[part];
    for (size_t i = from; i < to; ++i)
      if (marks[i] != DueMark::NotDue) out[at++] = fiches[i];
  });
  return out;
}

namespace {

// The cards of a module's tree, by address: an open table of twice their number, where a card is
// found in a probe or two, filled by several threads at once. Made once for a walk over tens of
// thousands of cards, it only reads the lists, never the cards.
class CardSet {
 public:
  explicit CardSet(size_t cards)
      : size_(std::bit_ceil(std::max<size_t>(16, cards * 2))),
        slots_(new std::atomic<const Fiche*>[size_]()) {}
  // False when the card was there already, put there by this thread or another.
  bool insert(const Fiche* card) {
    for (size_t at = slot(card);; at = (at + 1) & (size_ - 1)) {
      const Fiche* seen = slots_[at].load(std::memory_order_relaxed);
      if (!seen && slots_[at].compare_exchange_strong(seen, card, std::memory_order_relaxed)) return true;
      if (seen == card) return false;
    }
  }
  // Once every insert is over.
  bool contains(const Fiche* card) const {
    for (size_t at = slot(card);; at = (at + 1) & (size_ - 1)) {
      const Fiche* seen = slots_[at].load(std::memory_order_relaxed);
      if (seen == card) return true;
      if (!seen) return false;
    }
  }

 private:
  size_t slot(const Fiche* card) const {
    // Addresses share their low bits; a multiply spreads the high ones over the table's size.
    const uint64_t bits = reinterpret_cast<uintptr_t>(card) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(bits >> 32) & (size_ - 1);
  }
  size_t size_;
  std::unique_ptr<std::atomic<const Fiche*>[]> slots_;
};

// Parts of lists of about PART entries, for walks shared out over threads whatever the lists' sizes.
struct ListPart {
  const FicheList* list;
  size_t from, to;
};
std::vector<ListPart> parts_of(const std::vector<const FicheList*>& lists) {
  std::vector<ListPart> parts;
  for (const FicheList* list : lists)
    for (size_t from = 0; from < list->size(); from += PART)
      parts.push_back({list, from, std::min(list->size(), from + PART)});
  return parts;
}

// Whether a card of `tree` (the lists of the modules `in_tree` names) is held twice among its lists,
// or by the list of a module of `data` outside it: a list under two names holds its cards twice.
template <class InTree>
bool held_twice(const ModuleCollection& data, const std::vector<const FicheList*>& tree, InTree&& in_tree) {
  std::vector<const FicheList*> others;
  for (const auto& [name, list] : data)
    if (!in_tree(name)) others.push_back(list.get());
  const auto walk = [](const std::vector<const FicheList*>& lists, auto&& met) {
    const std::vector<ListPart> parts = parts_of(lists);
    size_t cards = 0;
    for (const ListPart& part : parts) cards += part.to - part.from;
    std::atomic<bool> found{false};
    in_parallel(parts.size(), cards, [&](size_t p) {
      for (size_t i = parts[p].from; i < parts[p].to && !found; ++i)
        if (const Fiche* card = (*parts[p].list)[i].get(); card && met(card)) found = true;
    });
    return found.load();
  };
  size_t cards = 0;
  for (const FicheList* list : tree) cards += list->size();
  CardSet set(cards);
  return walk(tree, [&](const Fiche* card) { return !set.insert(card); }) ||
         walk(others, [&](const Fiche* card) { return set.contains(card); });
}

}  // namespace

std::optional<DueRules::TreeMarks> DueRules::tree_marks(const std::string& module, const std::string& day,
                                                        bool collect) const {
  TreeMarks tree;
  const NameSet excluded = srs_excluded_modules();
  std::vector<bool> left_out;
  const auto take = [&](const ModuleCollection::Entry& entry) {
    tree.lists.push_back(entry.second.get());
    left_out.push_back(excluded.contains(entry.first));
  };
  const auto in_tree = [&](const std::string& name) { return name == module || is_inside(name, module); };
  if (auto own = state_.data.find(module); own != state_.data.end()) take(*own);
  for (const auto& name : state_.module_names())
    if (name != module && in_tree(name)) take(*state_.data.find(name));
  // A card that only its module's list holds is judged with that module and met once. A card held
  // twice in the tree, or by a list outside it too, takes the general rule.
  if (held_twice(state_.data, tree.lists, in_tree)) return std::nullopt;
  // Each module's due cards, its own quota taken in their order, are judged by one thread.
  const int per_day = new_per_day();
  tree.marks.resize(tree.lists.size());
  tree.due.assign(tree.lists.size(), 0);
  if (collect) tree.cards.resize(tree.lists.size());
  size_t cards = 0;
  for (const FicheList* list : tree.lists) cards += list->size();
  in_parallel(tree.lists.size(), cards, [&](size_t v) {
    if (left_out[v]) return;
    const FicheList& list = *tree.lists[v];
    std::vector<DueMark>& marks = tree.marks[v];
    marks.assign(list.size(), DueMark::NotDue);
    bool new_due = false;
    for_each_ahead(
        list, 0, list.size(),
        [&](size_t i) {
          if (!is_card(list[i])) return;
          marks[i] = due_mark(*list[i], day);
          new_due = new_due || marks[i] == DueMark::DueNew;
        },
        &card::DUE_DATE.member_key);
    int left = new_due ? std::max(0, per_day - count_introduced(list, 0, list.size(), day)) : 0;
    size_t due = 0;
    for (DueMark& mark : marks) {
      if (mark == DueMark::DueNew && left-- <= 0) mark = DueMark::NotDue;
      if (mark != DueMark::NotDue) ++due;
    }
    tree.due[v] = due;
    // Taking a card writes to its count: done here, while this thread has the card at hand.
    if (!collect) return;
    tree.cards[v].reserve(due);
    for (size_t i = 0; i < list.size(); ++i)
      if (marks[i] != DueMark::NotDue) tree.cards[v].push_back(list[i]);
  });
  return tree;
}

FicheList DueRules::due_in_tree(std::string_view module, std::string_view today) const {
  const std::string m = effective_module(module, state_.current_module);
  const std::string day = today.empty() ? state_.today() : std::string(today);
  if (m == FAV_KEY) return due_in(state_.fiches_tree(m), m, day);
  std::optional<TreeMarks> tree = tree_marks(m, day, true);
  if (!tree) return due_in(state_.fiches_tree(m), m, day);
  size_t total = 0;
  for (size_t n : tree->due) total += n;
  FicheList out;
  out.reserve(total);
  for (FicheList& cards : tree->cards) std::move(cards.begin(), cards.end(), std::back_inserter(out));
  return out;
}

size_t DueRules::review_due_count(std::string_view module, std::string_view today) const {
  FicheListRef own = cards_of(state_.fiches(module));
  if (!own->empty()) return due_in(*own, module, today).size();
  const std::string m = effective_module(module, state_.current_module);
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const std::optional<TreeMarks> tree = m == FAV_KEY ? std::nullopt : tree_marks(m, day, false);
  if (!tree) return due_in(state_.fiches_tree(m), m, day).size();
  size_t due = 0;
  for (size_t n : tree->due) due += n;
  return due;
}

std::vector<const std::string*> DueRules::homes_of(const FicheList& fiches, const std::string& module) const {
  std::vector<const std::string*> homes(fiches.size(), &module);
  FicheListRef own = state_.data.get(module);
  // The module's own list, or a part of it: every card is judged with the module.
  if (own && own->size() >= fiches.size() &&
      std::equal(fiches.begin(), fiches.end(), own->begin(),
                 [](const FicheRef& a, const FicheRef& b) { return a.get() == b.get(); }))
    return homes;
  if (own && !own->empty()) {
    std::unordered_set<const Fiche*> mine;
    mine.reserve(own->size());
    for (const auto& card : *own) mine.insert(card.get());
    if (std::all_of(fiches.begin(), fiches.end(), [&](const FicheRef& c) { return mine.contains(c.get()); }))
      return homes;
  }
  // Otherwise each card is judged with the first module that holds it; the module itself for a
  // card no module holds.
  std::unordered_map<const Fiche*, size_t> at;
  at.reserve(fiches.size());
  for (size_t i = 0; i < fiches.size(); ++i) at.emplace(fiches[i].get(), i);
  std::vector<bool> found(fiches.size(), false);
  size_t left = at.size();
  for (auto entry = state_.data.begin(); entry != state_.data.end() && left > 0; ++entry)
    for (const auto& card : *entry->second) {
      auto it = at.find(card.get());
      if (it == at.end() || found[it->second]) continue;
      found[it->second] = true;
      homes[it->second] = &entry->first;
      --left;
    }
  // A card listed twice in `fiches` shares its first place's module.
  for (size_t i = 0; i < fiches.size(); ++i) homes[i] = homes[at.find(fiches[i].get())->second];
  return homes;
}

std::vector<ModuleCard> DueRules::judged_with(const FicheList& fiches, std::string_view module) const {
  std::vector<ModuleCard> pairs;
  pairs.reserve(fiches.size());
  if (module == FAV_KEY) {
    std::unordered_map<const Fiche*, std::string> home;
    for (const auto& [name, card] : state_.favorites()) home.emplace(card.get(), name);
    for (const auto& card : fiches) {
      auto it = home.find(card.get());
      pairs.emplace_back(it == home.end() ? std::string() : it->second, card);
    }
    return pairs;
  }
  const std::string fallback(module);
  const std::vector<const std::string*> homes = homes_of(fiches, fallback);
  for (size_t i = 0; i < fiches.size(); ++i) pairs.emplace_back(*homes[i], fiches[i]);
  return pairs;
}

FicheList DueRules::ahead_fiches(std::string_view module, int days, std::string_view today) const {
  const std::string day = today.empty() ? state_.today() : std::string(today);
  const std::string limit = add_days(day, days);
  const NameSet excluded = srs_excluded_modules();
  // The pool and, for each card, the module it is judged with (as judged_with pairs them, without
  // copying a name for each card: a module of a large collection holds tens of thousands).
  FicheList pool;
  std::vector<const std::string*> homes;
  std::vector<ModuleCard> favorites;
  const std::string fallback(module);
  if (module == FAV_KEY) {
    favorites = state_.favorites();
    pool.reserve(favorites.size());
    homes.reserve(favorites.size());
    for (const auto& [home, card] : favorites) {
      pool.push_back(card);
      homes.push_back(&home);
    }
  } else if (state_.data.contains(module)) {
    pool = review_pool(module);
    homes = homes_of(pool, fallback);
  }
  // The cards in review due by the limit, the daily quota of new cards taken in card order; then
  // sorted by the day each is due.
  NewCardQuota quota(*this, day);
  std::vector<DueCard> kept;
  const std::string* judged = nullptr;
  bool left_out = false;
  for_each_ahead(
      pool, 0, pool.size(),
      [&](size_t i) {
        if (homes[i] != judged) {
          judged = homes[i];
          left_out = excluded.contains(*judged);
        }
        const Fiche& card = *pool[i];
        if (left_out || !card.is_object()) return;
        const DueFields f = due_fields(card, day);
        if (f.out_of_review || f.due > limit || (limited_new(card, f) && !quota.take(*judged))) return;
        kept.push_back({std::string(f.due), pool[i]});
      },
      &card::DUE_DATE.member_key);
  return by_due(std::move(kept));
}

int DueRules::spread_due(const FicheList& fiches, std::optional<QObject*> parent) {
  const std::string day = state_.today();
  const long long limit = spread_per_day();
  FicheList due;
  for (const auto& card : fiches)
    if (is_card(card) && due_of(*card, day) <= day && !is_limited_new(*card)) due.push_back(card);
  sort_by_due(due, day);
  const long long n = static_cast<long long>(due.size());
  if (n <= limit) return 0;
  const long long days = std::min<long long>(30, (n + limit - 1) / limit);
  const long long per_day = (n + days - 1) / days;
  for (long long i = 0; i < n; ++i)
    card::DUE_DATE.write(*due[static_cast<size_t>(i)], add_days(day, i / per_day));
  if (parent) state_.save_data(*parent);
  // The days the cards now fill: under the 30-day bound they may be fewer than `days`.
  return static_cast<int>((n - 1) / per_day + 1);
}

int DueRules::spread_per_day() const {
  return settings::SRS_SPREAD_PER_DAY.read(state_.config);
}

// ---------------------------------------------------------------------------------------------
// Changing review inclusion

int DueRules::set_srs_off(std::string_view kind, std::string_view name, bool off, QObject* parent) {
  const NameSet before = srs_excluded_modules();
  const Json& stored = text::member(state_.config, settings::SRS_OFF.key);
  Json cfg = stored.is_object() ? stored : Json::object();
  Json list = Json::array();
  if (const Json& old = text::member(cfg, kind); old.is_array())
    for (const auto& entry : old)
      if (!(entry.is_string() && entry.get_ref<const std::string&>() == name)) list.push_back(entry);
  if (off) list.push_back(std::string(name));
  cfg[std::string(kind)] = std::move(list);
  settings::SRS_OFF.write(state_.config, std::move(cfg));
  state_.save_config(parent);

  const NameSet after = srs_excluded_modules();
  FicheList back;
  for (const auto& m : before) {
    if (after.contains(m)) continue;
    if (FicheListRef cards = state_.data.get(m))
      for (const auto& card : *cards)
        if (text::is_falsy(card::HORS_SRS.value(*card))) back.push_back(card);
  }
  return spread_due(back, parent);
}

int DueRules::set_fiches_srs(const FicheList& fiches, bool on, QObject* parent) {
  int days = 0;
  if (on) {
    // Only the cards that really were out of review come back; spreading the others would push
    // back cards the student was already reviewing.
    FicheList returning;
    for (const auto& card : cards_of(fiches)) {
      if (!text::is_falsy(card::HORS_SRS.value(*card))) returning.push_back(card);
      card::HORS_SRS.erase(*card);
    }
    days = spread_due(returning);
  } else {
    for (const auto& card : cards_of(fiches)) card::HORS_SRS.write(*card, true);
  }
  state_.save_data(parent);
  return days;
}

void DueRules::rename_srs_off(std::string_view kind, std::string_view old, std::string_view new_name,
                              QObject* parent) {
  const Json& stored = text::member(state_.config, settings::SRS_OFF.key);
  Json cfg = !text::is_falsy(stored) && stored.is_object() ? stored : Json::object();
  const Json& old_list = text::member(cfg, kind);
  const Json list = old_list.is_array() ? old_list : Json::array();
  Json renamed = Json::array();
  for (const auto& entry : list) {
    if (!entry.is_string()) {
      renamed.push_back(entry);
      continue;
    }
    const std::string& x = entry.get_ref<const std::string&>();
    if (kind == "modules")
      renamed.push_back(renamed_inside(x, old, new_name));
    else
      renamed.push_back(x == old ? std::string(new_name) : x);
  }
  if (renamed == list) return;
  cfg[std::string(kind)] = std::move(renamed);
  settings::SRS_OFF.write(state_.config, std::move(cfg));
  state_.save_config(parent);
}

}  // namespace korvane

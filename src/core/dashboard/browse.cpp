/*
 * Turns the collection's state into plain data for the dashboard. The sidebar's figures go through
 * count_due, which reuses those of the previous rebuild as long as the change log can vouch for
 * them. A table fill runs in two stages on a Work: cards are gathered from module lists, then
 * looked at over several threads, and those that pass are handed to a lazy row builder. fill_table
 * does this in one call, while TableSearch spreads it over step calls and ends with take; both
 * share look_at and fill, so a filter changed there changes for both. Cards are told apart by the
 * address of their record, not by their contents.
 */
#include "core/dashboard/browse.h"

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/state/state_settings.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/summaries.h"
#include "core/threads/in_parallel.h"

namespace korvane {

namespace {

// The names stored under "srs_off" for `kind`, in stored order.
std::vector<std::string> stored_off(const AppState& st, std::string_view kind) {
  std::vector<std::string> out;
  const Json& list = text::member(text::member(st.config, settings::SRS_OFF.key), kind);
  // A setting that is not an array counts as nothing switched off, and items that are not strings
  // are skipped one by one.
  if (!list.is_array()) return out;
  for (const Json& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// Cards of the table handed to one thread at a time.
constexpr size_t TABLE_PART = 1024;

// A card is new when its repetition count is null or the number zero, 0.0 included. A value of
// another type, such as a string, makes it not new.
bool is_new(const Fiche& card) {
  const Json& rep = card::REPETITION.value(card);
  return rep.is_null() || (rep.is_number() && rep.get<double>() == 0);
}

// The fallback text matters to the "due" filter, which compares dates as strings: "N" sorts after
// every digit, so "N/A" <= today is false for a day written in digits and a card without a date is
// not due.
std::string due_of(const Fiche& card) {
  const Json& due = card::DUE_DATE.value(card);
  return due.is_string() ? due.get<std::string>() : std::string("N/A");
}

}  // namespace

// ---------------------------------------------------------------- the sidebar tree

namespace {

bool starred(const Fiche& card) {
  return !text::is_falsy(card::FAVORI.value(card));
}

// The due counts of the modules and of the starred cards, those of `kept` reused where nothing
// they were made from changed.
void count_due(const AppState& st, const std::string& today, const NameSet& excluded, TreeArguments& a,
               KeptCounts& kept) {
  const DueRules& rules = st.due_rules();
  const int per_day = rules.new_per_day();
  std::optional<std::span<const FicheRef>> changes;
  // An empty `changes` means that nothing kept can be relied on, while an empty span means that
  // nothing changed. The day, the intake and the excluded modules enter every count, so a
  // difference in one of them forces the first case.
  if (kept.today == today && kept.new_per_day == per_day && kept.excluded == excluded)
    changes = st.card_changes().since(kept.seen);
  if (!changes) kept.modules.clear();
  std::unordered_set<const Fiche*> changed;
  if (changes)
    for (const FicheRef& c : *changes) changed.insert(c.get());
  for (const std::string& n : a.names) {
    // An excluded module gets its zero without touching the kept counts. A change in the excluded
    // set clears those counts anyway, so no old figure comes back when the module returns to
    // review.
    if (excluded.contains(n)) {
      a.due[n] = 0;
      continue;
    }
    const FicheListRef list = st.data.get(n);
    if (!list) {
      a.due[n] = 0;
      continue;
    }
    auto it = kept.modules.find(n);
    // The size is compared as well as the address, because a list edited in place keeps its
    // address while it gains or loses cards.
    bool fresh = it != kept.modules.end() && it->second.list == list.get() && it->second.size == list->size();
    // An edited card leaves both address and size as they were, so the list is scanned for changed
    // records. The scan is skipped when nothing changed, which keeps an idle rebuild from reading
    // the cards of every module.
    if (fresh && !changed.empty())
      fresh = std::none_of(list->begin(), list->end(),
                           [&](const FicheRef& f) { return changed.contains(f.get()); });
    if (fresh) {
      a.due[n] = it->second.due;
      continue;
    }
    const int due = rules.due_count(n, today, &excluded);
    kept.modules[n] = {list.get(), list->size(), due};
    a.due[n] = due;
  }

  // Any change may move a starred card's date or its module's intake of new cards.
  bool gather = !changes;
  const bool recount = !changes || !changed.empty();
  // A changed card whose star differs from the kept set means the gathered list is out of date. A
  // card that was starred and still is leaves `gather` false: its due state is counted again, but
  // the list is reused.
  for (const Fiche* c : changed)
    if (kept.starred.contains(c) != starred(*c)) gather = true;
  if (gather) {
    // The list and the set are refilled together, since the set holds bare addresses taken from
    // the references in the list. Those references keep the records alive, so an address in the
    // set cannot pass to another card.
    kept.favorites = st.favorites();
    kept.starred.clear();
    for (const ModuleCard& m : kept.favorites) kept.starred.insert(m.second.get());
  }
  if (gather || recount)
    kept.favorites_due = static_cast<long long>(rules.due_count_among(
        kept.favorites.size(),
        [&f = kept.favorites](size_t i) {
          return std::pair{&f[i].first, f[i].second.get()};
        },
        today));
  a.favorites = kept.favorites_due;
  // The mark and the three conditions are stored together once the counts are made. Moving the
  // mark forward without recounting would hide the changes in between from the next rebuild.
  kept.seen = st.card_changes().now();
  kept.today = today;
  kept.new_per_day = per_day;
  kept.excluded = excluded;
}

}  // namespace

TreeArguments tree_arguments(const AppState& st, const std::string& today, KeptCounts* kept) {
  TreeArguments a;
  a.names = st.module_names();
  const NameSet excluded = st.due_rules().srs_excluded_modules();
  // A default KeptCounts has an empty day and an intake of -1, which match no real count, so a
  // caller that passes no `kept` gets everything counted from scratch.
  KeptCounts none;
  count_due(st, today, excluded, a, kept ? *kept : none);
  for (const auto& [module, pack] : st.pack_modules) a.icons[module] = "📦";
  a.paused.insert(excluded.begin(), excluded.end());

  // all_folders gives the student's folders and then the packs' ones, all untangled together.
  a.folders = st.folders().all_folders();
  // A folder counts as a pack's when its name is not among the student's own. A pack folder that
  // shares its name with one of the student's is thus treated as the student's.
  NameSet mine;
  for (const FolderRecord& f : st.folders().list()) mine.insert(f.name);
  for (const FolderRecord& f : a.folders) {
    if (!mine.contains(f.name)) {
      a.pack_folders.insert(f.name);
      a.icons[folder_key(f.name)] = "📦";
    }
    // Folders go into the same `paused` and `icons` containers as modules, under folder_key
    // instead of the bare name, so the reader of these must build its keys the same way.
    if (st.due_rules().folder_srs_off(f.name)) a.paused.insert(folder_key(f.name));
    // A folder without a parent gets an explicit null, whereas a folder without a section has no
    // "section" key at all.
    Json rec = {{"name", f.name}, {"modules", f.modules}, {"parent", f.parent ? Json(*f.parent) : Json()}};
    if (f.section) rec["section"] = *f.section;
    a.folder_records.push_back(std::move(rec));
  }

  const Json& stored = text::member(st.config, settings::MODULE_FOLDERS.key);
  if (stored.is_object()) {
    for (const auto& [module, list] : stored.items()) {
      // The stored setting only tells which modules to look up; an entry for a module that is gone
      // from the collection is dropped, and the folders themselves come from module_folders.
      if (!st.data.contains(module)) continue;
      Json folders = Json::array();
      for (const ModuleFolder& mf : st.folders().module_folders(module))
        folders.push_back({{"name", mf.name}, {"modules", mf.modules}});
      a.module_folders[module] = std::move(folders);
    }
  }
  return a;
}

// ---------------------------------------------------------------- the cards of the view

ViewCards visible_pairs(const AppState& st, const std::optional<std::string>& name) {
  ViewCards out;
  if (!name || name->empty()) return out;
  if (*name == FAV_KEY) {
    // The starred cards of a module come in list order: one cursor per module finds each card's
    // own place by identity in a single pass over that list.
    std::unordered_map<std::string, long long> cursor;
    for (const auto& [module, card] : st.favorites()) {
      const FicheListRef& list = st.data.get(module);
      // With the list A, B, C, D and the stars on B and D, the first search finds place 1 and
      // leaves the cursor at 2, so the second starts at C and finds place 3.
      long long& at = cursor[module];
      long long found = -1;
      if (list) {
        for (long long i = at; i < static_cast<long long>(list->size()); ++i)
          if ((*list)[static_cast<size_t>(i)] == card) {
            found = i;
            break;
          }
        if (found < 0)  // a card listed twice: look again from the top
          for (long long i = 0; i < static_cast<long long>(list->size()); ++i)
            if ((*list)[static_cast<size_t>(i)] == card) {
              found = i;
              break;
            }
      }
      // A card found nowhere in its list leaves the cursor where it was and still gets an entry,
      // with index 0.
      if (found >= 0) at = found + 1;
      out.push_back({module, found < 0 ? 0 : found, card});
    }
    return out;
  }
  const FicheListRef& own = st.data.get(*name);
  // A module with cards of its own hides those of its sub-modules. A missing list and an empty one
  // both fall through to the sub-modules.
  if (own && !own->empty()) {
    out.reserve(own->size());
    long long i = 0;
    for (const FicheRef& f : *own) out.push_back({*name, i++, f});
    return out;
  }
  // The separator is part of the prefix, so that a module "Bio" gathers its sub-modules but not
  // those of a sibling named "Biologie".
  const std::string pre = *name + std::string(SEP);
  for (const std::string& m : st.module_names()) {
    if (!m.starts_with(pre)) continue;
    const FicheListRef& list = st.data.get(m);
    if (!list) continue;
    long long i = 0;
    for (const FicheRef& f : *list) out.push_back({m, i++, f});
  }
  return out;
}

// One card from another module is enough. The favourites answer false even when they span modules,
// so callers that need to name each card's module test for that view separately, as fill_table
// does.
bool tree_view(const std::optional<std::string>& name, const ViewCards& pairs) {
  if (!name || name->empty() || *name == FAV_KEY) return false;
  for (const ViewCard& p : pairs)
    if (p.module != *name) return true;
  return false;
}

// ---------------------------------------------------------------- the card table

// What a search keeps of the view: the cards it gathered, and for each what it found.
struct TableSearch::Work {
  std::optional<std::string> name;
  std::string filter;
  QString query;  // trimmed, lower case
  std::optional<QString> type;
  std::string today;
  QDate day;
  NameSet excluded;
  // Borrowed, not owned: the cache has to outlive the search that reads it.
  HaystackCache* haystacks = nullptr;
  bool fav_view = false;
  bool multi = false;
  // The lists still to gather, in the view's order, and how far into the first one.
  std::vector<std::pair<std::string, FicheListRef>> lists;
  size_t list = 0;
  size_t in_list = 0;
  // The cards gathered, each naming its module by its place in `modules`: a view of a whole folder
  // holds hundreds of thousands of them, made and freed while the student types.
  struct Seen {
    size_t module;
    long long index;
    FicheRef fiche;
  };
  std::vector<std::string> modules;
  std::vector<Seen> pairs;
  size_t looked = 0;  // pairs looked at so far
  // One flag per card looked at. Threads write neighbouring flags at the same time, which is sound
  // for separate char elements but would be a data race on the packed bits of a std::vector<bool>.
  std::vector<char> kept;

  // The name is compared with the last one only, which is enough when the cards of a module come
  // together: cards from A, A, B store two names and the places 0, 0, 1. A module that comes back
  // later is stored again, which costs room but stays right.
  void add(const std::string& module, long long index, FicheRef fiche) {
    if (modules.empty() || modules.back() != module) modules.push_back(module);
    pairs.push_back({modules.size() - 1, index, std::move(fiche)});
  }

  enum : char { HIDDEN, SHOWN };

  // Gathers up to `n` more cards of the lists; none once they are all gathered.
  void gather(size_t n) {
    // With 5000 cards and parts of 4096, the first call breaks out before `in_list` is reset and
    // the second resumes at card 4096. When a part ends exactly at the end of a list, `list` still
    // points to it and the next call moves past it.
    for (; n > 0 && list < lists.size(); ++list, in_list = 0) {
      const auto& [module, cards] = lists[list];
      for (; n > 0 && cards && in_list < cards->size(); ++in_list, --n)
        add(module, static_cast<long long>(in_list), (*cards)[in_list]);
      if (n == 0) break;
    }
  }

  // Every card is looked at on its own, over several threads: a view of a whole folder is searched
  // while the student types.
  void look_at(size_t from, size_t to) {
    // The flags are sized before the threads start, since a resize during their writes would move
    // the storage under them. New flags start as HIDDEN, so a card that fails a test is simply
    // skipped.
    kept.resize(to, HIDDEN);
    std::vector<const QString*> hays;
    std::vector<QString> made;
    if (!query.isEmpty()) {
      if (haystacks) {
        hays =
            haystacks->texts(to - from, [&](size_t i) -> const FicheRef& { return pairs[from + i].fiche; });
      } else {
        // The texts are all made before their addresses are taken, and `made` does not grow
        // afterwards, so the pointers in `hays` hold until the end of the call.
        made.resize(to - from);
        in_parts(to - from, TABLE_PART, [&](size_t, size_t a, size_t b) {
          for (size_t i = a; i < b; ++i) made[i] = summaries::fiche_haystack(*pairs[from + i].fiche);
        });
        for (const QString& hay : made) hays.push_back(&hay);
      }
    }
    // Each thread writes only the flags of its own range and otherwise reads, so no lock is
    // needed. `k` counts from the start of this part and indexes `hays`, while `i` is the place in
    // the whole view.
    in_parts(to - from, TABLE_PART, [&](size_t, size_t a, size_t b) {
      for (size_t k = a; k < b; ++k) {
        const size_t i = from + k;
        const Fiche& card = *pairs[i].fiche;
        // A filter name that matches none of these tests, such as "all", lets every card through
        // to the search and the type.
        if (filter == "due" &&
            (!DueRules::in_srs(card, modules[pairs[i].module], excluded) || !(due_of(card) <= today)))
          continue;
        if (filter == "new" && !is_new(card)) continue;
        if (filter == "fav" && text::is_falsy(card::FAVORI.value(card))) continue;
        // The comparison is case-sensitive, which is why table_work lowers the query beforehand.
        if (!query.isEmpty() && !hays[k]->contains(query)) continue;
        if (type && summaries::fiche_kind(card).label != *type) continue;
        kept[i] = SHOWN;
      }
    });
    looked = to;
  }

  // Both halves are needed: the favourites have no lists to gather but start with cards not yet
  // looked at, and a list view can have looked at all it gathered with lists still to come.
  bool done() const { return list >= lists.size() && looked == pairs.size(); }

  // Every gathered card must have been looked at, as `kept` is read for each of them. The names,
  // the cards and the excluded set are moved out, so a Work can be filled from once only.
  TableFill fill() {
    TableFill out;
    // The rows are made from what is kept here when the table first asks for each.
    struct Listing {
      std::vector<std::string> modules;
      std::vector<Seen> pairs;
      std::vector<size_t> at;
      NameSet excluded;
      bool multi;
      QDate day;
    };
    // The row builder shares ownership of this listing, so rows can still be made after the Work
    // is destroyed.
    auto listing = std::make_shared<Listing>();
    for (size_t i = 0; i < pairs.size(); ++i)
      if (kept[i] != HIDDEN) listing->at.push_back(i);
    out.shown.reserve(listing->at.size());
    for (size_t i : listing->at) out.shown.push_back(pairs[i].fiche);
    // Read before the cards are moved out, because the choice of the empty text below depends on
    // it.
    const bool none = pairs.empty();
    listing->modules = std::move(modules);
    listing->pairs = std::move(pairs);
    listing->excluded = std::move(excluded);
    listing->multi = multi;
    listing->day = day;
    const size_t count = listing->at.size();
    out.rows = LazyFicheRows(count, [listing](size_t k) {
      // `k` is the row and `i` the card's place in the unfiltered view: if cards 0 and 2 pass out
      // of three, row 1 shows card 2 and carries 2 as its place in the view.
      const size_t i = listing->at[k];
      const Seen& p = listing->pairs[i];
      return make_fiche_row(
          p.fiche, RowPlace{listing->modules[p.module], p.index, static_cast<long long>(i), listing->multi},
          DueRules::in_srs(*p.fiche, listing->modules[p.module], listing->excluded), listing->day);
    });
    // The order of the tests matters: a view with no module chosen also has no cards, so it must
    // be recognised before the text about an empty module. The last text is left for a view whose
    // cards were all filtered out.
    if (fav_view && none)
      out.empty_text = QStringLiteral(
          "Aucune fiche favorite pour l'instant.\nCliquez sur ☆ dans un tableau, ou sur « ☆ Favori » "
          "pendant la révision.");
    else if (!name || name->empty())
      out.empty_text = QStringLiteral("Sélectionnez un module dans la barre latérale.");
    else if (none)
      out.empty_text =
          QStringLiteral("Ce module est vide. Créez une fiche avec le bouton « ＋ Nouvelle fiche ».");
    else
      out.empty_text = QStringLiteral("Aucune fiche ne correspond à ce filtre.");
    return out;
  }
};

namespace {

// Prepares what both ways of filling share. `multi` keeps its default here, because each caller
// works it out from its own source of cards.
std::unique_ptr<TableSearch::Work> table_work(const std::optional<std::string>& name, const TableQuery& q,
                                              const std::string& today, NameSet excluded,
                                              HaystackCache* haystacks) {
  auto w = std::make_unique<TableSearch::Work>();
  w->name = name;
  w->filter = q.filter;
  w->query = text::qstr(q.query).trimmed().toLower();
  w->type = q.type;
  w->today = today;
  w->day = QDate::fromString(text::qstr(today), Qt::ISODate);
  w->excluded = std::move(excluded);
  w->haystacks = haystacks;
  w->fav_view = name && *name == FAV_KEY;
  return w;
}

}  // namespace

TableSearch::TableSearch(const AppState& st, const std::optional<std::string>& name, const TableQuery& q,
                         const std::string& today, HaystackCache* haystacks)
    : work_(table_work(name, q, today, st.due_rules().srs_excluded_modules(), haystacks)) {
  Work& w = *work_;
  // With no module chosen there is nothing to gather: the search is done from the start and its
  // fill carries the text that asks for a module.
  if (!name || name->empty()) return;
  // The favourites are gathered in full at once, since finding each card's place needs a pass over
  // the lists; only looking at them is left to the steps.
  if (w.fav_view) {
    for (const ViewCard& p : visible_pairs(st, name)) w.add(p.module, p.index, p.fiche);
    w.multi = true;
    return;
  }
  // The lists visible_pairs reads, in its order: the module's own, or else its sub-modules'.
  if (const FicheListRef& own = st.data.get(*name); own && !own->empty()) {
    // The reference keeps the list itself alive during the search, not a snapshot of it: cards
    // added or removed in place between two steps shift what the next one reads.
    w.lists.emplace_back(*name, own);
    return;
  }
  const std::string pre = *name + std::string(SEP);
  for (const std::string& m : st.module_names())
    if (m.starts_with(pre))
      if (const FicheListRef& list = st.data.get(m)) w.lists.emplace_back(m, list);
  w.multi = true;
}

// Defined here, where Work is a complete type, as the unique_ptr needs that to delete it.
TableSearch::~TableSearch() = default;

// The budget is checked between parts, so a step can run over it by up to one part. A budget of
// zero does no work and just tells whether the search is done.
bool TableSearch::step(size_t cards) {
  Work& w = *work_;
  // A card whose searchable text is made costs as much as several whose text is kept: the part
  // ends sooner on cards searched for the first time.
  constexpr size_t CHUNK = 4096;  // enough cards to share over threads (MIN_CARDS_TO_SHARE)
  constexpr size_t MADE_WEIGHT = 4;
  size_t spent = 0;
  while (spent < cards && !w.done()) {
    // Tops the backlog up to one part. Ten thousand favourites already gathered ask for none, and
    // the inner minimum keeps the unsigned subtraction from wrapping round.
    w.gather(CHUNK - std::min(CHUNK, w.pairs.size() - w.looked));
    const size_t from = w.looked;
    w.look_at(from, std::min(w.pairs.size(), from + CHUNK));
    const size_t looked = w.looked - from;
    const size_t made = w.query.isEmpty() ? 0 : w.haystacks ? w.haystacks->made() : looked;
    // A part of 4096 cards costs 4096 when no text is made and 20480 when all are, so step(20000)
    // covers five parts of the first kind but one of the second.
    spent += looked + MADE_WEIGHT * made;
  }
  return w.done();
}

// Ends the search, as the fill moves the gathered cards out. The budget stays far below the limit
// of size_t, so the sum in step cannot wrap before reaching it.
TableFill TableSearch::take() {
  while (!step(std::numeric_limits<size_t>::max() / 4)) {
  }
  return work_->fill();
}

TableFill fill_table(const std::optional<std::string>& name, ViewCards pairs, const TableQuery& q,
                     const std::string& today, const NameSet& excluded, HaystackCache* haystacks) {
  std::unique_ptr<TableSearch::Work> w = table_work(name, q, today, excluded, haystacks);
  // Worked out before the loop below takes the card references out of `pairs`.
  w->multi = w->fav_view || tree_view(name, pairs);
  w->pairs.reserve(pairs.size());
  for (ViewCard& p : pairs) w->add(p.module, p.index, std::move(p.fiche));
  w->look_at(0, w->pairs.size());
  return w->fill();
}

BrowseFilter browse_filter(const DashboardView& view, const std::string& module) {
  const std::string query = trimmed(view.fiche_query);
  if (view.fiche_filter == "all" && query.empty()) return {};
  // The table's cards belong to the module it last showed; for another module they would be the
  // wrong cards, so no narrowing applies.
  if (view.table_view.first != module) return {};
  std::vector<std::string> pieces;
  if (view.fiche_filter == "due") pieces.push_back("à réviser");
  if (view.fiche_filter == "new") pieces.push_back("nouvelles");
  if (view.fiche_filter == "fav") pieces.push_back("favoris");
  if (!query.empty()) pieces.push_back("« " + query + " »");
  // The filter "due" with the search "os" gives "filtre : à réviser, « os »".
  std::string label = "filtre\u00a0: ";
  for (size_t i = 0; i < pieces.size(); ++i) label += (i ? ", " : "") + pieces[i];
  // The list is set even when the table shows no card, so a filter that matches nothing stays
  // distinct from no filter. The addresses hold as long as something, such as the view, keeps the
  // records.
  std::vector<const Fiche*> ids;
  ids.reserve(view.table_view.second.size());
  for (const FicheRef& f : view.table_view.second) ids.push_back(f.get());
  return {std::move(ids), std::move(label)};
}

// ---------------------------------------------------------------- header figures

HeaderFigures header_figures(const AppState& st, const std::optional<std::string>& name,
                             const ViewCards& pairs, const std::string& today, const QString& danger) {
  const QString button = QStringLiteral("🧠  Réviser maintenant");
  if (!name || name->empty()) return {QString(), button};
  // Whether a card is new reads its scheduling record: the parts are read over threads.
  std::vector<long long> fresh_in((pairs.size() + TABLE_PART - 1) / TABLE_PART, 0);
  in_parts(pairs.size(), TABLE_PART, [&](size_t part, size_t from, size_t to) {
    long long n = 0;
    for (size_t i = from; i < to; ++i)
      if (is_new(*pairs[i].fiche)) ++n;
    fresh_in[part] = n;
  });
  long long fresh = 0;
  for (long long n : fresh_in) fresh += n;
  // Goes through the same rule as the starred cards of the sidebar. The callback returns addresses
  // inside `pairs`, which stays unchanged during the count.
  const long long due = static_cast<long long>(st.due_rules().due_count_among(
      pairs.size(),
      [&pairs](size_t i) {
        return std::pair{&pairs[i].module, pairs[i].fiche.get()};
      },
      today));
  const QString due_piece = due >= 1 ? QStringLiteral("<span style='color:") + danger +
                                           QStringLiteral("; font-weight:600'>") + fr::number(due) +
                                           QStringLiteral(" à réviser</span>")
                                     : QStringLiteral("0 à réviser");
  const QString line = fr::count(static_cast<long long>(pairs.size()), u"fiche") + summaries::LABEL_JOINER +
                       due_piece + summaries::LABEL_JOINER + fr::count(fresh, u"nouvelle");
  return {line, due >= 1 ? button + QStringLiteral("  (") + fr::number(due) + QLatin1Char(')') : button};
}

KeywordButton keyword_button(const std::string& keyword, const QString& accent) {
  if (keyword.empty()) return {QStringLiteral("🔎  Par mot-clé"), QString()};
  // Counted in code points, so that an emoji counts once.
  const std::u32string points = text::qstr(keyword).toStdU32String();
  // A keyword of 18 code points is shown whole; one of 19 is cut to 17 plus the ellipsis, so the
  // shown text stays within 18.
  const QString shown = points.size() > 18
                            ? QString::fromStdU32String(points.substr(0, 17)) + QStringLiteral("…")
                            : text::qstr(keyword);
  return {QStringLiteral("🔎  Mot-clé\u00a0: ") + shown,
          QStringLiteral("QPushButton#Ghost { border: 1px solid ") + accent + QStringLiteral("; color: ") +
              accent + QStringLiteral("; }")};
}

// ---------------------------------------------------------------- review on and off

std::optional<SrsEntry> srs_module_entry(const AppState& st, const std::string& name) {
  if (name.empty() || !st.data.contains(name)) return std::nullopt;
  // The last field is the state the entry asks for, not the current one: true takes the module out
  // of review.
  if (!st.due_rules().srs_excluded_modules().contains(name))
    return SrsEntry{QStringLiteral("⏸️ Retirer de la révision FSRS"), true, "modules", name, true};
  // The first stored module that is `name` or contains it wins, and the entry switches that one.
  // For a sub-module of a switched-off "Bio", the entry carries "Bio" and says so in its suffix,
  // so the whole of "Bio" comes back.
  for (const std::string& root : stored_off(st, "modules")) {
    if (!is_inside(name, root)) continue;
    const QString suffix =
        root == name ? QString()
                     : QStringLiteral(" (avec « ") + text::qstr(leaf_of(root)) + QStringLiteral(" »)");
    return SrsEntry{QStringLiteral("▶️ Remettre en révision FSRS") + suffix, true, "modules", root,
                    false};
  }
  // The module is excluded but no stored module accounts for it, so the cause is a folder. The
  // entry is disabled and names nothing to switch.
  return SrsEntry{QStringLiteral("⏸️ Hors révision par son dossier (clic droit sur le dossier)"),
                  false,
                  {},
                  {},
                  false};
}

SrsEntry srs_folder_entry(const AppState& st, const std::string& name) {
  const std::vector<std::string> off = stored_off(st, "folders");
  // The folder's own setting is tested before the inherited one. If both it and a parent are off,
  // the entry offers to lift its own, though the parent still keeps it out of review.
  if (std::find(off.begin(), off.end(), name) != off.end())
    return {QStringLiteral("▶️ Remettre le dossier en révision FSRS"), true, "folders", name, false};
  if (st.due_rules().folder_srs_off(name))
    return {QStringLiteral("⏸️ Hors révision par un dossier parent"), false, {}, {}, false};
  return {QStringLiteral("⏸️ Retirer le dossier de la révision FSRS"), true, "folders", name, true};
}

// `days` and `per_day` are read only when review comes back on, and zero days means that no due
// cards were spread out.
ToastText srs_toast(bool off, int days, int per_day) {
  if (off)
    return {QStringLiteral(
                "⏸️ Retiré de la révision\u00a0: ces fiches ne sont plus comptées « à réviser »"),
            3000};
  if (days != 0)
    return {QStringLiteral("▶️ Remis en révision · fiches dues étalées sur ") +
                fr::count(days, u"jour") + QStringLiteral(" (") + fr::number(per_day) +
                QStringLiteral(" max. par jour)"),
            3500};
  return {QStringLiteral("▶️ Remis en révision FSRS"), 2200};
}

}  // namespace korvane

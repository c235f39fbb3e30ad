#include "core/review/browse_session.h"

#include <algorithm>

#include "core/state/state.h"
#include "core/storage/constants.h"

namespace korvane {
namespace {

FicheList::const_iterator find_same(const FicheList& list, const FicheRef& fiche) {
  return std::find_if(list.begin(), list.end(), [&](const FicheRef& f) { return f.get() == fiche.get(); });
}

}  // namespace

BrowseSession::BrowseSession(std::string module_arg, FicheListRef fiches, int start,
                             std::optional<QString> label, bool narrowed, std::optional<FicheIds> table,
                             std::optional<QString> table_name)
    : module(std::move(module_arg)),
      list(cards_of(fiches)),
      label_text(std::move(label)),
      keyword(narrowed),
      table_ids(std::move(table)),
      table_label(std::move(table_name)) {
  pos = start >= 0 && start < int(list->size()) ? start : 0;
}

FicheRef BrowseSession::current() const {
  if (list->empty()) return nullptr;
  return (*list)[size_t(std::clamp(pos, 0, int(list->size()) - 1))];
}

FicheRef BrowseSession::following() const {
  if (list->empty()) return nullptr;
  return (*list)[size_t((pos + 1) % int(list->size()))];
}

void BrowseSession::next() {
  if (list->empty()) return;
  pos = (pos + 1) % int(list->size());
}

void BrowseSession::prev() {
  if (list->empty()) return;
  const int n = int(list->size());
  pos = ((pos - 1) % n + n) % n;
}

FicheList BrowseSession::upcoming(int n) const {
  FicheList out;
  const int len = int(list->size());
  if (len == 0 || n <= 0) return out;
  for (int i = 0; i < std::min(n, len); ++i) out.push_back((*list)[size_t((pos + i) % len)]);
  return out;
}

BrowseSession::Change BrowseSession::after_edit(const FicheIds& alive, const FicheRef& edited,
                                                const FicheRef& shown, const FicheListRef& module_list) {
  const bool all_alive =
      std::all_of(list->begin(), list->end(), [&](const FicheRef& f) { return alive.count(f.get()); });
  if (alive.count(edited.get()) && all_alive) {
    // The list may be the module's own, shortened in place by the edit (an occlusion edit that
    // deletes a mask deletes its card): the position follows the card on screen.
    auto it = shown ? find_same(*list, shown) : list->end();
    if (it != list->end()) pos = int(it - list->begin());
    return Change::None;
  }
  int removed_before = 0;
  for (int i = 0; i < pos && i < int(list->size()); ++i)
    if (!alive.count((*list)[size_t(i)].get())) ++removed_before;
  if (list != module_list) {
    FicheList kept;
    for (const auto& f : *list)
      if (alive.count(f.get())) kept.push_back(f);
    list = make_fiche_list(std::move(kept));
  }
  if (list->empty()) return Change::Empty;
  // The card on screen stays on screen when it still exists, wherever the list moved it.
  auto it = shown && alive.count(shown.get()) ? find_same(*list, shown) : list->end();
  if (it != list->end())
    pos = int(it - list->begin());
  else
    pos = std::min(std::max(0, pos - removed_before), int(list->size()) - 1);
  return Change::Moved;
}

bool BrowseSession::drop_keyword(const AppState& state, const FicheRef& noted) {
  keyword = false;
  // The module's own list; for the starred pseudo-module the starred cards, and for a module
  // whose cards all sit in its sub-modules the cards of the whole sub-tree, as at opening.
  FicheListRef source = cards_of(state.fiches(module));
  if (source->empty() && module != FAV_KEY) source = make_fiche_list(state.fiches_tree(module));
  FicheListRef rebuilt = source;
  if (table_ids) {
    FicheList kept;
    for (const auto& f : *source)
      if (table_ids->count(f.get())) kept.push_back(f);
    rebuilt = make_fiche_list(std::move(kept));
  }
  label_text = table_ids ? table_label : std::nullopt;
  // Nothing left to rebuild from: the session keeps the cards it shows rather than run empty.
  if (!rebuilt->empty()) list = rebuilt;
  auto it = find_same(*list, noted);
  // The same card stays on its face; only a card the rebuilt list lost makes way for the first.
  const bool found = it != list->end();
  pos = found ? int(it - list->begin()) : 0;
  return found;
}

}  // namespace korvane

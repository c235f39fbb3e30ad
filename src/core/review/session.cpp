/*
 * Runs one review session as a queue, due_, with index_ marking the current card. A card passes
 * through reveal(), rate() and move_on(), while settle() pulls in a waiting card once the queue is
 * used up. Cards graded to an interval of 0 wait in pending_ and re-enter due_ as another
 * reference to the same record. A grade also leaves a snapshot that undo() restores. The load_
 * pointer aims into the per-module map `loads`, so code that clears the map must reset the pointer
 * as well.
 */
#include "core/review/session.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "core/config/settings.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"

namespace korvane {
namespace {

// Compares the times alone, so a stable sort leaves cards with equal times in the order they were
// queued.
bool earlier(const std::pair<double, FicheRef>& a, const std::pair<double, FicheRef>& b) {
  return a.first < b.first;
}

// The card's due day as it stands, or null.
Json due_of(const Fiche& fiche) {
  const auto it = fiche.find(card::DUE_DATE.key);
  return it != fiche.end() ? *it : Json();
}

QString session_name(const std::string& module) {
  return module == FAV_KEY ? QStringLiteral("⭐ Favoris") : QString::fromStdString(leaf_of(module));
}

}  // namespace

bool study_ahead(const std::optional<QString>& label) {
  return label && label->startsWith(QStringLiteral("⏩"));
}

ReviewSession::ReviewSession(AppState& state_arg, const Clock& clock_arg, std::string module_arg,
                             const FicheList& cards, std::optional<QString> label)
    : state_(state_arg), clock_(clock_arg), module_(std::move(module_arg)), label_text_(std::move(label)) {
  // Cards seen today first, then the weakest memories, then new cards; equal keys keep the
  // caller's order.
  const std::string today = state_.today();
  // Keys are computed once per card, all against the same day, so the order stays consistent even
  // if midnight passes during the sort.
  std::vector<std::pair<srs::SessionKey, FicheRef>> keyed;
  for (const auto& f : cards_of(cards)) keyed.emplace_back(srs::session_key(*f, today), f);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, f] : keyed) due_.push_back(f);
  t0_ = clock_.monotonic();
  settings_ = srs::settings(state_.config);
}

FicheRef ReviewSession::current() const {
  return index_ < int(due_.size()) ? due_[size_t(index_)] : nullptr;
}

// Only one waiting card moves per call. With 5 cards in due_, index_ 5 and 2 waiting, the earliest
// becomes the sixth and current card, the other keeps its time, and total() stays 7.
FicheRef ReviewSession::settle() {
  if (index_ >= int(due_.size()) && !pending_.empty()) {
    std::stable_sort(pending_.begin(), pending_.end(), earlier);
    due_.push_back(pending_.front().second);
    pending_.erase(pending_.begin());
  }
  return current();
}

// The window is n places of the queue, and repeated cards use up places: for A, B, A and n = 3 the
// result is A, B.
FicheList ReviewSession::upcoming(int n) const {
  FicheList out;
  for (int i = index_; i < int(due_.size()) && i < index_ + n; ++i) {
    const FicheRef& f = due_[size_t(i)];
    if (std::none_of(out.begin(), out.end(), [&](const FicheRef& o) { return o.get() == f.get(); }))
      out.push_back(f);
  }
  return out;
}

// The load is fetched here so that the previews and the grade that follows work from the same
// count.
bool ReviewSession::reveal() {
  const FicheRef f = current();
  if (!f || answered_) return false;
  answered_ = true;
  load_ = load_of(f);
  return true;
}

long long ReviewSession::preview_days(srs::Grade grade) const {
  const FicheRef f = current();
  if (!f) return 0;
  return srs::preview_days(*f, grade, settings_, state_.today(), load_);
}

int ReviewSession::return_minutes(srs::Grade grade) const {
  return srs::return_minutes(grade, settings_);
}

// The returned pointer stays valid while other modules are added, because std::map does not move
// its entries. Only clearing the map ends it.
srs::DueLoad* ReviewSession::load_of(const FicheRef& fiche, bool count) {
  try {
    const std::string today = state_.today();
    if (today != loads_day) {
      // A new day counts from scratch: yesterday's tomorrow is today and no longer ahead.
      loads.clear();
      load_ = nullptr;
      loads_day = today;
      forget_places();
    }
    const std::optional<std::string> holder = holder_of(fiche);
    if (!holder) return nullptr;
    auto it = loads.find(*holder);
    if (it == loads.end()) {
      // An uncounted module needs no correction: its later count will read the cards as they stand
      // by then.
      if (!count) return nullptr;
      FicheListRef list = state_.data.get(*holder);
      it = loads.emplace(*holder, srs::due_load(list ? *list : FicheList{}, today)).first;
    }
    return &it->second;
  } catch (...) {
    // Previews and grading then simply run without load balancing.
    return nullptr;
  }
}

void ReviewSession::moving_due(const Fiche& fiche, srs::DueLoad* kept,
                               const std::function<void()>& change) const {
  // The due day is copied before the change, because `change` rewrites the same record that
  // `fiche` refers to. If `change` throws, the counts stay untouched.
  const Json before = due_of(fiche);
  change();
  if (!kept) return;
  srs::count_due(*kept, before, loads_day, -1);
  srs::count_due(*kept, due_of(fiche), loads_day, 1);
}

std::optional<std::string> ReviewSession::holder_of(const FicheRef& fiche) const {
  // One pass over the collection places all queued and waiting cards. The bool in `wanted` marks a
  // card already placed, and `left` ends the pass as soon as none is missing.
  if (!places_gathered) {
    places_gathered = true;
    std::unordered_map<const Fiche*, bool> wanted;
    for (const FicheRef& f : due_) wanted.emplace(f.get(), false);
    for (const auto& p : pending_) wanted.emplace(p.second.get(), false);
    size_t left = wanted.size();
    for (const auto& [name, list] : state_.data) {
      if (left == 0) break;
      bool holds = false;
      for (size_t i = 0; i < list->size() && left > 0; ++i) {
        auto it = wanted.find((*list)[i].get());
        // The first module that holds a card is its module, as for module_of.
        if (it == wanted.end() || it->second) continue;
        it->second = true;
        --left;
        // The module's name is pushed only after its list is scanned, so the current size is the
        // index it will get: cards of the first module found get 0, those of the next one 1.
        places.emplace(it->first, Place{place_modules.size(), i});
        holds = true;
      }
      if (holds) place_modules.push_back(name);
    }
  }
  const auto it = places.find(fiche.get());
  // A gathered place is trusted only if the same record still stands there. A card that was moved,
  // or whose list changed, falls through to module_of.
  if (it != places.end()) {
    const std::string& name = place_modules[it->second.module];
    const FicheListRef list = state_.data.get(name);
    if (list && it->second.position < list->size() && (*list)[it->second.position].get() == fiche.get())
      return name;
  }
  return state_.module_of(fiche);
}

// The three are reset together because the places hold indexes into place_modules.
void ReviewSession::forget_places() {
  places.clear();
  place_modules.clear();
  places_gathered = false;
}

void ReviewSession::cards_changed() {
  loads.clear();
  load_ = nullptr;
  forget_places();
  // With an answer on screen the pointer is renewed at once, so its previews keep their load
  // balancing.
  if (answered_ && current()) load_ = load_of(current());
}

// Counts afresh and returns its own copy, leaving the kept loads and places alone.
std::optional<srs::DueLoad> ReviewSession::module_load(const FicheRef& fiche) const {
  try {
    const std::optional<std::string> holder = state_.module_of(fiche);
    FicheListRef list = holder ? state_.data.get(*holder) : nullptr;
    return srs::due_load(list ? *list : FicheList{}, state_.today());
  } catch (...) {
    // Previews and grading then simply run without load balancing.
    return std::nullopt;
  }
}

// A favourites session is no module of its own, so the grade goes to the card's holder. Any other
// session counts under its own module, whichever module holds the card.
std::optional<std::string> ReviewSession::review_module(const FicheRef& fiche) const {
  if (module_ == FAV_KEY) return holder_of(fiche);
  return module_;
}

std::optional<ReviewSession::Graded> ReviewSession::rate(srs::Grade grade, NoticeParent parent) {
  if (!answered_) return std::nullopt;
  const FicheRef f = current();
  if (!f) return std::nullopt;
  // Must be taken before the grade rewrites the record, since undo() restores the card from it.
  Fiche snap = srs::snapshot(*f);
  srs::DueLoad* used = load_ ? load_ : load_of(f);
  bool became_leech = false;
  // The grade sees the load with the card's own due day still in it, as a new count would.
  moving_due(*f, used, [&] { became_leech = srs::apply(*f, grade, settings_, state_.today(), used); });
  // The card is graded: from here on no second grade may land on it, whatever happens next.
  answered_ = false;
  load_ = nullptr;
  auto ivl = f->find(card::INTERVAL.key);
  // An interval of 0 means the card is due again today. With return_minutes of 10 it comes back
  // 600 seconds from now; a missing or non-numeric interval queues nothing.
  if (ivl != f->end() && ivl->is_number() && ivl->get<double>() == 0)
    pending_.emplace_back(clock_.monotonic() + 60.0 * return_minutes(grade), f);
  undo_steps_.push_back({f, std::move(snap), grade, became_leech});
  ++counts_[srs::grade_position(grade)];
  if (became_leech) ++leeches_;
  state_.save_data_soon(f);
  Graded graded{f, review_module(f)};
  state_.history().record_review(graded.module, parent);
  return graded;
}

// The position advances first, so returning cards land after the graded one. If A in A, B, C is
// ready at once, the queue becomes A, A, B, C with index_ 1.
void ReviewSession::move_on() {
  ++index_;
  release_pending();
}

void ReviewSession::release_pending() {
  const double now = clock_.monotonic();
  std::vector<std::pair<double, FicheRef>> ready, waiting;
  for (auto& p : pending_) (p.first <= now ? ready : waiting).push_back(p);
  if (ready.empty()) return;
  std::stable_sort(ready.begin(), ready.end(), earlier);
  pending_ = std::move(waiting);
  FicheList cards;
  for (auto& p : ready) cards.push_back(p.second);
  // index_ itself does not change, so the earliest returning card becomes the current one. The
  // bound covers a position at or past the end of the queue.
  due_.insert(due_.begin() + std::min<ptrdiff_t>(index_, ptrdiff_t(due_.size())), cards.begin(), cards.end());
}

bool ReviewSession::take_pause_hint() {
  if (pause_hinted_ || clock_.monotonic() - t0_ < PAUSE_AFTER) return false;
  // Marked before the setting is read: if the hint is switched off at that moment, this session
  // will not offer it later.
  pause_hinted_ = true;
  return settings::PAUSE_HINT.read(state_.config);
}

bool ReviewSession::undo(NoticeParent parent) {
  if (undo_steps_.empty() || ended_) return false;
  // Moved out before the pop, because `f` below refers into this entry.
  UndoEntry entry = std::move(undo_steps_.back());
  undo_steps_.pop_back();
  const FicheRef& f = entry.card;
  // Passing false avoids counting a module just to correct it; only a load already kept is
  // adjusted.
  moving_due(*f, load_of(f, false), [&] { srs::restore(*f, entry.snapshot); });
  auto waiting = std::find_if(pending_.rbegin(), pending_.rend(),
                              [&](const auto& p) { return p.second.get() == f.get(); });
  // A return still waiting is simply dropped; next(waiting).base() is the forward iterator to that
  // very element. If it was already released, its copy sits at index_ behind the graded place: A,
  // A, B with index_ 1 becomes A, B, and the step back below shows A again.
  if (waiting != pending_.rend()) {
    pending_.erase(std::next(waiting).base());
  } else if (index_ < int(due_.size()) && index_ > 0 && due_[size_t(index_)].get() == f.get() &&
             due_[size_t(index_ - 1)].get() == f.get()) {
    // The copy that came back right after this grade.
    due_.erase(due_.begin() + index_);
  }
  int& counted = counts_[srs::grade_position(entry.grade)];
  counted = std::max(0, counted - 1);
  if (entry.became_leech) leeches_ = std::max(0, leeches_ - 1);
  state_.save_data_soon(f);
  state_.history().unrecord_review(parent);
  // Reverses the step that move_on() took after the grade.
  index_ = std::max(0, index_ - 1);
  answered_ = false;
  load_ = nullptr;
  return true;
}

// Derived from the undo steps, so a card whose steps forget_undo() dropped is no longer counted
// either.
int ReviewSession::cards_graded() const {
  std::unordered_set<const Fiche*> cards;
  for (const UndoEntry& step : undo_steps_) cards.insert(step.card.get());
  return static_cast<int>(cards.size());
}

void ReviewSession::keep_alive(const FicheIds& alive) {
  int removed_before = 0;
  // Counted before the erasing, while positions still match. With A, B, C, D and index_ 2, losing
  // A gives index_ 1, which is still C.
  for (int i = 0; i < index_ && i < int(due_.size()); ++i)
    if (!alive.count(due_[size_t(i)].get())) ++removed_before;
  std::erase_if(due_, [&](const FicheRef& f) { return !alive.count(f.get()); });
  std::erase_if(pending_, [&](const auto& p) { return !alive.count(p.second.get()); });
  index_ = std::max(0, index_ - removed_before);
  // Comes last, so the load and the places are worked out for the queue as it now stands.
  cards_changed();
}

void ReviewSession::forget_undo(const FicheRef& fiche) {
  // Only the undo steps go; the grade counts and leeches keep what those grades added.
  std::erase_if(undo_steps_, [&](const UndoEntry& e) { return e.card.get() == fiche.get(); });
}

void ReviewSession::show_question() {
  answered_ = false;
  load_ = nullptr;
}

void ReviewSession::add_badges(const std::vector<std::string>& won) {
  badges_.insert(badges_.end(), won.begin(), won.end());
}

// Once ended, undo() refuses to take grades back.
bool ReviewSession::finish() {
  if (ended_) return false;
  ended_ = true;
  return true;
}

Json ReviewSession::record(const std::optional<QString>& pet) const {
  Json stats = Json::object();
  // The counts are a record named by the grades' texts, as the summary reads them.
  Json counts = Json::object();
  for (const auto& g : srs::GRADES) counts[std::string(g.name)] = count(g.grade);
  stats["counts"] = counts;
  stats["seconds"] = clock_.monotonic() - t0_;
  stats["leeches"] = leeches_;
  stats["streak"] = state_.history().streak();
  Json won = Json::array();
  std::vector<std::string> seen;
  // Repeated badges are dropped here, keeping the order in which each was first won.
  for (const auto& b : badges_)
    if (std::find(seen.begin(), seen.end(), b) == seen.end()) {
      seen.push_back(b);
      won.push_back(b);
    }
  stats["badges"] = won;
  stats["pet"] = pet ? Json(pet->toStdString()) : Json();
  stats["module"] = module_;
  const QString name = session_name(module_);
  stats["module_name"] = name.toStdString();
  QString scope = name;
  // A study-ahead label is shown as it stands and any other label is quoted as a keyword; without
  // a label the scope is just the module's name.
  if (label_text_ && !label_text_->isEmpty())
    scope += study_ahead(label_text_) ? QString("  ·  " + *label_text_)
                                      : QString("  ·  mot-clé « " + *label_text_ + " »");
  stats["scope"] = scope.toStdString();
  // Asked of the due rules at this moment over the module, not taken from the session's own queue.
  stats["remaining"] = state_.due_rules().due_in(*state_.fiches(module_), module_).size();
  return stats;
}

}  // namespace korvane

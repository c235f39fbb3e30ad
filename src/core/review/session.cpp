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
    : state(state_arg), clock(clock_arg), module(std::move(module_arg)), label_text(std::move(label)) {
  // Cards seen today first, then the weakest memories, then new cards; equal keys keep the
  // caller's order.
  const std::string today = state.today();
  std::vector<std::pair<srs::SessionKey, FicheRef>> keyed;
  for (const auto& f : cards_of(cards)) keyed.emplace_back(srs::session_key(*f, today), f);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, f] : keyed) due.push_back(f);
  counts = Json::object();
  for (const auto& g : srs::GRADES) counts[std::string(g.name)] = 0;
  t0 = clock.monotonic();
  settings = srs::settings(state.config);
}

FicheRef ReviewSession::current() const {
  return index < int(due.size()) ? due[size_t(index)] : nullptr;
}

FicheRef ReviewSession::settle() {
  if (index >= int(due.size()) && !pending.empty()) {
    std::stable_sort(pending.begin(), pending.end(), earlier);
    due.push_back(pending.front().second);
    pending.erase(pending.begin());
  }
  return current();
}

FicheList ReviewSession::upcoming(int n) const {
  FicheList out;
  for (int i = index; i < int(due.size()) && i < index + n; ++i) {
    const FicheRef& f = due[size_t(i)];
    if (std::none_of(out.begin(), out.end(), [&](const FicheRef& o) { return o.get() == f.get(); }))
      out.push_back(f);
  }
  return out;
}

bool ReviewSession::reveal() {
  const FicheRef f = current();
  if (!f || answered) return false;
  answered = true;
  load = load_of(f);
  return true;
}

long long ReviewSession::preview_days(srs::Grade grade) const {
  const FicheRef f = current();
  if (!f) return 0;
  return srs::preview_days(*f, grade, settings, state.today(), load);
}

long long ReviewSession::preview_days(const std::string& grade) const {
  if (!current()) return 0;
  return preview_days(srs::require_grade(grade));
}

int ReviewSession::return_minutes(srs::Grade grade) const {
  return srs::return_minutes(grade, settings);
}

srs::DueLoad* ReviewSession::load_of(const FicheRef& fiche, bool count) {
  try {
    const std::string today = state.today();
    if (today != loads_day) {
      // A new day counts from scratch: yesterday's tomorrow is today and no longer ahead.
      loads.clear();
      load = nullptr;
      loads_day = today;
      forget_places();
    }
    const std::optional<std::string> holder = holder_of(fiche);
    if (!holder) return nullptr;
    auto it = loads.find(*holder);
    if (it == loads.end()) {
      if (!count) return nullptr;
      FicheListRef list = state.data.get(*holder);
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
  const Json before = due_of(fiche);
  change();
  if (!kept) return;
  srs::count_due(*kept, before, loads_day, -1);
  srs::count_due(*kept, due_of(fiche), loads_day, 1);
}

std::optional<std::string> ReviewSession::holder_of(const FicheRef& fiche) const {
  if (!places_gathered) {
    places_gathered = true;
    std::unordered_map<const Fiche*, bool> wanted;
    for (const FicheRef& f : due) wanted.emplace(f.get(), false);
    for (const auto& p : pending) wanted.emplace(p.second.get(), false);
    size_t left = wanted.size();
    for (const auto& [name, list] : state.data) {
      if (left == 0) break;
      bool holds = false;
      for (size_t i = 0; i < list->size() && left > 0; ++i) {
        auto it = wanted.find((*list)[i].get());
        // The first module that holds a card is its module, as for module_of.
        if (it == wanted.end() || it->second) continue;
        it->second = true;
        --left;
        places.emplace(it->first, Place{place_modules.size(), i});
        holds = true;
      }
      if (holds) place_modules.push_back(name);
    }
  }
  const auto it = places.find(fiche.get());
  if (it != places.end()) {
    const std::string& name = place_modules[it->second.module];
    const FicheListRef list = state.data.get(name);
    if (list && it->second.position < list->size() && (*list)[it->second.position].get() == fiche.get())
      return name;
  }
  return state.module_of(fiche);
}

void ReviewSession::forget_places() {
  places.clear();
  place_modules.clear();
  places_gathered = false;
}

void ReviewSession::cards_changed() {
  loads.clear();
  load = nullptr;
  forget_places();
  if (answered && current()) load = load_of(current());
}

std::optional<srs::DueLoad> ReviewSession::module_load(const FicheRef& fiche) const {
  try {
    const std::optional<std::string> holder = state.module_of(fiche);
    FicheListRef list = holder ? state.data.get(*holder) : nullptr;
    return srs::due_load(list ? *list : FicheList{}, state.today());
  } catch (...) {
    // Previews and grading then simply run without load balancing.
    return std::nullopt;
  }
}

std::optional<std::string> ReviewSession::review_module(const FicheRef& fiche) const {
  if (module == FAV_KEY) return holder_of(fiche);
  return module;
}

std::optional<ReviewSession::Graded> ReviewSession::rate(const std::string& grade, NoticeParent parent) {
  if (!answered || !current()) return std::nullopt;
  return rate(srs::require_grade(grade), parent);
}

std::optional<ReviewSession::Graded> ReviewSession::rate(srs::Grade grade, NoticeParent parent) {
  if (!answered) return std::nullopt;
  const FicheRef f = current();
  if (!f) return std::nullopt;
  Fiche snap = srs::snapshot(*f);
  srs::DueLoad* used = load ? load : load_of(f);
  bool became_leech = false;
  // The grade sees the load with the card's own due day still in it, as a new count would.
  moving_due(*f, used, [&] { became_leech = srs::apply(*f, grade, settings, state.today(), used); });
  // The card is graded: from here on no second grade may land on it, whatever happens next.
  answered = false;
  load = nullptr;
  auto ivl = f->find(card::INTERVAL.key);
  if (ivl != f->end() && ivl->is_number() && ivl->get<double>() == 0)
    pending.emplace_back(clock.monotonic() + 60.0 * return_minutes(grade), f);
  undo_steps.push_back({f, std::move(snap), grade, became_leech});
  // The counts are a record named by the grades' texts, as the summary reads them.
  const std::string name(srs::grade_name(grade));
  counts[name] = counts.value(name, 0) + 1;
  if (became_leech) ++leeches;
  state.save_data_soon(f);
  Graded graded{f, review_module(f)};
  state.history().record_review(graded.module, parent);
  return graded;
}

void ReviewSession::move_on() {
  ++index;
  release_pending();
}

void ReviewSession::release_pending() {
  const double now = clock.monotonic();
  std::vector<std::pair<double, FicheRef>> ready, waiting;
  for (auto& p : pending) (p.first <= now ? ready : waiting).push_back(p);
  if (ready.empty()) return;
  std::stable_sort(ready.begin(), ready.end(), earlier);
  pending = std::move(waiting);
  FicheList cards;
  for (auto& p : ready) cards.push_back(p.second);
  due.insert(due.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(due.size())), cards.begin(), cards.end());
}

bool ReviewSession::take_pause_hint() {
  if (pause_hinted || clock.monotonic() - t0 < PAUSE_AFTER) return false;
  pause_hinted = true;
  return settings::PAUSE_HINT.read(state.config);
}

bool ReviewSession::undo(NoticeParent parent) {
  if (undo_steps.empty() || ended) return false;
  UndoEntry entry = std::move(undo_steps.back());
  undo_steps.pop_back();
  const FicheRef& f = entry.card;
  moving_due(*f, load_of(f, false), [&] { srs::restore(*f, entry.snapshot); });
  auto waiting = std::find_if(pending.rbegin(), pending.rend(),
                              [&](const auto& p) { return p.second.get() == f.get(); });
  if (waiting != pending.rend()) {
    pending.erase(std::next(waiting).base());
  } else if (index < int(due.size()) && index > 0 && due[size_t(index)].get() == f.get() &&
             due[size_t(index - 1)].get() == f.get()) {
    // The copy that came back right after this grade.
    due.erase(due.begin() + index);
  }
  const std::string name(srs::grade_name(entry.grade));
  counts[name] = std::max(0, counts.value(name, 0) - 1);
  if (entry.became_leech) leeches = std::max(0, leeches - 1);
  state.save_data_soon(f);
  state.history().unrecord_review(parent);
  index = std::max(0, index - 1);
  answered = false;
  load = nullptr;
  return true;
}

int ReviewSession::cards_graded() const {
  std::unordered_set<const Fiche*> cards;
  for (const UndoEntry& step : undo_steps) cards.insert(step.card.get());
  return static_cast<int>(cards.size());
}

void ReviewSession::keep_alive(const FicheIds& alive) {
  int removed_before = 0;
  for (int i = 0; i < index && i < int(due.size()); ++i)
    if (!alive.count(due[size_t(i)].get())) ++removed_before;
  std::erase_if(due, [&](const FicheRef& f) { return !alive.count(f.get()); });
  std::erase_if(pending, [&](const auto& p) { return !alive.count(p.second.get()); });
  index = std::max(0, index - removed_before);
  cards_changed();
}

void ReviewSession::forget_undo(const FicheRef& fiche) {
  std::erase_if(undo_steps, [&](const UndoEntry& e) { return e.card.get() == fiche.get(); });
}

bool ReviewSession::finish() {
  if (ended) return false;
  ended = true;
  return true;
}

Json ReviewSession::record(const std::optional<QString>& pet) const {
  Json stats = Json::object();
  stats["counts"] = counts;
  stats["seconds"] = clock.monotonic() - t0;
  stats["leeches"] = leeches;
  stats["streak"] = state.history().streak();
  Json won = Json::array();
  std::vector<std::string> seen;
  for (const auto& b : badges)
    if (std::find(seen.begin(), seen.end(), b) == seen.end()) {
      seen.push_back(b);
      won.push_back(b);
    }
  stats["badges"] = won;
  stats["pet"] = pet ? Json(pet->toStdString()) : Json();
  stats["module"] = module;
  const QString name = session_name(module);
  stats["module_name"] = name.toStdString();
  QString scope = name;
  if (label_text && !label_text->isEmpty())
    scope += study_ahead(label_text) ? QString("  ·  " + *label_text)
                                     : QString("  ·  mot-clé « " + *label_text + " »");
  stats["scope"] = scope.toStdString();
  stats["remaining"] = state.due_rules().due_in(*state.fiches(module), module).size();
  return stats;
}

}  // namespace korvane

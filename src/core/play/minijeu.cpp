/*
 * Keeps the cat game's counters in the configuration. Each change copies the record from data(),
 * edits the copy and hands it to _put(), which writes it back and saves unless told not to.
 * Ratings and finished days add tokens, start() spends one, and finish() settles the best score,
 * the daily croquette and the badge.
 */
#include "core/play/minijeu.h"

#include <algorithm>

#include "core/config/settings.h"
#include "core/play/badges.h"
#include "core/play/counter.h"
#include "core/play/pet.h"
#include "core/state/state.h"
#include "core/storage/values.h"

namespace korvane::minijeu {

using play::counter;

namespace {}  // namespace

const Json& data(const AppState& state) {
  static const Json empty = Json::object();
  const Json& r = text::member(state.config, settings::MINIJEU.key);
  return r.is_object() ? r : empty;
}

void _put(AppState& state, Json record, QObject* parent, bool save) {
  settings::MINIJEU.write(state.config, std::move(record));
  if (save) state.save_config(parent);
}

int tokens(const AppState& state) {
  return int(std::clamp<long long>(counter(data(state), "tokens"), 0, MAX_TOKENS));
}

int best(const AppState& state) {
  return int(counter(data(state), "best"));
}

int fiches_to_next(const AppState& state) {
  const long long count = counter(data(state), "count");
  // The double modulo keeps a negative count in range: 0 and 30 give 30, 29 and -1 give 1.
  return int(PER_TOKEN - ((count % PER_TOKEN) + PER_TOKEN) % PER_TOKEN);
}

bool unlocked(const AppState& state) {
  return pet::released(state) && pet::adopted(state);
}

bool can_play(const AppState& state) {
  return unlocked(state) && tokens(state) > 0;
}

bool on_rating(AppState& state) {
  Json r = data(state);
  const long long count = counter(r, "count") + 1;
  r["count"] = count;
  // The count goes on rising with a full reserve, so that game is lost, not postponed: at 60 with
  // 3 tokens, the next chance is at 90.
  const bool earned = count % PER_TOKEN == 0 && tokens(state) < MAX_TOKENS;
  if (earned) r["tokens"] = tokens(state) + 1;
  _put(state, std::move(r), nullptr, false);
  return earned;
}

bool give_token(AppState& state, QObject* parent) {
  if (tokens(state) >= MAX_TOKENS) return false;
  Json r = data(state);
  r["tokens"] = tokens(state) + 1;
  _put(state, std::move(r), parent);
  return true;
}

bool start(AppState& state, QObject* parent) {
  if (tokens(state) <= 0) return false;
  Json r = data(state);
  r["tokens"] = tokens(state) - 1;
  r["games"] = counter(r, "games") + 1;
  _put(state, std::move(r), parent);
  return true;
}

GameOutcome finish(AppState& state, int score, QObject* parent) {
  Json r = data(state);
  GameOutcome out;
  out.record = score > best(state);
  if (out.record) r["best"] = score;
  const std::string today = state.today();
  const Json& day = text::member(r, "croq_day");
  if (score >= CROQ_SCORE && !(day.is_string() && day.get_ref<const std::string&>() == today)) {
    r["croq_day"] = today;
    out.croq = 1;
  }
  // Not saved here: one of the two branches below does it. With the croquette, add_croquettes()
  // saves the configuration, this record included, even when the bowl is full and it adds 0; the
  // day then stays claimed.
  _put(state, std::move(r), parent, false);
  if (out.croq == 1) {
    out.croq = pet::add_croquettes(state, 1, parent);
    out.full = out.croq == 0;
  } else {
    state.save_config(parent);
  }
  if (score >= GOLD) out.badge = badges::award(state, "patte_or", parent);
  return out;
}

}  // namespace korvane::minijeu

/*
 * Counts graded cards and turns every thirtieth into a game token, held in the "minijeu" record.
 * give_token saves at once, whereas on_rating leaves saving to its caller.
 */
#include "ui/play/minijeu.h"

#include <QWidget>
#include "core/state/state.h"
#include "core/text/values.h"
#include "ui/play/pet.h"

namespace korvane::minijeu {

int tokens(const AppState& state) {
  return int(text::whole_field_or_zero(text::member(state.config, "minijeu"), "tokens"));
}

bool can_play(const AppState& state) {
  return pet::released(state) && pet::adopted(state) && tokens(state) > 0;
}

bool give_token(AppState& state, QWidget* parent) {
  Json& r = text::record_in(state.config, "minijeu");
  const int held = int(text::whole_field_or_zero(r, "tokens"));
  if (held >= MAX_TOKENS) return false;
  r["tokens"] = held + 1;
  state.save_config(parent);
  return true;
}

bool on_rating(AppState& state) {
  Json& r = text::record_in(state.config, "minijeu");
  const int rated = int(text::whole_field_or_zero(r, "rated")) + 1;
  r["rated"] = rated;
  // With 29 stored, the next card makes 30 and earns a token; with three already held it earns
  // nothing, and the next chance comes at 60.
  if (rated % PER_TOKEN != 0 || int(text::whole_field_or_zero(r, "tokens")) >= MAX_TOKENS) return false;
  r["tokens"] = int(text::whole_field_or_zero(r, "tokens")) + 1;
  return true;
}

}  // namespace korvane::minijeu

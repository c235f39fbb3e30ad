#include "ui/play/minijeu.h"

#include <QWidget>

#include "core/review/review_values.h"
#include "core/state/state.h"

namespace korvane::minijeu {

int tokens(const AppState& state) {
  return int(int_field(setting_or(state.config, "minijeu", Json()), "tokens"));
}

bool give_token(AppState& state, QWidget* parent) {
  Json& r = record_in(state.config, "minijeu");
  const int held = int(int_field(r, "tokens"));
  if (held >= MAX_TOKENS) return false;
  r["tokens"] = held + 1;
  state.save_config(parent);
  return true;
}

bool on_rating(AppState& state) {
  Json& r = record_in(state.config, "minijeu");
  const int rated = int(int_field(r, "rated")) + 1;
  r["rated"] = rated;
  if (rated % PER_TOKEN != 0 || int(int_field(r, "tokens")) >= MAX_TOKENS) return false;
  r["tokens"] = int(int_field(r, "tokens")) + 1;
  return true;
}

}  // namespace korvane::minijeu

#include "ui/play/minijeu.h"

#include "core/state/state.h"

namespace korvane::minijeu {
namespace {

Json& record(AppState& state) {
  Json& r = state.config["minijeu"];
  if (!r.is_object()) r = Json::object();
  return r;
}

int int_of(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<int>() : 0;
}

}  // namespace

int tokens(const AppState& state) {
  auto it = state.config.find("minijeu");
  return it != state.config.end() && it->is_object() ? int_of(*it, "tokens") : 0;
}

bool give_token(AppState& state, QWidget* parent) {
  Json& r = record(state);
  const int held = int_of(r, "tokens");
  if (held >= MAX_TOKENS) return false;
  r["tokens"] = held + 1;
  state.save_config(parent);
  return true;
}

bool on_rating(AppState& state) {
  Json& r = record(state);
  const int rated = int_of(r, "rated") + 1;
  r["rated"] = rated;
  if (rated % PER_TOKEN != 0 || int_of(r, "tokens") >= MAX_TOKENS) return false;
  r["tokens"] = int_of(r, "tokens") + 1;
  return true;
}

}  // namespace korvane::minijeu

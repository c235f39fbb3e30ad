#include "ui/play/pet.h"

#include <algorithm>

#include "core/state/state.h"

namespace korvane::pet {
namespace {

Json& record(AppState& state) {
  Json& pet = state.config["pet"];
  if (!pet.is_object()) pet = Json::object();
  return pet;
}

int int_of(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<int>() : 0;
}

}  // namespace

bool released(const AppState& state) {
  auto it = state.config.find("pet_release");
  std::string date = it != state.config.end() && it->is_string() ? it->get<std::string>() : RELEASE;
  return state.today() >= date;
}

bool adopted(const AppState& state) {
  const Json pet = data(state);
  auto name = pet.find("name");
  auto coat = pet.find("coat");
  return name != pet.end() && name->is_string() && !name->get<std::string>().empty() && coat != pet.end() &&
         coat->is_string() && !coat->get<std::string>().empty();
}

Json data(const AppState& state) {
  auto it = state.config.find("pet");
  return it != state.config.end() && it->is_object() ? *it : Json::object();
}

int croquettes(const AppState& state) { return int_of(data(state), "croq"); }

int on_rating(AppState& state, QWidget* parent) {
  Json& pet = record(state);
  const std::string today = state.today();
  if (pet.value("rated_day", std::string()) != today) {
    pet["rated_day"] = today;
    pet["rated"] = 0;
  }
  const int rated = int_of(pet, "rated") + 1;
  pet["rated"] = rated;
  if (rated % PER_CROQ != 0) return 0;
  const int croq = int_of(pet, "croq");
  if (croq >= CAP) return -1;
  pet["croq"] = croq + 1;
  state.save_config(parent);
  return 1;
}

int daily_bonus(AppState& state, QWidget* parent) {
  const std::string today = state.today();
  if (data(state).value("bonus_day", std::string()) == today) return 0;
  for (const auto& name : state.module_names())
    if (state.due_count(name, today) > 0) return 0;
  Json& pet = record(state);
  const int croq = int_of(pet, "croq");
  const int added = std::max(0, std::min(DAILY_BONUS, CAP - croq));
  pet["croq"] = croq + added;
  pet["bonus_day"] = today;
  state.save_config(parent);
  return added > 0 ? added : -1;
}

}  // namespace korvane::pet

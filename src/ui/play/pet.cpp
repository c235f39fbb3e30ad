/*
 * Decides from the configuration whether the pet is out and adopted, and pays croquettes into its
 * "pet" record. Graded cards pay through on_rating, a day without due cards through daily_bonus,
 * and both stop at CAP.
 */
#include "ui/play/pet.h"

#include <QDate>
#include <QWidget>
#include <algorithm>

#include "core/state/state.h"
#include "core/text/settings.h"
#include "core/text/values.h"

namespace korvane::pet {

std::string release_date(const Json& config) {
  const std::string s = settings::PET_RELEASE.read(config);
  if (s.size() == 10 && QDate::fromString(QString::fromStdString(s), Qt::ISODate).isValid()) return s;
  return RELEASE;
}

bool released(const Json& config, const std::string& today) {
  // Both are ISO days, so text order is date order: "2026-12-14" sorts before "2026-12-15".
  return today >= release_date(config);
}

bool released(const AppState& state) {
  return released(state.config, state.today());
}

bool adopted(const Json& config) {
  static const char* const COATS[] = {"roux", "gris", "noir", "blanc", "tigre"};
  if (!config.is_object()) return false;
  auto it = config.find("pet");
  if (it == config.end() || !it->is_object()) return false;
  auto name = it->find("name");
  auto coat = it->find("coat");
  if (name == it->end() || !name->is_string() || name->get_ref<const std::string&>().empty()) return false;
  if (coat == it->end() || !coat->is_string()) return false;
  return std::find(std::begin(COATS), std::end(COATS), coat->get_ref<const std::string&>()) !=
         std::end(COATS);
}

bool adopted(const AppState& state) {
  return adopted(state.config);
}

// Returns a copy: changing it leaves the configuration as it was.
Json data(const AppState& state) {
  auto it = state.config.find("pet");
  return it != state.config.end() && it->is_object() ? *it : Json::object();
}

int croquettes(const AppState& state) {
  return int(text::whole_field_or_zero(data(state), "croq"));
}

int on_rating(AppState& state, QWidget* parent) {
  Json& pet = text::record_in(state.config, "pet");
  const std::string today = state.today();
  if (text::text_or(pet, "rated_day").toStdString() != today) {
    pet["rated_day"] = today;
    pet["rated"] = 0;
  }
  const int rated = int(text::whole_field_or_zero(pet, "rated")) + 1;
  pet["rated"] = rated;
  // The ninth card returns 0, the tenth pays. Only a paid croquette saves here; otherwise the new
  // count waits in state.config for a later save.
  if (rated % PER_CROQ != 0) return 0;
  const int croq = int(text::whole_field_or_zero(pet, "croq"));
  if (croq >= CAP) return -1;
  pet["croq"] = croq + 1;
  state.save_config(parent);
  return 1;
}

int daily_bonus(AppState& state, QWidget* parent) {
  const std::string today = state.today();
  if (text::text_or(data(state), "bonus_day").toStdString() == today) return 0;
  for (const auto& name : state.module_names())
    if (state.due_count(name, today) > 0) return 0;
  Json& pet = text::record_in(state.config, "pet");
  const int croq = int(text::whole_field_or_zero(pet, "croq"));
  // With 17 held, min(3, 1) adds 1. A stored count above CAP gives a negative room, which the max
  // turns into 0 so that nothing is taken away.
  const int added = std::max(0, std::min(DAILY_BONUS, CAP - croq));
  pet["croq"] = croq + added;
  // Marked even when nothing fitted, so -1 comes once and later calls that day return 0.
  pet["bonus_day"] = today;
  state.save_config(parent);
  return added > 0 ? added : -1;
}

}  // namespace korvane::pet

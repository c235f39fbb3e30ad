#include "core/storage/record.h"

#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"

namespace korvane {

namespace {

void add_missing_legacy_fields(Json& card, const std::string& today) {
  if (!card.is_object()) return;
  if (!card.contains("interval")) card["interval"] = 0;
  if (!card.contains("repetition")) card["repetition"] = 0;
  if (!card.contains("ease")) card["ease"] = 2.5;
  if (!card.contains("due_date")) card["due_date"] = today;
}

}  // namespace

FicheRef new_fiche(std::string_view fiche_type, Json fields) {
  auto card = make_fiche();
  Fiche& f = *card;
  f["type"] = fiche_type;
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) f[key] = std::move(value);
  f["interval"] = 0;
  f["repetition"] = 0;
  f["ease"] = 2.5;
  f["due_date"] = today_str();
  return card;
}

ModuleCollection& normalize_data(ModuleCollection& data) {
  const std::string today = today_str();
  for (auto& [name, list] : data) {
    if (!list) continue;
    for (auto& card : *list)
      if (card) add_missing_legacy_fields(*card, today);
  }
  return data;
}

Json& normalize_data(Json& data) {
  if (!data.is_object()) return data;
  const std::string today = today_str();
  for (auto& [name, list] : data.items()) {
    if (!list.is_array()) continue;
    for (auto& card : list) add_missing_legacy_fields(card, today);
  }
  return data;
}

std::string text_of(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  if (value.is_object()) {
    auto it = value.find("text");
    if (it != value.end()) return text_of(*it);
  }
  return dump_json(value);
}

bool json_truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<Json::number_integer_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<Json::number_unsigned_t>() != 0;
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      return !value.get_ref<const Json::string_t&>().empty();
    case Json::value_t::binary:
      return true;
    default:
      return !value.empty();
  }
}

}  // namespace korvane

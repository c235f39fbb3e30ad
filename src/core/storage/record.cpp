#include "core/storage/record.h"

#include "core/storage/card_fields.h"
#include "core/storage/jsonio.h"
#include "core/storage/values.h"

namespace korvane {

namespace {

// Whether a field was added.
bool add_missing_legacy_fields(Json& card, const std::string& today) {
  if (!card.is_object()) return false;
  // The fields' keys are made once: the cards' own keys are then found by the identity of their
  // shared text.
  const auto& fields = card.get_ref<const Json::object_t&>();
  const size_t before = fields.size();
  if (fields.find(card::INTERVAL.member_key.key) == fields.end()) card::INTERVAL.write(card, 0);
  if (fields.find(card::REPETITION.member_key.key) == fields.end()) card::REPETITION.write(card, 0);
  if (fields.find(card::EASE.member_key.key) == fields.end()) card::EASE.write(card, 2.5);
  if (fields.find(card::DUE_DATE.member_key.key) == fields.end()) card::DUE_DATE.write(card, today);
  return fields.size() != before;
}

}  // namespace

FicheRef new_fiche(std::string_view fiche_type, Json fields) {
  auto card = make_fiche();
  Fiche& f = *card;
  card::TYPE.write(f, fiche_type);
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) f[key] = std::move(value);
  card::INTERVAL.write(f, 0);
  card::REPETITION.write(f, 0);
  card::EASE.write(f, 2.5);
  card::DUE_DATE.write(f, today_str());
  return card;
}

void normalize_list(FicheList& list, const std::string& today, FicheList* completed) {
  for (auto& card : list)
    if (card && add_missing_legacy_fields(*card, today) && completed) completed->push_back(card);
}

ModuleCollection& normalize_data(ModuleCollection& data, const std::string& today) {
  for (auto& [name, list] : data)
    if (list) normalize_list(*list, today);
  return data;
}

Json& normalize_data(Json& data, const std::string& today) {
  if (!data.is_object()) return data;
  for (auto& [name, list] : data.items()) {
    if (!list.is_array()) continue;
    for (auto& card : list) add_missing_legacy_fields(card, today);
  }
  return data;
}

// One reading of card values for the whole program: the text unit's.
std::string text_of(const Json& value) {
  return text::text_of(value);
}

bool json_truthy(const Json& value) {
  return !text::is_falsy(value);
}

}  // namespace korvane

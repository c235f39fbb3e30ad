/*
 * Reads loosely typed JSON records without adding keys: the readers check that the record is an
 * object, look the key up with find and fall back otherwise. record_in is the exception, since it
 * writes into the record it is given.
 */
#include "core/review/review_values.h"

#include "core/text/values.h"

namespace korvane {

QString setting_text(const Json& record, const char* key, const QString& fallback) {
  if (!record.is_object()) return fallback;
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return fallback;
  return QString::fromStdString(text::text_form(*it));
}

// A stored null comes back as null here, whereas setting_text replaces it with the fallback.
Json setting_or(const Json& record, const char* key, const Json& fallback) {
  if (!record.is_object()) return fallback;
  auto it = record.find(key);
  return it == record.end() ? fallback : *it;
}

// Null, 0 or an empty string leave the switch on.
bool on_unless_false(const Json& record, const char* key) {
  if (!record.is_object()) return true;
  auto it = record.find(key);
  return !(it != record.end() && it->is_boolean() && !it->get<bool>());
}

bool on_when_true(const Json& record, const char* key) {
  if (!record.is_object()) return false;
  auto it = record.find(key);
  return it != record.end() && !text::is_falsy(*it);
}

QString card_type(const Fiche& fiche) {
  return setting_text(fiche, "type", QStringLiteral("standard"));
}

Json& record_in(Json& record, const char* key) {
  Json& r = record[key];
  if (!r.is_object()) r = Json::object();
  return r;
}

// Decimals are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
long long int_field(const Json& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return 0;
  return it->is_number_float() ? (long long)it->get<double>() : it->get<long long>();
}

}  // namespace korvane

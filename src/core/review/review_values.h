#pragma once

// Lenient reading of the settings and card fields the review windows look at: a key may be
// missing or hold another kind of value than expected, and the windows then fall back.

#include <QString>
#include <string>

#include "core/storage/fiche.h"

namespace korvane {

// A setting as text: a string as it stands, a missing key or null gives `fallback`, any other
// value its text form.
QString setting_text(const Json& record, const char* key, const QString& fallback = {});
// The stored value under the key, or `fallback` when the key is missing.
Json setting_or(const Json& record, const char* key, const Json& fallback);
// A switch that is on unless the key holds the boolean false.
bool on_unless_false(const Json& record, const char* key);
// A switch that is off unless the key holds a true value.
bool on_when_true(const Json& record, const char* key);
// The card's "type" ("standard" when missing).
QString card_type(const Fiche& fiche);
// The record stored under the key, made an empty record when missing or of another kind.
Json& record_in(Json& record, const char* key);
// A whole number field; 0 when missing or not a number.
long long int_field(const Json& record, const char* key);

}  // namespace korvane

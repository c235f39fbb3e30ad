#pragma once

// Card texts translated into French by the student's AI providers, twenty at a time, at most two
// batches at once, with waits bounded by the caller's deadline.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

using Translations = std::map<std::string, Json>;  // item id -> {key: translation}

Translations translate_items(const Json& api_key, const std::vector<Json>& items,
                             const std::function<void(long long, long long)>& progress = {},
                             std::optional<double> max_wait = std::nullopt,
                             const std::vector<double>& waits = {5, 15, 30, 60});
std::string _translate_prompt(const std::vector<Json>& items);
Translations _parse_translations(const std::string& raw, const std::map<std::string, Json>& wanted);

}  // namespace korvane

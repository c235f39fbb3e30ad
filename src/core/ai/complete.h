#pragma once

// The one door through which the program asks an AI anything: Gemini first, then every other
// provider with a key, and the first answer wins.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ai/providers.h"

namespace korvane {

using AIKeys = std::map<std::string, std::string>;

// (the answer's JSON block, the provider that gave it). Throws a plain Error "Aucune clé d'IA
// enregistrée." without any key, else only the AI errors. `dead` is the caller's set of providers
// not to ask again; `used` receives the answering provider.
std::pair<std::string, std::string> ai_complete(const AIKeys& keys, const std::string& prompt,
                                                std::vector<std::string>* used = nullptr,
                                                DeadSet* dead = nullptr, bool prefer_gemini = false);

inline constexpr std::string_view NO_KEY_MESSAGE = "Aucune clé d'IA enregistrée.";

// The JSON array or object inside an AI answer.
std::string _extract_json_block(const std::string& text);

}  // namespace korvane

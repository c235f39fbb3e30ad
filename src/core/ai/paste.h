#pragma once

// Cards without a key: requests for a web chatbot, and the reading of what the student pastes back.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// (request, cards asked) per part; with a link limit, the course is cut further until every
// percent-encoded request and 40 characters of address fit it.
std::vector<std::pair<std::string, long long>> paste_prompts(const std::string& text_content,
                                                             const Json& count = 40,
                                                             const std::string& kind = "qr",
                                                             std::optional<long long> max_url = std::nullopt);
std::vector<Json> parse_pasted(const std::string& text);

}  // namespace korvane

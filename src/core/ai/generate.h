#pragma once

// A whole course turned into raw card items part by part, following a plan that survives pauses.

#include <functional>
#include <string>

#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/storage/fiche.h"

namespace korvane {

// The student's keys from either form: one Gemini key as a text, or a map from provider to key.
AIKeys _keys_of(const Json& api_key);

struct CardRunHooks {
  // (cards received, cards planned, a note about a wait or the empty text)
  std::function<void(long long, long long, const std::string&)> progress;
  std::function<void(const Json&)> on_save;
  std::function<bool()> should_stop;
};

// Fills and updates `state` in place (a new plan when it is empty or made for a text of another
// length). Ends with the cards not yet delivered, or raises AIPaused after saving.
CardBatch ask_ai_cards(const std::string& text_content, const Json& api_key, const Json& count = 40,
                       const std::string& kind = "qr", Json* state = nullptr, const CardRunHooks& hooks = {});

}  // namespace korvane

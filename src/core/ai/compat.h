#pragma once

// The providers with an OpenAI-compatible interface: Groq, Cerebras, Mistral and OpenRouter.

#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

// One JSON request with the key as a bearer token: a POST of `payload` when there is one, else a
// GET. A refused key is AIAuthError, no connection AIOffline, any other failure a plain Error
// whose text the failure readers understand ("429 · …", "TIMEOUT · connexion impossible (…)").
// A reply too long is an AIServiceFailure naming `service`; a stop of the thread, the stopped pause.
Json _http_json(const std::string& url, const std::string& key, const std::optional<Json>& payload,
                int timeout_ms, const std::string& service = "Le service d'IA");
// The models worth asking, best first: the fixed list, or up to three chosen from the listing,
// which is asked once per run.
std::vector<std::string> _models_for(const std::string& provider, const std::string& key);
// The listing's models worth asking, best first, at most three. Throws Error when it is unreadable
// or keeps none.
std::vector<std::string> _listed_models(const std::string& provider, const Json& listing);
// What a chat completion's first choice says: its text (empty when it has none) and whether the
// provider's filter stopped it. Throws UnreadableReply when it has no readable choice or message.
struct CompatAnswer {
  std::string text;
  bool filtered = false;
};
CompatAnswer _compat_answer(const Json& reply);
std::string _compat_complete(const std::string& provider, const std::string& key, const std::string& prompt,
                             const std::string& kid = {});

}  // namespace korvane

#pragma once

// Gemini through its REST interface: the models list and generateContent, with the student's key
// in a header and a time limit on every request.

#include <optional>
#include <string>

#include "core/server/http.h"
#include "core/storage/fiche.h"

namespace korvane {

class GeminiClient {
 public:
  GeminiClient(std::string key, int timeout_ms) : key_(std::move(key)), timeout_ms_(timeout_ms) {}
  // Every model the key may use, through all pages of the listing.
  Json list_models() const;
  // The whole reply of generateContent. Throws an Error whose text holds the status code, the
  // API's status name and its error body (message, retry delay, quota ids), or a NetworkFailure.
  Json generate(const std::string& model, const std::string& prompt, const Json& settings) const;
  int timeout_ms() const { return timeout_ms_; }

 private:
  Json call(const std::string& method, const std::string& path, const std::string& body) const;
  std::string key_;
  int timeout_ms_;
};

// A client bound to the key, with the Gemini time limit on each request.
GeminiClient _gemini_client(const std::string& key);

std::optional<std::string> _latest_flash(const GeminiClient& client);
// The request settings of a level: 0 full, 1 without the thinking entry, 2 minimal.
Json _gemini_config(int level);
// The reply text; an empty reply that was blocked raises AISafety.
std::string _gemini_text(const Json& response);
std::string _gemini_generate(const GeminiClient& client, const std::string& prompt, const std::string& kid);

// A JSON value written the way the Gemini errors show their body: keys and texts between single
// quotes, True, False and None.
std::string py_repr(const Json& value);

}  // namespace korvane

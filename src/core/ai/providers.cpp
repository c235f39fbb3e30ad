/*
 * Keeps the request time limits and the replaced provider origins, both guarded by config_mutex,
 * and builds from them the base address of each API. Values are copied out under the lock, so a
 * caller works on its own copy while another thread changes the settings.
 */
#include "core/ai/providers.h"

#include <QUrl>
#include <map>

namespace korvane {

namespace {

std::mutex config_mutex;
AITimeouts timeouts_value;
// std::less<> lets find take a string_view without building a string.
std::map<std::string, std::string, std::less<>> origins;

constexpr std::string_view GEMINI_ORIGIN = "https://generativelanguage.googleapis.com";

}  // namespace

AITimeouts ai_timeouts() {
  std::lock_guard lock(config_mutex);
  return timeouts_value;
}

void set_ai_timeouts(AITimeouts timeouts) {
  std::lock_guard lock(config_mutex);
  timeouts_value = timeouts;
}

bool set_ai_host(std::string_view provider, const std::string& origin) {
  std::lock_guard lock(config_mutex);
  if (origin.empty()) {
    origins.erase(std::string(provider));
    return true;
  }
  const QUrl url(QString::fromStdString(origin), QUrl::StrictMode);
  const bool secure = url.scheme() == "https" && !url.host().isEmpty();
  const bool loopback = url.scheme() == "http" && url.host() == "127.0.0.1";
  // Only a bare origin is accepted, because ai_base appends the API path to it; a lone "/" is
  // tolerated and removed below.
  if (!url.isValid() || !(secure || loopback) || !url.userInfo().isEmpty() || url.hasQuery() ||
      url.hasFragment() || !(url.path().isEmpty() || url.path() == "/"))
    return false;
  std::string clean = origin;
  while (!clean.empty() && clean.back() == '/') clean.pop_back();
  origins[std::string(provider)] = clean;
  return true;
}

std::string ai_base(std::string_view provider) {
  std::string origin;
  {
    std::lock_guard lock(config_mutex);
    if (auto it = origins.find(provider); it != origins.end()) origin = it->second;
  }
  if (provider == "gemini") return (origin.empty() ? std::string(GEMINI_ORIGIN) : origin) + "/v1beta";
  for (const auto& entry : OPENAI_COMPAT) {
    if (entry.provider != provider) continue;
    if (origin.empty()) return std::string(entry.base);
    const QUrl compiled(QString::fromUtf8(entry.base.data(), qsizetype(entry.base.size())));
    // Only the path of the compiled base is kept, so a replaced "groq" origin still ends in
    // /openai/v1.
    return origin + compiled.path().toStdString();
  }
  // An unknown provider gives an empty string, even if an origin was set for it.
  return {};
}

}  // namespace korvane

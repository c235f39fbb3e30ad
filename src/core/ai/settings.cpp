/*
 * Defines the tables and locks that the AI layer's threads share, with the means to clear them,
 * name a provider and write to the journal.
 */
#include "core/ai/settings.h"

#include "core/ai/errors.h"

namespace korvane {

// "gemini" has no entry, as ai_base treats it apart. Each base carries its API path without a
// final slash.
const std::vector<CompatProvider> OPENAI_COMPAT = {
    {"groq",
     "https://api.groq.com/openai/v1",
     {"llama-3.3-70b", "gpt-oss-120b", "llama-4", "qwen", "llama-3.1-70b", "gpt-oss-20b", "llama"},
     {"guard", "whisper", "tts", "embed", "vision", "compound"},
     {}},
    {"cerebras",
     "https://api.cerebras.ai/v1",
     {"gpt-oss-120b", "llama-3.3-70b", "qwen-3-235b", "qwen", "llama"},
     {"embed", "vision", "image"},
     {}},
    {"mistral",
     "https://api.mistral.ai/v1",
     {},
     {},
     {"mistral-medium-latest", "mistral-small-latest", "mistral-large-latest", "open-mistral-nemo"}},
    {"openrouter",
     "https://openrouter.ai/api/v1",
     {"deepseek", "llama-3.3-70b", "qwen", "gemma", "mistral", "llama"},
     {"vision", "embed", "image"},
     {}},
};

// _ai_log reads this without a lock, so it is to be installed before the worker threads start.
std::function<void(const std::string&)> AI_LOG;
std::mutex _ai_lock;
std::optional<std::string> _gemini_ok_model;
std::mutex _pace_lock;
std::map<std::string, double> _pace_next;
std::map<std::string, double> _pace_gap;
std::map<std::string, CoolDown> _cool;
std::set<std::string> _gone;
std::map<std::string, int> _cfg_level;
std::map<std::string, int> _streak;
std::map<std::string, int> _too_big;
std::optional<std::string> _gemini_extra;
std::map<std::string, std::vector<std::string>> _compat_models;

std::string provider_name(const std::string& provider) {
  for (const auto& n : AI_NAMES)
    if (n.provider == provider) return std::string(n.name);
  return provider;
}

void reset_ai_state() {
  {
    // The two locks are taken in turn, not together, so no lock order arises; another thread may
    // briefly see the paces cleared and the rests still there.
    std::lock_guard lock(_pace_lock);
    _pace_next.clear();
    _pace_gap.clear();
  }
  std::lock_guard lock(_ai_lock);
  _cool.clear();
  _cfg_level.clear();
  _streak.clear();
  _too_big.clear();
  _gone.clear();
  _gemini_extra.reset();
}

void _ai_log(const std::string& msg) {
  try {
    // The test spares the exception that calling an empty std::function throws.
    if (AI_LOG) AI_LOG(msg);
  } catch (...) {  // NOLINT: the journal never stops the work that writes to it
  }
}

}  // namespace korvane

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Fixed settings of the storage, pack and AI layers. None is a user setting.

// The four grade names, in the order of grades 1 to 4, are the engine's GRADES (core/srs/srs.h).

inline constexpr std::string_view PACK_JSON = "pack.json";
inline constexpr std::string_view PACK_IMAGES = "images/";
inline constexpr std::string_view PACK_VERSION = "3.0";
inline constexpr std::string_view PACK_EXT = ".korvane";
inline constexpr std::int64_t MAX_PACK_IMAGE_BYTES = 104857600;  // 100 MiB
inline constexpr std::array<std::string_view, 7> META_FIELDS = {
    "title", "author", "description", "version", "language", "contact", "license"};
inline constexpr std::string_view DEFAULT_LICENSE =
    "Usage personnel uniquement. Toute copie, revente ou diffusion de ce pack est interdite sans l'accord "
    "écrit "
    "de l'auteur.";

inline constexpr std::array<std::string_view, 5> GEMINI_MODELS = {
    "gemini-3.8-flash", "gemini-flash-latest", "gemini-2.5-flash", "gemini-flash-lite-latest",
    "gemini-2.5-flash-lite"};
// When set, the course text given to a generation is cut to this many characters.
inline const std::optional<int> MAX_PDF_CHARS = std::nullopt;

struct CardKind {
  std::string_view kind;
  std::string_view phrase;
};
inline constexpr std::array<CardKind, 4> CARD_KINDS = {{
    {"qr", "des fiches question / réponse (type \"qr\")"},
    {"trous", "des fiches à trous (type \"trous\")"},
    {"mix",
     "un mélange équilibré de fiches question / réponse (type \"qr\") et de fiches à trous (type \"trous\")"},
    {"qcm", "des QCM (type \"qcm\") comme aux examens de médecine"},
}};

inline constexpr std::string_view BUSY_DAY =
    "Quota gratuit du jour atteint (il revient demain).\nAjoutez une IA de secours gratuite (Groq, "
    "Cerebras…) "
    "pour continuer aujourd'hui.";
inline constexpr std::string_view BUSY_MESSAGE =
    "Les serveurs de Gemini (Google) sont surchargés en ce moment.\nRéessayez dans quelques minutes, ou "
    "demandez moins de fiches à la fois.";
inline constexpr std::string_view OFFLINE_MESSAGE = "Pas de connexion Internet pour le moment.";
inline constexpr std::string_view KEY_MESSAGE =
    "Votre clé d'IA est refusée (clé invalide, expirée ou désactivée).\nVérifiez-la dans l'Assistant IA "
    "(bouton « Obtenir une clé gratuite »).";
inline constexpr std::string_view UNREADABLE_MESSAGE =
    "L'IA a renvoyé des réponses illisibles pour une partie du cours\u00a0: elle reste à faire.";
inline constexpr std::string_view SAFETY_MESSAGE =
    "Une partie du cours a été bloquée par le filtre de sécurité de l'IA.";
inline constexpr std::string_view LARGE_MESSAGE =
    "Cette partie du cours est trop longue pour l'IA\u00a0: elle va être découpée.";

struct ProviderPace {
  std::string_view provider;
  double seconds;  // least time between two requests on one pacing slot
};
inline constexpr std::array<ProviderPace, 5> PACE = {
    {{"gemini", 6.5}, {"groq", 2.5}, {"cerebras", 2.0}, {"mistral", 1.5}, {"openrouter", 4.0}}};

// The Gemini harm categories whose blocking threshold a request sets to "BLOCK_NONE": medical
// courses speak of anatomy, poisons and doses.
inline constexpr std::array<std::string_view, 4> SAFETY_CATS = {
    "HARM_CATEGORY_HARASSMENT", "HARM_CATEGORY_HATE_SPEECH", "HARM_CATEGORY_SEXUALLY_EXPLICIT",
    "HARM_CATEGORY_DANGEROUS_CONTENT"};

inline constexpr int GEMINI_MAX_WAIT = 900;    // s
inline constexpr int OFFLINE_MAX_WAIT = 300;   // s
inline constexpr int PAUSE_RETRY = 600;        // s
inline constexpr int GEMINI_PREFER_WAIT = 45;  // s
inline constexpr int TOPUP_ROUNDS = 2;
inline constexpr int PART_CHARS = 30000;
inline constexpr int MIN_PART_CHARS = 2500;
inline constexpr int MAX_SPLIT = 4;
inline constexpr int GEMINI_TIMEOUT_MS = 120000;
inline constexpr int PASTE_PART_CHARS = 20000;
inline constexpr int TRANSLATE_BATCH = 20;
inline constexpr std::array<std::string_view, 5> TRANSLATE_KEYS = {"q", "r", "c", "a", "x"};

inline constexpr std::array<std::string_view, 5> AI_ORDER = {"gemini", "groq", "cerebras", "mistral",
                                                             "openrouter"};
struct ProviderName {
  std::string_view provider;
  std::string_view name;
};
inline constexpr std::array<ProviderName, 5> AI_NAMES = {{{"gemini", "Gemini"},
                                                          {"groq", "Groq"},
                                                          {"cerebras", "Cerebras"},
                                                          {"mistral", "Mistral"},
                                                          {"openrouter", "OpenRouter"}}};
// The provider's name as the student reads it; an unknown provider by its key.
std::string provider_name(const std::string& provider);

// An OpenAI-compatible provider: its API base, and either fragments of model names to prefer (in
// order) and to avoid, matched against the provider's model list, or a fixed list of models.
struct CompatProvider {
  std::string_view provider;
  std::string_view base;
  std::vector<std::string_view> prefer;
  std::vector<std::string_view> avoid;
  std::vector<std::string_view> models;
};
extern const std::vector<CompatProvider> OPENAI_COMPAT;

// State of the AI provider layer for the whole run, shared by the worker threads.
struct CoolDown {
  double until = 0;                  // monotonic time at which the rest ends
  std::string why;                   // why the slot rests
  std::optional<double> quota_back;  // wall-clock time at which the quota comes back
};

// Journal hook: the AI assistant installs its writer; while empty nothing is journaled.
extern std::function<void(const std::string&)> AI_LOG;
extern std::optional<std::string> _gemini_ok_model;
// Guards every table below but the two pacing tables: the generation and the two translation
// threads share them. Held for single operations only, never across a request or a wait.
extern std::mutex _ai_lock;
// Guards _pace_next and _pace_gap.
extern std::mutex _pace_lock;
extern std::map<std::string, double> _pace_next;  // per slot, monotonic time before which nothing is sent
extern std::map<std::string, double> _pace_gap;   // per slot, least time between two requests
extern std::map<std::string, CoolDown> _cool;
extern std::set<std::string> _gone;               // models found withdrawn
extern std::map<std::string, int> _cfg_level;     // per model: 0 full, 1 without thinking, 2 minimal
extern std::map<std::string, int> _streak;        // per slot, overloads in a row
extern std::map<std::string, int> _too_big;       // per slot, smallest refused request size
extern std::optional<std::string> _gemini_extra;  // newest "flash" model; no value until looked up
extern std::map<std::string, std::vector<std::string>> _compat_models;

// Forgets paces, rests and discarded models; keeps the last good Gemini model and the model lists.
void reset_ai_state();

}  // namespace korvane

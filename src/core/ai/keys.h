#pragma once

// The student's AI keys, one sealed file per provider in the data folder, and the AI failure
// journal "ia_journal.txt" that the providers write through AI_LOG.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct BackupAI {
  std::string_view id, name, url, placeholder, note;
};
// The backup providers in the order the assistant shows them and the keys are listed.
extern const std::vector<BackupAI> BACKUP_AIS;
inline constexpr std::string_view KEY_URL = "https://aistudio.google.com/apikey";
inline constexpr std::string_view KEY_FILE_NAME = "gemini_cle.dat";
inline constexpr std::string_view JOURNAL_FILE = "ia_journal.txt";
inline constexpr int JOURNAL_LINES = 300;

// What seals a key: the platform's vault in the program, a fake in the tests. Both throw when
// the vault refuses.
struct Vault {
  std::function<std::string(std::string_view)> protect;
  std::function<std::string(std::string_view)> unprotect;
};
Vault platform_vault();

// Where the keys and the journal live and which vault seals the keys. Empty dir: BASE_DIR().
struct KeyStore {
  std::string dir;
  Vault vault;
};
// Installs the store for the whole program (GUI thread, before any generation); returns the old one.
KeyStore set_key_store(KeyStore store);
// Moves the keys, the journal and the job file to another folder, keeping the vault.
void set_ai_data_dir(const std::string& dir);
std::string ai_data_dir();

// Whether `provider` is one of the five that may hold a key.
bool known_provider(std::string_view provider);
// The key file of one of the five providers; no value for any other identifier, so that no
// other name ever becomes a path.
std::optional<std::string> key_file(std::string_view provider);
// The stored key, or the empty text when there is none or it cannot be opened here.
std::string load_key(std::string_view provider);
// The Gemini key: its file, else the environment variable GEMINI_API_KEY.
std::string load_api_key();
// Stores a non-empty key sealed (written atomically, owner-only), forgets it when empty. Silent.
void save_key(std::string_view provider, const std::string& key);
void save_api_key(const std::string& key);
// Gemini then the backups, only the providers that have a non-empty key.
std::vector<std::pair<std::string, std::string>> load_all_keys();

// One journal entry: "YYYY-MM-DD HH:MM:SS  message", the last 300 lines kept. Serialised across
// threads; never fails towards its caller.
void _ai_journal(const std::string& msg);
// Points AI_LOG at the journal.
void install_ai_journal();

}  // namespace korvane

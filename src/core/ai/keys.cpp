/*
 * Stores each provider's AI key in its own file, sealed by a vault, and keeps a bounded failure
 * journal in the same folder. save_key seals and writes; stored reads and unseals for the load
 * functions, which treat an unusable file as no key. The folder and the vault form one shared
 * KeyStore behind a mutex. Key operations take a copy of it and release the lock before touching
 * the disk or the vault, so slow file access does not hold up a change of store.
 */
#include "core/ai/keys.h"

#include <QString>
#include <QStringDecoder>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/ai/settings.h"
#include "core/clock/clock.h"
#include "core/storage/constants.h"
#include "core/storage/jsonio.h"
#include "platform/securestore.h"

namespace korvane {

namespace fs = std::filesystem;

const std::vector<BackupAI> BACKUP_AIS = {
    {"groq", "Groq", "https://console.groq.com/keys", "gsk_…", "Gratuit, sans carte bancaire. Très rapide."},
    {"cerebras", "Cerebras", "https://cloud.cerebras.ai", "csk-…",
     "Gratuit, sans carte bancaire. Grand quota par jour\u00a0: idéal quand Gemini est à court."},
    {"mistral", "Mistral", "https://console.mistral.ai/api-keys", "",
     "Offre gratuite (vérification par téléphone). Attention\u00a0: Mistral peut utiliser les demandes de "
     "l'offre gratuite pour entraîner ses modèles."},
    {"openrouter", "OpenRouter", "https://openrouter.ai/keys", "sk-or-…",
     "Gratuit\u00a0: Sollvanta n'y utilise QUE des modèles gratuits (« :free »)."},
};

namespace {

std::mutex& store_lock() {
  static std::mutex m;
  return m;
}
// Call it only with store_lock() held; the reference points at the shared store itself.
KeyStore& store() {
  static KeyStore s{{}, platform_vault()};
  return s;
}
KeyStore store_copy() {
  std::lock_guard lock(store_lock());
  return store();
}

// Decodes strictly: one malformed sequence gives no value, rather than a key with replacement
// characters in it.
std::optional<std::string> utf8_or_none(const std::string& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  return text.toStdString();
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("illisible");
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw std::runtime_error("illisible");
  return out.str();
}

// The stored key of a provider, no value when the file cannot be used.
std::optional<std::string> stored(std::string_view provider) {
  auto path = key_file(provider);
  if (!path) return std::nullopt;
  try {
    std::error_code ec;
    // A provider without a key file ends here, before the vault is involved. A failed read or a
    // vault that refuses ends in the handler below with the same result.
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    const KeyStore s = store_copy();
    return utf8_or_none(s.vault.unprotect(read_bytes(*path)));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Vault platform_vault() {
  return {[](std::string_view data) { return protect(data); },
          [](std::string_view data) { return unprotect(data); }};
}

KeyStore set_key_store(KeyStore store_in) {
  std::lock_guard lock(store_lock());
  KeyStore previous = store();
  // A vault missing either function is replaced whole, so sealing and opening do not come from two
  // different vaults.
  if (!store_in.vault.protect || !store_in.vault.unprotect) store_in.vault = platform_vault();
  store() = std::move(store_in);
  return previous;
}

void set_ai_data_dir(const std::string& dir) {
  std::lock_guard lock(store_lock());
  store().dir = dir;
}

std::string ai_data_dir() {
  const KeyStore s = store_copy();
  return s.dir.empty() ? BASE_DIR() : s.dir;
}

bool known_provider(std::string_view provider) {
  for (auto id : AI_ORDER)
    if (id == provider) return true;
  return false;
}

// Gemini has a file name of its own; the others derive theirs from the identifier, so "groq" gives
// "ia_cle_groq.dat".
std::optional<std::string> key_file(std::string_view provider) {
  if (!known_provider(provider)) return std::nullopt;
  const std::string name =
      provider == "gemini" ? std::string(KEY_FILE_NAME) : "ia_cle_" + std::string(provider) + ".dat";
  return (fs::path(ai_data_dir()) / name).string();
}

std::string load_key(std::string_view provider) {
  if (provider == "gemini") return load_api_key();
  return stored(provider).value_or(std::string());
}

// The environment is consulted only when the file yields no value. Forgetting the stored key
// therefore does not hide a GEMINI_API_KEY that is set: it is returned from then on.
std::string load_api_key() {
  if (auto key = stored("gemini")) return *key;
  const char* env = std::getenv("GEMINI_API_KEY");
  return env ? std::string(env) : std::string();
}

void save_key(std::string_view provider, const std::string& key) {
  auto path = key_file(provider);
  if (!path) return;
  try {
    if (key.empty()) {
      std::error_code ec;
      fs::remove(*path, ec);
      return;
    }
    const KeyStore s = store_copy();
    write_atomically(*path, s.vault.protect(key));
    std::error_code ec;
    fs::permissions(*path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  } catch (...) {
    // A key the vault or the disk refuses is simply not stored: the provider reads as keyless.
  }
}

void save_api_key(const std::string& key) {
  save_key("gemini", key);
}

// Gemini's key may come from the environment here, while the backups' keys come from their files
// alone.
std::vector<std::pair<std::string, std::string>> load_all_keys() {
  std::vector<std::pair<std::string, std::string>> out;
  if (auto k = load_api_key(); !k.empty()) out.emplace_back("gemini", k);
  for (const auto& row : BACKUP_AIS)
    if (auto k = load_key(row.id); !k.empty()) out.emplace_back(std::string(row.id), k);
  return out;
}

void _ai_journal(const std::string& msg) {
  static std::mutex journal_lock;
  // Held over the whole read, trim and rewrite. Otherwise two threads could start from the same
  // old text, and the later write would lose the other's entry.
  std::lock_guard lock(journal_lock);
  const std::string path = (fs::path(ai_data_dir()) / JOURNAL_FILE).string();
  QStringList lines;
  try {
    std::error_code ec;
    if (fs::exists(path, ec)) {
      // A damaged file is read with replacement characters: the journal goes on rather than stop.
      const QString text = QString::fromUtf8(read_bytes(path));
      lines = text.split(QLatin1Char('\n'));
      // The file ends with a newline, so split gives an empty last piece. Kept, it would leave a
      // blank line before each new entry.
      if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
      for (auto& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
  } catch (...) {
    // A journal that cannot be read starts again empty, so the new entry can still be written.
    lines.clear();
  }
  while (lines.size() > JOURNAL_LINES - 1) lines.pop_front();
  const QString stamp = default_clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // A message of several lines fills several lines of the journal, each counted.
  const QStringList added =
      QString(stamp + QStringLiteral("  ") + QString::fromStdString(msg)).split(QLatin1Char('\n'));
  // Only the first line of a message carries the stamp. A full journal was cut to 299 lines above:
  // a one-line message brings it to 300, while three lines make 302 and the two oldest go.
  lines += added;
  while (lines.size() > JOURNAL_LINES) lines.pop_front();
  try {
    write_atomically(path, QString(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
  } catch (...) {
    // The entry is lost; the generation goes on.
  }
}

void install_ai_journal() {
  AI_LOG = [](const std::string& msg) { _ai_journal(msg); };
}

}  // namespace korvane

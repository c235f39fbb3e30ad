/*
 * Carries a version announcement from parsed JSON to an installer on disk. decide_update and
 * update_offer_texts work on the raw reply and only choose what to show; download takes a
 * VerifiedAnnouncement, which verify_announcement builds once the Ed25519 signature holds over the
 * bytes that payload rebuilds. The transfer is hashed as it arrives in a ".part" file, which takes
 * its final name only when size and digest match. The public key is shared state behind a mutex,
 * and cleanup finds the files of the updates folder by the prefix installer_path gives them.
 */
#include "core/server/updater.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/storage/signature.h"
#include "platform/paths.h"

namespace korvane {
namespace fs = std::filesystem;

namespace {

// Shared by installer_path and cleanup: after a change here, cleanup would no longer recognise
// installers saved under the former prefix.
constexpr const char* SETUP_PREFIX = "Sollvanta-Setup-";

// One version part: a whole number written in decimal digits only.
std::optional<std::vector<long long>> version_parts(const std::string& text) {
  std::vector<long long> parts;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    std::string_view part(text.data() + start, (dot == std::string::npos ? text.size() : dot) - start);
    long long value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first foreign character, so the end must be reached: "3b" fails. It
    // accepts a minus sign, hence the separate test, and reports a number too large for long long
    // as an error. An empty part also fails, so "1.2." and "1..2" are no versions, while "1.02"
    // reads as 1, 2.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || part.front() == '-')
      return std::nullopt;
    parts.push_back(value);
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// Standard Base64 with foreign characters skipped; a wrong padding fails.
std::optional<QByteArray> decode_base64(const std::string& text) {
  QByteArray kept;
  for (char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '+' ||
        ch == '/' || ch == '=')
      kept.append(ch);
  }
  // Counted after the filtering, so line breaks inside the text do no harm, but the padding must
  // be there: "QUI=" passes with 4 characters, "QUI" fails with 3.
  if (kept.size() % 4 != 0) return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

// Changes ASCII letters only, whatever the locale. Digests must be in this form, since download
// compares them as text with the lower-case output of toHex.
std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// The strict reader for signed members: a number is refused, not turned into text as json_text
// does. The reference points into v and lives no longer than it.
const std::string& text_member(const Json& v) {
  if (!v.is_string()) throw Error("Annonce de mise à jour invalide.");
  return v.get_ref<const std::string&>();
}

// The lenient reader for unsigned uses: a missing or null member gives an empty text, and the
// number 2 gives "2".
std::string json_text(const Json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

// Parts compare as numbers, so "1.10" is newer than "1.9", and "1.2.0" is newer than "1.2". Two
// unreadable texts both become the empty sequence, and neither is newer.
bool newer(const std::string& a, const std::string& b) {
  auto pa = version_parts(a).value_or(std::vector<long long>{});
  auto pb = version_parts(b).value_or(std::vector<long long>{});
  return pa > pb;  // lexicographic; a sequence extending the other compares greater
}

std::optional<int64_t> announced_size(const Json& taille) {
  if (taille.is_number_integer()) return taille.get<int64_t>();
  if (taille.is_number_float()) {
    double d = taille.get<double>();
    // The limit lies below the largest int64_t, about 9.22e18, because converting a double outside
    // the range is undefined behaviour. Within it, 1536.9 gives 1536.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return static_cast<int64_t>(std::trunc(d));
  }
  if (taille.is_string()) {
    std::string s = taille.get<std::string>();
    size_t b = s.find_first_not_of(" \t\r\n\f\v");
    size_t e = s.find_last_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return std::nullopt;
    std::string_view digits(s.data() + b, e - b + 1);
    // from_chars refuses a leading "+", so one is removed first. " +1024\n" thus gives 1024, while
    // "1024 o" fails because the parse stops before the end.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::string payload(const Json& version, const Json& url, const Json& sha256, const Json& taille) {
  // The size is signed as a converted integer, so 1024, 1024.0 and "1024" all give the same bytes.
  auto size = announced_size(taille);
  if (!size) throw Error("Taille de mise à jour invalide.");
  // A sorted, plain JSON object: nlohmann::json keeps its keys in code-point order, and its
  // ASCII output escapes exactly as the maker's signer does.
  nlohmann::json signed_text = {{"sha256", lower(text_member(sha256))},
                                {"taille", *size},
                                {"url", text_member(url)},
                                {"version", text_member(version)}};
  // -1 puts everything on one line without spaces, and true escapes what is not ASCII. The
  // signature covers these exact bytes, so any change of key name, spacing or letter case makes
  // valid signatures fail.
  return signed_text.dump(-1, ' ', true);
}

namespace {
std::mutex key_mutex;
std::string& key_value() {
  // Starts as the built-in key; set_update_public_key replaces it for the run. Access needs
  // key_mutex.
  static std::string key = PUBLIC_KEY_B64;
  return key;
}
}  // namespace

std::string update_public_key() {
  std::lock_guard lock(key_mutex);
  return key_value();
}

void set_update_public_key(const std::string& key_b64) {
  std::lock_guard lock(key_mutex);
  key_value() = key_b64;
}

bool verified(const Json& info) {
  return verify_announcement(info).has_value();
}

bool verified(const Json& info, const std::string& public_key_b64) {
  return verify_announcement(info, public_key_b64).has_value();
}

std::optional<VerifiedAnnouncement> verify_announcement(const Json& info) {
  return verify_announcement(info, update_public_key());
}

std::optional<VerifiedAnnouncement> verify_announcement(const Json& info, const std::string& public_key_b64) {
  // Whatever payload or text_member throws for a malformed member ends in the catch-all below and
  // counts as not verified.
  try {
    if (!info.is_object()) return std::nullopt;
    // Presence is checked first because operator[] on a const JSON object has undefined behaviour
    // for a missing key.
    for (const char* key : {"version", "lien", "sha256", "taille", "sig"})
      if (!info.contains(key)) return std::nullopt;
    std::string message = payload(info["version"], info["lien"], info["sha256"], info["taille"]);
    auto key = decode_base64(public_key_b64);
    auto sig = decode_base64(text_member(info["sig"]));
    if (!key || !sig || !ed25519_verify(*key, message, *sig)) return std::nullopt;
    // Filled from the same members the signed message was built from, and only after the signature
    // held. The private constructor is open to this overload alone; the others delegate to it.
    VerifiedAnnouncement v;
    v.version_ = text_member(info["version"]);
    v.url_ = text_member(info["lien"]);
    v.sha256_ = lower(text_member(info["sha256"]));
    // Cannot be empty here: payload has already converted the same value and throws when it does
    // not convert.
    v.size_ = *announced_size(info["taille"]);
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

std::string updates_dir() {
  return data_file("mises_a_jour");
}

std::string installer_path(const std::string& version) {
  return (fs::path(updates_dir()) / (SETUP_PREFIX + version + ".exe")).string();
}

std::string sha256_file(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) throw Error(file.errorString().toStdString());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  while (true) {
    // Read in blocks of 1 MiB, so that a large installer is never held in memory whole.
    QByteArray block = file.read(1048576);
    if (block.isEmpty()) break;
    hash.addData(block);
  }
  return hash.result().toHex().toStdString();
}

void cleanup(const std::string& keep_version) {
  std::error_code ec;
  fs::directory_iterator it(updates_dir(), ec);
  // A folder that does not exist yet, or cannot be listed, leaves nothing to clean.
  if (ec) return;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 tests only the start of the name. Partial files match as
    // well, since ".part" is added at the end.
    if (name.rfind(SETUP_PREFIX, 0) != 0) continue;
    // The version is looked for anywhere in the name: keeping "1.2" keeps its installer and its
    // partial file, but also the installer of "1.2.1".
    if (!keep_version.empty() && name.find(keep_version) != std::string::npos) continue;
    std::error_code rm;
    fs::remove(entry.path(), rm);  // a file in use stays; the next check tries again
  }
}

// Refuses a bad version or link before touching the disk, reuses an installer that already
// matches, and otherwise streams to a partial file, compares and renames. It throws on every
// failure, so a returned path names a file whose size and digest matched.
std::string download(const VerifiedAnnouncement& info, const ProgressFn& progress, const Fetcher& fetch,
                     int timeout_ms) {
  const std::string& version = info.version();
  const std::string& url = info.url();
  const std::optional<int64_t> expected_size = info.size();
  const std::string& expected_sha = info.sha256();
  // The version names a file: dot-separated digits only, so it stays a plain name inside the
  // updates folder whatever the announcement says.
  // (anchored to the very end: "$" alone would let a final line break through)
  static const QRegularExpression version_form(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
  if (!version_form.match(QString::fromStdString(version)).hasMatch())
    throw Error("Annonce de mise à jour invalide.");
  const QString scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    throw Error("Lien de mise à jour refusé : seuls les liens http et https sont suivis.");
  fs::create_directories(updates_dir());
  std::string final_path = installer_path(version);

  std::error_code ec;
  // Ordered from cheap to costly: the file is hashed only when its size already matches. The test
  // of ec comes after file_size because that call can fail too, for instance if the file has just
  // vanished.
  if (fs::is_regular_file(final_path, ec) &&
      static_cast<int64_t>(fs::file_size(final_path, ec)) == *expected_size && !ec &&
      sha256_file(final_path) == expected_sha)
    return final_path;

  // The final name never stands for an unfinished transfer. The partial name keeps the common
  // prefix, so cleanup can find what an interrupted download left.
  std::string part_path = final_path + ".part";
  std::unique_ptr<QFile> part;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  int64_t count = 0;
  bool too_long = false;
  auto sink = [&](const char* data, size_t size) {
    // A body longer than announced is the wrong file: the transfer stops at once rather than
    // filling the disk up to the end of whatever the link serves.
    if (static_cast<int64_t>(size) > *expected_size - count) {
      // The flag tells the handler below that the refusal came from here, whatever exception the
      // fetcher lets out. With 1000 bytes announced and 900 received, a block of 150 is refused
      // before any of it is written.
      too_long = true;
      throw Error(DOWNLOAD_MISMATCH);
    }
    if (!part) {  // created only once the response has arrived
      part = std::make_unique<QFile>(QString::fromStdString(part_path));
      if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(part->errorString().toStdString());
    }
    if (part->write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
      throw Error(part->errorString().toStdString());
    // Hashed on the way through, so the finished file need not be read again.
    hash.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
    count += static_cast<int64_t>(size);
    if (progress) progress(count, *expected_size);
  };
  auto discard_part = [&] {
    // Closes the file before the removal, as Windows does not normally delete a file that is still
    // open.
    part.reset();
    fs::remove(part_path);  // throws its own error when the deletion fails
  };
  try {
    // A given fetcher replaces the HTTP GET entirely and receives no time-out. For the default
    // one, the larger value is taken so that a timeout_ms above the usual deadline is not cut
    // short by it.
    if (fetch)
      fetch(url, sink);
    else
      http_get_stream_ms(url, timeout_ms, sink, std::max(timeout_ms, DOWNLOAD_DEADLINE_MS));
  } catch (...) {
    // Only a refused body is dropped here; a broken transfer leaves its partial file to cleanup.
    if (!too_long) throw;
    discard_part();
    throw Error(DOWNLOAD_MISMATCH);
  }
  if (!part) {  // an empty body still leaves its (empty) partial file to compare
    part = std::make_unique<QFile>(QString::fromStdString(part_path));
    if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw Error(part->errorString().toStdString());
  }
  // Flushes what is still buffered and releases the file, which the rename below needs.
  part->close();
  // A count that differs here means a body that ended early, since a longer one was stopped in the
  // sink. The digest catches a body of the right length with other content.
  if (count != *expected_size || hash.result().toHex().toStdString() != expected_sha) {
    discard_part();
    throw Error(DOWNLOAD_MISMATCH);
  }
  // Both names are in the same folder, and the rename replaces an older installer that failed the
  // check at the start.
  fs::rename(part_path, final_path);
  return final_path;
}

UpdateDecision decide_update(const Json& reply, const Json& config, const std::string& running_version) {
  UpdateDecision d;
  if (!reply.is_object()) return d;
  // Decided before the version tests, so it applies even when no update is offered. Both sides
  // compare as text: 3 and "3" are equal, and null equals a missing value. A reply without "chat"
  // leaves the setting alone.
  if (reply.contains("chat")) {
    std::string announced = json_text(reply, "chat");
    std::string stored = config.is_object() ? json_text(config, settings::PET_RELEASE.key) : std::string();
    if (announced != stored) d.pet_release = announced.empty() ? Json(nullptr) : Json(announced);
  }
  std::string version = json_text(reply, "version");
  if (version.empty() || json_text(reply, "lien").empty()) return d;
  if (!newer(version, running_version)) return d;
  // Compared as exact text, so ignoring "1.2" does not silence "1.2.0" or any later version.
  if (config.is_object() && json_text(config, settings::UPDATE_IGNORED.key) == version) return d;
  d.offer_version = version;
  return d;
}

UpdateOfferTexts update_offer_texts(const Json& reply, const std::string& version,
                                    const std::string& running_version, bool is_verified) {
  UpdateOfferTexts t;
  t.title = "Nouvelle version";
  t.text = "🆕 Sollvanta " + version + " est disponible (vous avez la " + running_version + ").";
  QString notes = QString::fromStdString(json_text(reply, "notes")).trimmed();
  if (notes.size() > UPDATE_NOTES_MAX) {
    qsizetype end = UPDATE_NOTES_MAX;
    // Sizes count UTF-16 units. If the unit at index 2999 opens a surrogate pair, its other half
    // would fall outside the cut, so the text ends after 2999 units.
    if (notes.at(end - 1).isHighSurrogate()) --end;  // never half a character
    notes = notes.left(end) + QStringLiteral("…");
  }
  t.notes = notes.toStdString();
  // Only this branch sets install_label; for an unverified announcement it stays empty.
  if (is_verified) {
    t.informative = "La mise à jour se télécharge et s'installe toute seule (vérifiée, signée par l'auteur).";
    t.install_label = "⬇️ Mettre à jour maintenant";
  } else {
    // An announcement we cannot verify offers nothing to download or open: its link could lead
    // anywhere.
    t.informative =
        "Cette annonce n'a pas pu être vérifiée\u00a0: rien n'est téléchargé. Installez la nouvelle version "
        "depuis le site officiel de Sollvanta, par-dessus la version actuelle\u00a0: vos fiches et votre "
        "progression sont conservées.";
  }
  return t;
}

}  // namespace korvane

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/server/http.h"
#include "core/storage/fiche.h"

namespace korvane {

// The maker's Ed25519 public key (32 bytes, standard Base64). No key is configured in this build,
// so that no announcement verifies until the maker's own key is set here; an announcement that
// does not verify never leads to an installation.
inline constexpr const char* PUBLIC_KEY_B64 = "";

// True when version a is newer than b: dot-separated whole numbers compared from the left, a
// sequence that extends the other being the greater. A text with a part that is not a whole
// number counts as the empty sequence, older than every valid version.
bool newer(const std::string& a, const std::string& b);

// The bytes the maker signs: compact JSON of sha256 (lower case), taille (integer), url and
// version, keys in code-point order, pure ASCII escaping. Throws korvane::Error when the size
// does not convert or a member is not text.
std::string payload(const Json& version, const Json& url, const Json& sha256, const Json& taille);

// The announced size as a whole number of bytes: integral numbers as they are, fractions
// truncated, decimal text parsed; nothing for any other value.
std::optional<int64_t> announced_size(const Json& taille);

// The key announcements are checked against: PUBLIC_KEY_B64 unless set otherwise for the run.
std::string update_public_key();
void set_update_public_key(const std::string& key_b64);

// The four signed members of an announcement whose signature held. Only verify_announcement makes
// one, so a download can only ever start from an announcement the maker signed.
class VerifiedAnnouncement {
 public:
  const std::string& version() const { return version_; }
  const std::string& url() const { return url_; }
  const std::string& sha256() const { return sha256_; }  // lower case
  int64_t size() const { return size_; }

 private:
  VerifiedAnnouncement() = default;
  friend std::optional<VerifiedAnnouncement> verify_announcement(const Json& info,
                                                                 const std::string& public_key_b64);
  std::string version_, url_, sha256_;
  int64_t size_ = 0;
};

// The announcement's signed members when it is complete and its "sig" is a valid Ed25519
// signature of its payload under the given public key (update_public_key() by default); none
// otherwise. Never throws.
std::optional<VerifiedAnnouncement> verify_announcement(const Json& info);
std::optional<VerifiedAnnouncement> verify_announcement(const Json& info, const std::string& public_key_b64);
bool verified(const Json& info);
bool verified(const Json& info, const std::string& public_key_b64);

// "mises_a_jour" in the data folder, and the installer of one version inside it.
std::string updates_dir();
std::string installer_path(const std::string& version);
// SHA-256 of a file as 64 lower-case hex digits; throws korvane::Error when it cannot be read.
std::string sha256_file(const std::string& path);

// Deletes every "Sollvanta-Setup-*" file of the updates folder (except the names that contain
// keep_version when it is not empty); a file that cannot be deleted is skipped.
void cleanup(const std::string& keep_version = {});

using ProgressFn = std::function<void(int64_t done, int64_t total)>;
// Streams the body of a GET to the sink, block by block; throws korvane::Error on a transport
// failure or a status other than success.
using Fetcher = std::function<void(const std::string& url, const BodySink& sink)>;

inline constexpr const char* DOWNLOAD_MISMATCH =
    "Le fichier téléchargé ne correspond pas à la version signée (téléchargement incomplet ou "
    "modifié). Réessayez plus tard.";

// The time-out of each blocking step of the installer's transfer (connecting, each read).
inline constexpr int DOWNLOAD_TIMEOUT_MS = 60000;
// The longest a whole transfer of the installer may last, however slowly its bytes come.
inline constexpr int DOWNLOAD_DEADLINE_MS = 3600000;

// Fetches the announced installer into the updates folder and returns its path; a file already
// there with the announced size and digest is returned without any request. The file is kept
// only when its size and SHA-256 are the announced ones; a body that passes the announced size
// is cut off at that block, its partial file deleted, and DOWNLOAD_MISMATCH thrown. Only http and
// https links are fetched, and only a version of dot-separated digits names a file. The fetcher
// defaults to an HTTP GET (user agent "Korvane/1.0", timeout_ms per operation). Runs on a worker
// thread.
std::string download(const VerifiedAnnouncement& info, const ProgressFn& progress = {},
                     const Fetcher& fetch = {}, int timeout_ms = DOWNLOAD_TIMEOUT_MS);

// What the update check decides from one announcement, before the student is asked anything.
struct UpdateDecision {
  // Set when the configuration's "pet_release" must change: the new value (text, or null).
  std::optional<Json> pet_release;
  // The version to offer; empty when nothing is offered.
  std::string offer_version;
};
UpdateDecision decide_update(const Json& reply, const Json& config, const std::string& running_version);

// The most of an announcement's notes the offer shows: what a box's scrolled text reads at a
// glance. Longer notes are cut there and end with "…".
inline constexpr int UPDATE_NOTES_MAX = 3000;

// The texts of the offer box: `notes` are the announcement's own (trimmed, cut to
// UPDATE_NOTES_MAX, empty when it has none), shown above `informative`, the install sentence.
struct UpdateOfferTexts {
  std::string title, text, notes, informative, install_label;
};
UpdateOfferTexts update_offer_texts(const Json& reply, const std::string& version,
                                    const std::string& running_version, bool is_verified);

}  // namespace korvane

#pragma once

#include <string>
#include <utility>

#include "core/server/updater.h"
#include "core/storage/fiche.h"

namespace korvane {

// The base address of the maker's server without a trailing "/"; empty when none is set. No
// address is built in: the configuration's "server_url" (read once by load) or set_server_url
// sets it for the run.
std::string server_url();
void set_server_url(const std::string& url);

// Takes the configuration's "server_url" as the address of the run when it is a usable one: https,
// or http to 127.0.0.1 only (a loopback double); anything else leaves the address as it was.
void load(const Json& config);
bool acceptable_server_url(const std::string& url);

// POSTs body as JSON to server_url() + path: (status, reply). Never throws for the network: no
// address, no answer or an unusable one give status 0 or the error status with a failure reply
// {"ok": false, "erreur": ...}. Blocking: call it on a worker thread.
std::pair<int, Json> _post(const std::string& path, const Json& body, int timeout_s = 12);
inline constexpr const char* NO_SERVER_TEXT = "Le serveur Sollvanta n'est pas configuré.";
inline constexpr const char* NO_CONNECTION_TEXT = "Pas de connexion internet (ou serveur injoignable).";

// The 16 upper-case hexadecimal characters that identify this PC to the server.
std::string machine_id();
std::string machine_id_of(const std::string& guid);

// The student's account key, kept sealed by the local vault in the file given, bound to the
// server address in force when it was kept: read back under another address, it is no key.
void keep_account_key(const std::string& file, const std::string& key);
std::string account_key(const std::string& file);
// Removes the kept key; throws FileError when the file stays.
void forget_account_key(const std::string& file);
// The file of this installation (in the data folder, outside every backup).
std::string account_key_file();

inline constexpr const char* USER_AGENT = "Korvane/1.0";

// The longest announcement read; the transfer stops as soon as a reply passes it.
inline constexpr size_t ANNOUNCEMENT_MAX_BYTES = 1048576;

// GET "/version" on the maker's server: the announcement when its "ok" is true, else an empty
// object (no address, network error, error status, longer than ANNOUNCEMENT_MAX_BYTES, not JSON
// or nested deeper than the data files may be, "ok" not true). Blocking: call it on a worker
// thread.
Json latest_version(int timeout_s = 8);

// A blocking HTTP GET that streams the body to the sink. The time-out ends a transfer silent that
// long and bounds the whole exchange too, unless deadline_ms gives the whole exchange a longer
// one; a stop of the thread ends it at once. Throws korvane::Error on a transport failure or a
// status other than success, and what the sink throws.
void http_get_stream(const std::string& url, int timeout_s, const BodySink& sink);
void http_get_stream_ms(const std::string& url, int timeout_ms, const BodySink& sink, int deadline_ms = 0);

// The bytes of a request body as the maker's server reads them: one line, ", " and ": " between
// tokens, every character beyond ASCII as a \u escape. The local-network announcement is written
// the same way.
std::string request_text(const Json& body);

}  // namespace korvane

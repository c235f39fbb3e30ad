/*
 * Holds the server address for the run and builds the program's exchanges with that server on it:
 * a JSON POST, a streamed GET and the version announcement. load or set_server_url must have
 * stored an address first; without one, _post answers with a failure reply and latest_version with
 * an empty object. Both kinds of request go through http_request, but _post reports trouble in its
 * return value while the streamed GET throws, which latest_version turns back into an empty
 * object. The same address is sealed into the kept account key, so changing it makes that key
 * unreadable.
 */
#include "core/server/server_link.h"

#include <QUrl>
#include <mutex>
#include <optional>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/server/http.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/securestore.h"

namespace korvane {

namespace {

// Guards url_value(), which must not be touched without it. Being local statics, both are built on
// first use and do not depend on the start-up order of other files.
std::mutex& url_mutex() {
  static std::mutex m;
  return m;
}
std::string& url_value() {
  static std::string url;
  return url;
}

// Bounds the replies of _post only; a streamed GET leaves any limit to its sink.
constexpr size_t REPLY_MAX_BYTES = 4 * 1048576;
constexpr const char* SERVER_NAME = "Le serveur Sollvanta";
// Put in front of the machine's own id before hashing; never to change, or every PC gets a new id.
constexpr const char* ID_PREFIX = "SOLVNT01";

Json failure(const std::string& text) {
  return Json{{"ok", false}, {"erreur", text}};
}

// Nothing means "not readable as JSON", which stays distinct from a reply that is a valid JSON
// null.
std::optional<Json> parse_reply(const std::string& body) {
  try {
    return parse_json(body);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::string server_url() {
  std::lock_guard lock(url_mutex());
  return url_value();
}

void set_server_url(const std::string& url) {
  std::string u = url;
  while (!u.empty() && u.back() == '/') u.pop_back();
  std::lock_guard lock(url_mutex());
  url_value() = u;
}

bool acceptable_server_url(const std::string& text) {
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

void load(const Json& config) {
  if (!config.is_object()) return;
  auto it = config.find(settings::SERVER_URL.key);
  if (it == config.end() || !it->is_string()) return;
  const std::string url = it->get<std::string>();
  if (!url.empty() && acceptable_server_url(url)) set_server_url(url);
}

std::pair<int, Json> _post(const std::string& path, const Json& body, int timeout_s) {
  // Read once, so that a change of address during the call cannot affect the request.
  const std::string base = server_url();
  if (base.empty()) return {0, failure(NO_SERVER_TEXT)};
  HttpRequest request;
  request.method = "POST";
  request.url = base + path;
  request.headers = {{"Content-Type", "application/json"}, {"User-Agent", USER_AGENT}};
  request.body = request_text(body);
  request.timeout_ms = timeout_s * 1000;
  request.max_bytes = REPLY_MAX_BYTES;
  request.service = SERVER_NAME;
  // The body may carry the account key: it goes to this address and nowhere a reply points to.
  request.redirects = HttpRedirects::none;
  const HttpResult r = http_request(request);
  // An HTTP error status goes on, because its body may hold the server's own explanation. Other
  // outcomes, a reply over the size limit included, are reported as no connection.
  if (r.status == 0 || (r.outcome != HttpOutcome::ok && r.outcome != HttpOutcome::status))
    return {0, failure(NO_CONNECTION_TEXT)};
  std::optional<Json> decoded = parse_reply(r.body);
  if (r.outcome == HttpOutcome::ok) {
    if (!decoded) return {0, failure(NO_CONNECTION_TEXT)};
    return {r.status, std::move(*decoded)};
  }
  // An error page that is not JSON still keeps its number: a 502 gives {502, "Erreur du serveur
  // (502)."}. An unreadable body under a success status became status 0 above.
  if (!decoded) return {r.status, failure("Erreur du serveur (" + std::to_string(r.status) + ").")};
  return {r.status, std::move(*decoded)};
}

std::string request_text(const Json& body) {
  return dump_json(body, JsonStyle{.spaced = true, .ascii = true});
}

std::string machine_id_of(const std::string& guid) {
  const std::string text = std::string(ID_PREFIX) + guid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789ABCDEF";
  std::string id;
  // Only the first 8 of the 32 digest bytes are used, high half first: a byte 0xA7 gives "A7",
  // hence 16 characters. Changing the count or the order changes every PC's identifier.
  for (unsigned i = 0; i < 8; ++i) {
    id.push_back(hex[digest[i] >> 4]);
    id.push_back(hex[digest[i] & 15]);
  }
  return id;
}

std::string machine_id() {
  return machine_id_of(machine_guid());
}

std::string account_key_file() {
  return data_file("cle_compte.bin");
}

void keep_account_key(const std::string& file, const std::string& key) {
  // The address goes inside the sealed record, where account_key compares it, so the right address
  // must be in force before this call. Sealing is finished before the file is touched.
  const std::string sealed = protect(dump_json(Json{{"url", server_url()}, {"cle", key}}));
  write_atomically(file, sealed);
}

void forget_account_key(const std::string& file) {
  std::error_code ec;
  // Removing a file that does not exist sets no error, so forgetting an absent key succeeds.
  std::filesystem::remove(file, ec);
  if (ec) throw FileError("suppression de la clé de compte impossible", ec);
}

std::string account_key(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    Json record = parse_json(unprotect(sealed));
    // The last test matters when no address is set: a record kept in that state would otherwise
    // match the equally empty current address.
    if (!record.is_object() || record.value("url", std::string()) != server_url() || server_url().empty())
      return {};
    return record.value("cle", std::string());
  } catch (const Error&) {
    return {};
  }
}

void http_get_stream(const std::string& url, int timeout_s, const BodySink& sink) {
  http_get_stream_ms(url, timeout_s * 1000, sink);
}

void http_get_stream_ms(const std::string& url, int timeout_ms, const BodySink& sink, int deadline_ms) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", USER_AGENT}};
  // With a time-out of 60000 and a deadline of 3600000, the transfer may last an hour but ends
  // after a minute of silence. Without a deadline, one value serves for both limits.
  request.timeout_ms = deadline_ms > 0 ? deadline_ms : timeout_ms;
  request.stall_ms = timeout_ms;
  request.service = SERVER_NAME;
  request.redirects = HttpRedirects::no_less_safe;
  request.sink = sink;
  const HttpResult r = http_request(request);
  switch (r.outcome) {
    case HttpOutcome::ok:
      return;
    case HttpOutcome::cancelled:
      throw Error("Téléchargement interrompu.");
    case HttpOutcome::too_large:
      throw Error(r.error);
    default:
      if (r.status >= 300) throw Error("Réponse du serveur\u00a0: " + std::to_string(r.status));
      throw Error(r.error);
  }
}

Json latest_version(int timeout_s) {
  std::string base = server_url();
  if (base.empty()) return Json::object();
  std::string body;
  Json reply;
  try {
    http_get_stream(base + "/version", timeout_s, [&](const char* d, size_t n) {
      // Written as a subtraction so that nothing can overflow: body never passes the limit. With
      // 1048000 bytes held, 576 remain, and a block of 600 throws before it is appended; the catch
      // below then gives the empty object.
      if (n > ANNOUNCEMENT_MAX_BYTES - body.size()) throw Error("Annonce de mise à jour trop longue.");
      body.append(d, n);
    });
    // The data files' own reader: its depth limit keeps every later walk of the reply shallow.
    reply = parse_json(body);
  } catch (const Error&) {
    return Json::object();
  }
  if (!reply.is_object()) return Json::object();
  auto ok = reply.find("ok");
  // The type is tested before the value is read, so "ok": 1 or "ok": "true" counts as a refusal.
  // The signature is not looked at here; that is the work of verify_announcement.
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) return Json::object();
  return reply;
}

}  // namespace korvane

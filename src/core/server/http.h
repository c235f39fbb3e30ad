#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// Takes a reply's body block by block.
using BodySink = std::function<void(const char* data, size_t size)>;

// What a real reply of the services holds, with room to spare: an AI answer, a list of models, an
// announcement. Beyond it a reply is refused, however long its sender keeps sending.
inline constexpr size_t HTTP_REPLY_MAX_BYTES = 8 * 1048576;

// Which redirects an exchange follows: those within the request's origin (its headers may carry a
// key), none at all, or any that is no less safe than the request (a download's link).
enum class HttpRedirects { same_origin, none, no_less_safe };

// One blocking HTTP exchange, for the remote services the program is a client of. It runs on the
// calling (worker) thread with a network manager and an event loop of its own; TLS is verified.
// It ends at once when a stop of the thread is requested (core/threads/stop.h).
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;        // sent when not empty, or always for "POST"
  int timeout_ms = 30000;  // for the whole exchange, however the bytes trickle in
  int stall_ms = 0;        // ends a transfer silent this long; 0: the whole time-out alone
  // The longest body kept in the result; a body handed to a sink is the sink's to bound.
  size_t max_bytes = HTTP_REPLY_MAX_BYTES;
  // Who answers, as the refusal of a reply too long names it ("Gemini", "Le serveur Sollvanta").
  std::string service = "Le service distant";
  HttpRedirects redirects = HttpRedirects::same_origin;
  // When set, a success body goes here block by block instead of into the result; what it throws
  // ends the exchange and is thrown again by http_request.
  BodySink sink;
};

// How an exchange ended. A host-name lookup failure and an unreachable network mean the computer
// is offline; a refused or reset connection does not. too_large: the body passed max_bytes and the
// transfer was cut there, or a compressed body would have inflated past what Qt allows; cancelled:
// a stop of the thread was requested.
enum class HttpOutcome {
  ok,
  status,
  host_lookup,
  unreachable,
  refused,
  timeout,
  other,
  too_large,
  cancelled
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::other;
  int status = 0;    // the HTTP status, when the server answered
  std::string body;  // the body, also for an error status
  // French for too_large, timeout and cancelled, naming the service; otherwise the transport's own
  // text of the failure.
  std::string error;
};

// A redirect is followed only as `redirects` allows; a redirect it does not follow is the result,
// with its status.
HttpResult http_request(const HttpRequest& request);

// The French text of a reply refused as too long, naming its sender.
std::string too_long_text(const std::string& service, size_t max_bytes);

}  // namespace korvane

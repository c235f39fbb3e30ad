#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvane {

// One blocking HTTP exchange, for the remote services the program is a client of. It runs on the
// calling (worker) thread with a network manager and an event loop of its own; TLS is verified.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;        // sent when not empty, or always for "POST"
  int timeout_ms = 30000;  // for the whole exchange
};

// How an exchange ended. A host-name lookup failure and an unreachable network mean the computer
// is offline; a refused or reset connection does not.
enum class HttpOutcome { ok, status, host_lookup, unreachable, refused, timeout, other };

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::other;
  int status = 0;     // the HTTP status, when the server answered
  std::string body;   // the body, also for an error status
  std::string error;  // the transport's own text for a failure
};

// A redirect is followed only within the origin of the request (scheme, host and port), the only
// place its headers may go; a redirect elsewhere is the result, with its status.
HttpResult http_request(const HttpRequest& request);

}  // namespace korvane

#pragma once

#include <string>

#include "core/server/updater.h"
#include "core/storage/fiche.h"

namespace korvane {

// The base address of the maker's server without a trailing "/"; empty when none is set. No
// address is configured in this build: set_server_url sets it for the run.
std::string server_url();
void set_server_url(const std::string& url);

inline constexpr const char* USER_AGENT = "Korvane/1.0";

// The longest announcement read; the transfer stops as soon as a reply passes it.
inline constexpr size_t ANNOUNCEMENT_MAX_BYTES = 1048576;

// GET "/version" on the maker's server: the announcement when its "ok" is true, else an empty
// object (no address, network error, error status, longer than ANNOUNCEMENT_MAX_BYTES, not JSON
// or nested deeper than the data files may be, "ok" not true). Blocking: call it on a worker
// thread.
Json latest_version(int timeout_s = 8);

// A blocking HTTP GET that streams the body to the sink; timeout_s applies to connecting and to
// each read. Throws korvane::Error on a transport failure or a status other than success.
void http_get_stream(const std::string& url, int timeout_s, const BodySink& sink);

}  // namespace korvane

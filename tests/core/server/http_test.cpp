#include "core/server/http.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "../../support/live_heap.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/threads/stop.h"
#include "loopback.h"

namespace korvane {
namespace {

// Far more than any cap, served only as fast as the client reads it.
constexpr qint64 ENDLESS = qint64(4) << 30;
// All that a refused reply may have cost: the cap, and what was on its way when the client cut it
// (socket buffers, and the blocks Qt's network thread had handed on meanwhile).
constexpr qint64 REFUSED_WITHIN = 256 * 1048576;

HttpResult get(const std::string& url, size_t cap, const std::string& service) {
  HttpRequest request;
  request.url = url;
  request.max_bytes = cap;
  request.service = service;
  request.timeout_ms = 60000;
  return run_client([&] { return http_request(request); });
}

// A reply without end is cut at the cap and refused in French, naming who sent it: the transfer
// stops there instead of gathering the reply (success and error bodies alike, with a length
// announced or none); a reply up to the cap is read whole.
TEST(HttpRequest, RefusesAReplyPastItsCapWithoutGatheringIt) {
  const QByteArray no_length = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  struct Case {
    QByteArray head;
    qint64 fill;
    size_t cap;
    HttpOutcome outcome;
  } cases[] = {
      {LoopbackServer::head("200 OK", ENDLESS), ENDLESS, HTTP_REPLY_MAX_BYTES, HttpOutcome::too_large},
      {no_length, ENDLESS, HTTP_REPLY_MAX_BYTES, HttpOutcome::too_large},
      {LoopbackServer::chunked_head("200 OK"), ENDLESS, HTTP_REPLY_MAX_BYTES, HttpOutcome::too_large},
      {LoopbackServer::head("500 Internal Server Error", ENDLESS), ENDLESS, HTTP_REPLY_MAX_BYTES,
       HttpOutcome::too_large},
      {LoopbackServer::head("200 OK", 1048576), 1048576, 1048576, HttpOutcome::ok},
      {LoopbackServer::head("200 OK", 1048577), 1048577, 1048576, HttpOutcome::too_large},
  };
  for (const auto& c : cases) {
    LoopbackServer::Body body{{}, 'x', c.fill, {}};
    if (c.head.contains("chunked")) body.chunk = 4096;
    LoopbackServer server(c.head, body);
    const HttpResult r = get(server.url(), c.cap, "Mistral");
    EXPECT_EQ(r.outcome, c.outcome) << c.head.toStdString() << c.fill;
    if (c.outcome == HttpOutcome::ok) {
      EXPECT_EQ(r.body, std::string(size_t(c.fill), 'x'));
      continue;
    }
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.error, "Mistral a envoyé une réponse trop longue (plus de " +
                           std::to_string(c.cap / 1048576) + " Mo)\u00a0: elle est refusée.");
    if (TRANSFER_BOUNDS_HOLD)
      EXPECT_LT(server.body_sent(), REFUSED_WITHIN) << "the transfer went on past the cap";
  }
}

// A chunked reply without end, read more slowly than it comes, holds the heap to a few megabytes
// however small or large its chunks and whether the request had a body or none: Qt's network
// thread waits on the reader instead of gathering the chunks, and the exchange ends at its deadline,
// told in French.
TEST(HttpRequest, AChunkedReplyWithoutEndHoldsTheHeapBounded) {
  constexpr size_t HELD_WITHIN = 16 * 1048576;
  struct Case {
    const char* method;
    const char* body;
    int chunk;
  } cases[] = {{"GET", "", 1}, {"GET", "", 4096}, {"POST", "{}", 1}, {"POST", "{}", 4096}};
  for (const auto& c : cases) {
    LoopbackServer::Body endless{{}, 'x', ENDLESS, {}};
    endless.chunk = c.chunk;
    LoopbackServer server(LoopbackServer::chunked_head("200 OK"), endless);
    HttpRequest request;
    request.method = c.method;
    request.body = c.body;
    request.url = server.url();
    request.timeout_ms = 3000;
    request.service = "Mistral";
    // Only what the reader is handed counts: before the mend the network thread gathered the
    // chunks without ever handing them on, whatever the reader did with them.
    size_t handed = 0;
    request.sink = [&handed](const char*, size_t n) { handed += n; };
    const size_t before = testing::live_heap_bytes();
    size_t most = before;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample,
                     [&] { most = std::max(most, testing::live_heap_bytes()); });
    sample.start(20);
    const HttpResult r = run_client([&] { return http_request(request); });
    const std::string which = std::string(c.method) + " in chunks of " + std::to_string(c.chunk);
    EXPECT_LT(most - before, HELD_WITHIN) << which;
    EXPECT_GT(handed, 0u) << which;
    EXPECT_EQ(r.outcome, HttpOutcome::timeout) << which;
    EXPECT_EQ(r.error, "Mistral n'a pas répondu à temps (plus de 3\u00a0s)\u00a0: l'échange est abandonné.")
        << which;
  }
}

// A compressed reply that would inflate far past its size is refused in French as Qt's check
// stops it, for a download as for an exchange kept whole.
TEST(HttpRequest, ACompressionBombIsRefusedInFrench) {
  const QByteArray bomb = qCompress(QByteArray(32 * 1048576, '\0'), 9).mid(4);  // a zlib stream
  const QByteArray head =
      "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(bomb.size()) +
      "\r\nConnection: close\r\n\r\n";
  LoopbackServer server(head + bomb);
  set_server_url(server.url());
  std::string told;
  run_client([&] {
    try {
      http_get_stream_ms(server.url(), 10000, [](const char*, size_t) {});
    } catch (const Error& e) {
      told = e.what();
    }
    return 0;
  });
  set_server_url("");
  EXPECT_EQ(told, "Le serveur Sollvanta a envoyé une réponse compressée démesurée\u00a0: elle est refusée.");
}

// A server that sends one byte now and then keeps the transfer time-out from ever running out:
// each client ends at its own deadline all the same, well before the reply is through.
TEST(HttpRequest, EveryClientEndsAtItsDeadlineHoweverSlowlyTheBytesCome) {
  const QByteArray prefix = R"({"ok": true, "version": "1.0.28", "notes": ")";
  LoopbackServer::Body body{prefix, ' ', 60, "\"}"};
  body.trickle_ms = 100;  // six seconds for the whole reply; every client below has one
  std::string download_told;
  struct Case {
    const char* client;
    std::function<bool()> call;  // whether the client ended without the whole reply
  } cases[] = {
      {"_post", [] { return _post("/amis", Json::object(), 1).first == 0; }},
      {"latest_version", [] { return latest_version(1).empty(); }},
      {"http_get_stream_ms",
       [&download_told] {
         std::string got;
         try {
           http_get_stream_ms(server_url() + "/x", 1000, [&](const char* d, size_t n) { got.append(d, n); });
         } catch (const Error& e) {
           download_told = e.what();
           return true;
         }
         return false;
       }},
  };
  for (const auto& c : cases) {
    LoopbackServer server(LoopbackServer::head("200 OK", body.size()), body);
    set_server_url(server.url());
    EXPECT_TRUE(run_client(c.call)) << c.client;
    EXPECT_LT(server.body_sent(), body.fill_count) << c.client << " waited for the whole reply";
  }
  set_server_url("");
  EXPECT_EQ(
      download_told,
      "Le serveur Sollvanta n'a pas répondu à temps (plus de 1\u00a0s)\u00a0: l'échange est abandonné.");
}

// A download's link is followed where it points, however far, as long as it stays on the web and
// no less safe; a pointer to a file of this computer ends the exchange with its own status.
TEST(HttpRequest, ADownloadFollowsItsLinkOnlyToTheWeb) {
  LoopbackServer target(LoopbackServer::http("200 OK", "installateur"));
  struct Case {
    std::string location;
    HttpOutcome outcome;
    int status;
  } cases[] = {
      {target.url() + "setup.exe", HttpOutcome::ok, 200},
      {"file:///etc/hostname", HttpOutcome::status, 302},
  };
  for (const auto& c : cases) {
    LoopbackServer link("HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(c.location) +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    HttpRequest request;
    request.url = link.url();
    request.redirects = HttpRedirects::no_less_safe;
    std::string got;
    request.sink = [&](const char* d, size_t n) { got.append(d, n); };
    const HttpResult r = run_client([&] { return http_request(request); });
    EXPECT_EQ(r.outcome, c.outcome) << c.location;
    EXPECT_EQ(r.status, c.status) << c.location;
    EXPECT_EQ(got, c.outcome == HttpOutcome::ok ? "installateur" : "") << c.location;
  }
}

// Runs the request on a worker answering `stop`, raises it once the server holds the request, and
// gives what the worker got back.
HttpResult stopped_midway(LoopbackServer& server, const HttpRequest& request) {
  std::atomic<bool> stop{false};
  std::promise<HttpResult> promise;
  auto result = promise.get_future();
  std::thread worker([&] {
    StopScope scope(stop);
    promise.set_value(http_request(request));
  });
  while (!server.request().contains("\r\n\r\n")) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  stop = true;
  // A minute of deadline: only the stop can end the exchange within the wait below.
  const bool ended = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  worker.join();
  EXPECT_TRUE(ended) << "the stop did not end the exchange";
  return result.get();
}

TEST(HttpRequest, AStopOfTheThreadEndsTheExchangeAtOnce) {
  LoopbackServer::Body silent{"{", ' ', 0, {}};
  silent.stall = true;
  LoopbackServer server(LoopbackServer::head("200 OK", 100), silent);
  HttpRequest request;
  request.url = server.url();
  request.timeout_ms = 60000;
  const HttpResult r = stopped_midway(server, request);
  EXPECT_EQ(r.outcome, HttpOutcome::cancelled);

  // Asked to stop already, the thread sends nothing at all.
  LoopbackServer untouched(LoopbackServer::http("200 OK", "{}"));
  request.url = untouched.url();
  std::atomic<bool> stop{true};
  const HttpResult before = run_client([&] {
    StopScope scope(stop);
    return http_request(request);
  });
  EXPECT_EQ(before.outcome, HttpOutcome::cancelled);
  QCoreApplication::processEvents();
  EXPECT_TRUE(untouched.request().isEmpty());
}

}  // namespace
}  // namespace korvane

#include "core/server/server_link.h"

#include <gtest/gtest.h>

#include "loopback.h"

namespace korvane {
namespace {

QByteArray http(const char* status, const QByteArray& body) {
  return LoopbackServer::http(status, body);
}

// The lookup blocks, as it does on its worker thread; the double answers from this thread's loop.
Json lookup() {
  return run_client([] { return latest_version(5); });
}

TEST(LatestVersion, ReadsTheAnnouncementWhenOk) {
  LoopbackServer server(http("200 OK", R"({"ok": true, "version": "1.0.28"})"));
  set_server_url(server.url());  // the trailing "/" is dropped
  EXPECT_EQ(server_url(), server.url().substr(0, server.url().size() - 1));
  Json reply = lookup();
  EXPECT_EQ(reply.value("version", ""), "1.0.28");
  EXPECT_TRUE(server.request().startsWith("GET /version "));
  EXPECT_TRUE(server.request().contains("User-Agent: Korvane/1.0"));
}

TEST(LatestVersion, GivesAnEmptyRecordForEveryFailure) {
  for (QByteArray reply :
       {http("200 OK", R"({"ok": false, "version": "9"})"), http("200 OK", "pas du json"),
        http("500 Internal Server Error", R"({"ok": true, "version": "9"})"), http("200 OK", "[1, 2]")}) {
    LoopbackServer server(reply);
    set_server_url(server.url());
    EXPECT_EQ(lookup(), Json::object()) << reply.toStdString();
  }
  set_server_url("");
  EXPECT_EQ(lookup(), Json::object());
}

// Nested as deep as the data files may be, an announcement is read; deeper, it is refused before
// anything walks it (a copy or a comparison of 100,000 levels overflows the stack).
TEST(LatestVersion, RefusesAnAnnouncementNestedTooDeep) {
  for (int depth : {900, 100000}) {
    QByteArray nested = QByteArray(depth, '[') + QByteArray(depth, ']');
    LoopbackServer server(http("200 OK", R"({"ok": true, "version": "1.0.28", "x": )" + nested + "}"));
    set_server_url(server.url());
    Json reply = lookup();
    EXPECT_EQ(reply.empty(), depth > 1000) << depth;
    if (!reply.empty()) {
      EXPECT_EQ(reply.value("version", ""), "1.0.28");
    }
  }
}

// A reply that passes 1 MB is refused, and the transfer stops there rather than reading all of it.
TEST(LatestVersion, StopsReadingAnAnnouncementPastOneMegabyte) {
  struct Case {
    qint64 padding;
    bool read;
  } cases[] = {{1000000, true}, {128 * 1048576, false}};
  for (const Case& c : cases) {
    LoopbackServer::Body body{R"({"ok": true, "version": "1.0.28", "notes": ")", 'x', c.padding, "\"}"};
    LoopbackServer server(LoopbackServer::head("200 OK", body.size()), body);
    set_server_url(server.url());
    Json reply = lookup();
    EXPECT_EQ(reply.empty(), !c.read) << c.padding;
    if (!c.read) {
      if (TRANSFER_BOUNDS_HOLD) EXPECT_LT(server.body_sent(), 32 * 1048576) << "the transfer went on";
    }
  }
}

}  // namespace
}  // namespace korvane

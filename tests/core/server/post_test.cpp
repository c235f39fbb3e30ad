/*
 * Checks the link to the server at the level of one request: what _post puts on the wire, how its
 * failures come back as a status and a reply, which addresses the configuration may set, and how
 * the machine identifier is formed. Each request goes to a loopback server through run_client,
 * with the address set first, because _post is given just the route. The address is shared by the
 * whole process, so the tests clear it when they are done.
 */
#include <gtest/gtest.h>

#include "core/server/server_link.h"
#include "core/storage/json_format.h"
#include "loopback.h"
#include "platform/machine.h"

namespace korvane {
namespace {

std::pair<int, Json> post(const Json& body) {
  return run_client([&] { return _post("/messages", body, 5); });
}

TEST(Post, SendsAsciiJsonWithTheHeadersToTheRouteUnderTheBase) {
  LoopbackServer server(LoopbackServer::http("200 OK", R"({"ok": true, "messages": []})"));
  // The double's address already ends in "/", so three are removed here; one left over would make
  // the path "//messages".
  set_server_url(server.url() + "//");  // every trailing "/" goes
  Json body = Json::object();
  body["cle"] = "clé";
  body["pc"] = "ABC";
  auto [status, reply] = post(body);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(reply, parse_json(R"({"ok": true, "messages": []})"));
  const QByteArray request = server.request();
  EXPECT_TRUE(request.startsWith("POST /messages HTTP/1.1")) << request.toStdString();
  EXPECT_TRUE(request.contains("Content-Type: application/json"));
  EXPECT_TRUE(request.contains("User-Agent: Korvane/1.0"));
  EXPECT_TRUE(request.endsWith(R"({"cle": "cl\u00e9", "pc": "ABC"})")) << request.toStdString();
  set_server_url("");
}

// An error status keeps its number, with the server's own JSON if it can be read and a text naming
// the status if not. A 200 whose body is not valid JSON, or not valid UTF-8, becomes status 0, the
// same as no connection. Valid JSON of another shape, such as [1, 2], passes through, so callers
// must check what they get.
TEST(Post, TurnsEveryFailureIntoAReply) {
  const Json no_connection = {{"ok", false}, {"erreur", NO_CONNECTION_TEXT}};
  struct Case {
    QByteArray answer;
    int status;
    Json reply;
  } cases[] = {
      {LoopbackServer::http("403 Forbidden", R"({"ok": false, "erreur": "Clé inconnue."})"), 403,
       parse_json(R"({"ok": false, "erreur": "Clé inconnue."})")},
      {LoopbackServer::http("502 Bad Gateway", "<html>proxy</html>"), 502,
       Json{{"ok", false}, {"erreur", "Erreur du serveur (502)."}}},
      {LoopbackServer::http("200 OK", "pas du json"), 0, no_connection},
      {LoopbackServer::http("200 OK", "\"\xff\""), 0, no_connection},
      {LoopbackServer::http("200 OK", "[1, 2]"), 200, parse_json("[1, 2]")},
  };
  for (const auto& c : cases) {
    LoopbackServer server(c.answer);
    set_server_url(server.url());
    auto [status, reply] = post(Json::object());
    EXPECT_EQ(status, c.status) << c.answer.toStdString();
    EXPECT_EQ(reply, c.reply) << c.answer.toStdString();
  }
  // A server that is gone: no answer at all.
  {
    // On the heap so that it can be deleted before the request, while the address in use still
    // points at its port.
    auto* gone = new LoopbackServer(LoopbackServer::http("200 OK", "{}"));
    set_server_url(gone->url());
    delete gone;
    EXPECT_EQ(post(Json::object()), std::make_pair(0, no_connection));
  }
  set_server_url("");
  EXPECT_EQ(post(Json::object()), std::make_pair(0, Json{{"ok", false}, {"erreur", NO_SERVER_TEXT}}));
}

TEST(ServerAddress, OnlyHttpsOrTheLoopbackIsTakenFromTheConfiguration) {
  struct Case {
    const char* url;
    bool taken;
  } cases[] = {
      {"https://serveur.example/api/", true},
      {"http://127.0.0.1:8080", true},
      {"http://serveur.example", false},
      {"http://localhost:80", false},
      {"ftp://serveur.example", false},
      {"https://user:pw@h.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Cleared first, so that an address accepted in the row before cannot pass for this one's
    // result.
    set_server_url("");
    load(Json{{"server_url", c.url}});
    std::string expected = c.taken ? std::string(c.url) : "";
    while (!expected.empty() && expected.back() == '/') expected.pop_back();
    EXPECT_EQ(server_url(), expected) << c.url;
  }
  set_server_url("");
}

TEST(MachineId, SixteenUpperHexFromTheMachineTextWithAFixedPrefix) {
  const std::string id = machine_id();
  ASSERT_EQ(id.size(), 16u);
  for (char c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << id;
  EXPECT_EQ(machine_id(), id);
  // Fixed for good: a change of the prefix would give every PC a new identifier.
  EXPECT_EQ(machine_id_of("0123456789abcdef0123456789abcdef"),
            machine_id_of("0123456789abcdef0123456789abcdef"));
  EXPECT_NE(machine_id_of("a"), machine_id_of("b"));
  // Comparing the function with itself holds under any prefix; this literal is what fails when the
  // derivation changes.
  EXPECT_EQ(machine_id_of("a"), "3A0F407B3A2FF282") << "the prefix changed";
}

}  // namespace
}  // namespace korvane

#include "core/server/server_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>

namespace korvane {
namespace {

// A one-route HTTP double on 127.0.0.1 that answers every request with the given reply.
class LoopbackServer {
 public:
  explicit LoopbackServer(QByteArray status_and_body) : reply_(std::move(status_and_body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        request_ += socket->readAll();
        if (!request_.contains("\r\n\r\n")) return;
        socket->write(reply_);
        socket->disconnectFromHost();
      });
    });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }
  const QByteArray& request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray reply_;
  QByteArray request_;
};

QByteArray http(const char* status, const QByteArray& body) {
  return QByteArray("HTTP/1.1 ") + status +
         "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The lookup blocks, as it does on its worker thread; the double answers from this thread's loop.
Json lookup() {
  auto result = std::async(std::launch::async, [] { return latest_version(5); });
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return result.get();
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

}  // namespace
}  // namespace korvane

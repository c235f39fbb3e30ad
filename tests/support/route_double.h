/*
 * Answers HTTP requests on a loopback port with canned replies, on the event loop of the thread
 * that built it, so a test must keep that loop running. Bytes gather per socket until a request is
 * whole; it is then recorded, and either parked while `hold` is set or answered at once. A reply
 * comes from `handler` when set, otherwise from the route table, and sending it closes the
 * connection.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvane {

// An HTTP double of the maker's server on 127.0.0.1, answering from the test thread's event
// loop: each route gets the reply set for it (404 for any other), and every request is kept.
class RouteDouble {
 public:
  struct Reply {
    QByteArray status = "200 OK";
    QByteArray body = R"({"ok": true})";
    // The connection stays open without a byte sent, so the client ends only by its own timeout or
    // abort.
    bool stall = false;  // never answers
  };
  struct Request {
    std::string method, path;
    QByteArray head, body;
  };

  RouteDouble() {
    // Port 0 lets the system pick a free one; url() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto* buffer = new QByteArray;
        // Freed with the socket, whose readyRead handler is the buffer's only user.
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
          *buffer += socket->readAll();
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          // readyRead may bring only part of a request; what came stays in the buffer for the next
          // signal.
          if (end < 0) return;
          const QByteArray head = buffer->left(end);
          qsizetype length = 0;
          for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
          // With the blank line at 100 and a Content-Length of 12, nothing happens before 116
          // bytes are in. Without that header the length is 0.
          if (buffer->size() < end + 4 + length) return;
          Request r;
          const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
          r.method = first.value(0).toStdString();
          r.path = first.value(1).toStdString();
          r.head = head;
          r.body = buffer->mid(end + 4, length);
          buffer->clear();
          // Recorded before the hold check, so count() sees parked requests too.
          requests.push_back(r);
          if (hold) {
            held_.emplace_back(socket, r);
            return;
          }
          respond(socket, r);
        });
      }
    });
  }

  // The fixed reply of a route.
  void on(const std::string& path, Reply reply) { routes_[path] = std::move(reply); }
  void on(const std::string& path, const QByteArray& body, const QByteArray& status = "200 OK") {
    routes_[path] = Reply{status, body, false};
  }
  // Called instead of the fixed replies when set.
  std::function<Reply(const Request&)> handler;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  // Matches the raw request target exactly, query string included.
  int count(const std::string& path) const {
    int n = 0;
    for (const Request& r : requests) n += r.path == path;
    return n;
  }

  // While set, requests wait unanswered until release().
  bool hold = false;
  void release() {
    hold = false;
    // Emptied before answering, so a handler that sets `hold` again cannot alter the list being
    // walked.
    auto held = std::move(held_);
    held_.clear();
    for (auto& [socket, r] : held)
      if (socket) respond(socket, r);
  }

  std::vector<Request> requests;

 private:
  void respond(QTcpSocket* socket, const Request& r) {
    Reply reply = answer(r);
    if (reply.stall) return;
    socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
    socket->disconnectFromHost();
  }
  // QPointer turns null when a waiting client disconnects and its socket is deleted; release()
  // skips those.
  std::vector<std::pair<QPointer<QTcpSocket>, Request>> held_;

  Reply answer(const Request& r) {
    if (handler) return handler(r);
    auto it = routes_.find(r.path);
    if (it != routes_.end()) return it->second;
    return Reply{"404 Not Found", R"({"ok": false, "erreur": "Route inconnue."})", false};
  }

  QTcpServer server_;
  std::map<std::string, Reply> routes_;
};

}  // namespace korvane

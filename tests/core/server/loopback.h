#pragma once

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace korvane {

// Under ThreadSanitizer our own code runs many times slower while Qt's network thread, built
// without it, reads the socket at full speed: how far a loopback server got before the client cut
// the exchange then tells nothing of the client. Those bounds hold in the plain and the
// address-sanitized runs, which check them; the thread checker looks for races.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool TRANSFER_BOUNDS_HOLD = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool TRANSFER_BOUNDS_HOLD = false;
#else
inline constexpr bool TRANSFER_BOUNDS_HOLD = true;
#endif
#else
inline constexpr bool TRANSFER_BOUNDS_HOLD = true;
#endif

// An HTTP double on 127.0.0.1, answering from the test thread's event loop. Every request gets
// `head` followed by the body: `prefix`, then `fill` repeated `fill_count` times, then `suffix`.
// The filling is handed to the socket a block at a time, only as the client reads, so that a
// client which stops reading stops the transfer too and body_sent() tells how far it went.
struct LoopbackBody {
  QByteArray prefix;
  char fill = ' ';
  qint64 fill_count = 0;
  QByteArray suffix;
  // Keeps the connection open and silent once the filling is sent (a link that stalls).
  bool stall = false;
  // When set, the filling goes one byte at a time, one every trickle_ms (a link that crawls).
  int trickle_ms = 0;
  // When set, the filling goes in chunks of this many bytes, then the last chunk, for a `head`
  // that announces "Transfer-Encoding: chunked" (LoopbackServer::chunked_head).
  int chunk = 0;
  qint64 size() const { return prefix.size() + fill_count + suffix.size(); }
};

class LoopbackServer {
 public:
  using Body = LoopbackBody;

  explicit LoopbackServer(QByteArray head, Body body = {}) : head_(std::move(head)), body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        request_ += socket->readAll();
        if (answering_ || !request_.contains("\r\n\r\n")) return;
        answering_ = true;
        socket->write(head_ + body_.prefix);
        if (body_.trickle_ms > 0)
          trickle(socket);
        else
          feed(socket);
      });
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
        if (body_.trickle_ms == 0) feed(socket);
      });
    });
  }

  // A whole reply given at once: status line, headers and body.
  static QByteArray http(const char* status, const QByteArray& body) {
    return head(status, body.size()) + body;
  }
  static QByteArray head(const char* status, qint64 length) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length) +
           "\r\nConnection: close\r\n\r\n";
  }

  static QByteArray chunked_head(const char* status) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }
  const QByteArray& request() const { return request_; }
  // Bytes of the filling handed to the socket so far.
  qint64 body_sent() const { return filled_; }

 private:
  static constexpr qint64 BLOCK = 65536;

  void feed(QTcpSocket* socket) {
    if (!answering_ || done_ || socket->bytesToWrite() > BLOCK) return;
    if (filled_ < body_.fill_count) {
      if (body_.chunk > 0) {
        feed_chunks(socket);
        return;
      }
      qint64 n = std::min(BLOCK, body_.fill_count - filled_);
      socket->write(QByteArray(n, body_.fill));
      filled_ += n;
      return;
    }
    done_ = true;
    if (body_.stall) return;
    if (body_.chunk > 0) socket->write("0\r\n\r\n");
    socket->write(body_.suffix);
    socket->disconnectFromHost();
  }

  // About a block of the wire, in whole chunks.
  void feed_chunks(QTcpSocket* socket) {
    const qint64 chunks =
        std::min((body_.fill_count - filled_) / body_.chunk, std::max<qint64>(1, BLOCK / body_.chunk));
    if (chunks == 0) {  // the last bytes, shorter than a chunk
      const qint64 n = body_.fill_count - filled_;
      socket->write(QByteArray::number(n, 16) + "\r\n" + QByteArray(n, body_.fill) + "\r\n");
      filled_ += n;
      return;
    }
    const QByteArray one =
        QByteArray::number(body_.chunk, 16) + "\r\n" + QByteArray(body_.chunk, body_.fill) + "\r\n";
    socket->write(one.repeated(chunks));
    filled_ += chunks * body_.chunk;
  }

  void trickle(QTcpSocket* socket) {
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
      if (filled_ < body_.fill_count) {
        socket->write(QByteArray(1, body_.fill));
        ++filled_;
        return;
      }
      timer->stop();
      socket->write(body_.suffix);
      socket->disconnectFromHost();
    });
    timer->start(body_.trickle_ms);
  }

  QTcpServer server_;
  QByteArray head_;
  Body body_;
  QByteArray request_;
  bool answering_ = false;
  bool done_ = false;
  qint64 filled_ = 0;
};

// Runs a blocking client call on another thread while this thread's loop serves the double.
template <class F>
auto run_client(F call) {
  std::promise<decltype(call())> promise;
  auto result = promise.get_future();
  std::thread worker([&] {
    try {
      promise.set_value(call());
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
    // Once the result is there, wakes the loop below.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  return result.get();
}

}  // namespace korvane

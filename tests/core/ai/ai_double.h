#pragma once

// A loopback double of the AI services for the tests: both interfaces (Gemini's REST paths and the
// OpenAI-compatible ones) on 127.0.0.1, replies scripted by a function of the request, every
// request recorded, replies that can be held back, and a fake time for the AI layer.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ai/pacing.h"
#include "core/ai/providers.h"
#include "core/ai/settings.h"
#include "core/storage/json_format.h"

namespace korvane {

struct Seen {
  std::string method, path, body;
  std::map<std::string, std::string> headers;  // names lower-cased
  // The model asked: from a Gemini path, or from a completion body.
  std::string model() const {
    if (auto at = path.find("/models/"); at != std::string::npos) {
      auto end = path.find(':', at);
      return path.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
    }
    try {
      return parse_json(body).value("model", "");
    } catch (...) {
      return {};
    }
  }
};

struct Scripted {
  int status = 200;
  std::string body;
  int delay_ms = 0;     // held back this long on the test thread's timers
  std::string headers;  // more header lines, each ended by "\r\n"
};

class AIDouble {
 public:
  using Script = std::function<Scripted(const Seen&, int call)>;  // call: how many before on this path

  explicit AIDouble(Script script) : script_(std::move(script)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
          *buffer += socket->readAll();
          serve(socket, *buffer);
        });
      }
    });
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  // Every provider pointed at this double.
  void route_all() const {
    set_ai_host("gemini", origin());
    for (const auto& e : OPENAI_COMPAT) set_ai_host(e.provider, origin());
  }
  std::vector<Seen> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t count(const std::string& fragment) const {
    size_t n = 0;
    for (const auto& r : requests())
      if (r.path.find(fragment) != std::string::npos) ++n;
    return n;
  }

 private:
  void serve(QTcpSocket* socket, QByteArray& buffer) {
    for (;;) {
      const int end = buffer.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QList<QByteArray> lines = buffer.left(end).split('\n');
      Seen seen;
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      seen.method = first.value(0).toStdString();
      seen.path = first.value(1).toStdString();
      qsizetype length = 0;
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const std::string name = lines[i].left(colon).trimmed().toLower().toStdString();
        const std::string value = lines[i].mid(colon + 1).trimmed().toStdString();
        seen.headers[name] = value;
        if (name == "content-length") length = std::stoll(value);
      }
      if (buffer.size() < end + 4 + length) return;
      seen.body = buffer.mid(end + 4, length).toStdString();
      buffer.remove(0, end + 4 + length);
      int call = 0;
      {
        std::lock_guard lock(mutex_);
        call = calls_[seen.path]++;
        requests_.push_back(seen);
      }
      const Scripted reply = script_(seen, call);
      const QByteArray bytes = QByteArray("HTTP/1.1 ") + QByteArray::number(reply.status) +
                               " X\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(qsizetype(reply.body.size())) + "\r\n" +
                               QByteArray::fromStdString(reply.headers) + "Connection: close\r\n\r\n" +
                               QByteArray::fromStdString(reply.body);
      QTimer::singleShot(reply.delay_ms, socket, [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
      });
    }
  }

  QTcpServer server_;
  Script script_;
  mutable std::mutex mutex_;
  std::vector<Seen> requests_;
  std::map<std::string, int> calls_;
};

// Time for the AI layer that only moves when asked: sleeps are recorded and, unless frozen, move
// both clocks forward.
class FakeAITime : public AITime {
 public:
  double now() const override {
    std::lock_guard lock(mutex_);
    return mono_;
  }
  double wall() const override {
    std::lock_guard lock(mutex_);
    return wall_;
  }
  void sleep(double s) const override {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(s);
    if (!frozen_) {
      mono_ += s;
      wall_ += s;
    }
  }
  double uniform(double a, double) const override { return a; }
  void advance(double s) {
    std::lock_guard lock(mutex_);
    mono_ += s;
    wall_ += s;
  }
  void freeze() { frozen_ = true; }
  std::vector<double> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  mutable std::mutex mutex_;
  mutable double mono_ = 1000.0;
  mutable double wall_ = 1767225600.0;  // 2026-01-01 00:00 UTC
  mutable std::vector<double> sleeps_;
  bool frozen_ = false;
};

// A Gemini answer whose one part is `text`.
inline std::string gemini_reply(const std::string& text) {
  return dump_json(
      Json{{"candidates", Json::array({{{"content", {{"parts", Json::array({{{"text", text}}})}}}}})}});
}

// Twenty distinct cards per request, numbered on from the earlier requests.
inline std::string cards_reply(int call, int n = 20) {
  Json cards = Json::array();
  for (int i = 0; i < n; ++i)
    cards.push_back({{"type", "qr"}, {"question", "Q" + std::to_string(call * 100 + i)}, {"reponse", "R"}});
  return gemini_reply(dump_json(cards));
}

// Two ways a service keeps a generation waiting: a failure, after which the run rests before
// asking again, and a reply held back for a minute.
struct LongWait {
  const char* what;
  Scripted reply;
};
inline std::vector<LongWait> long_waits() {
  return {{"rest after a 500", {500, "{\"error\": {\"status\": \"INTERNAL\"}}"}},
          {"reply held back", {200, cards_reply(0), 60000}}};
}

// Installs a fresh fake time, forgets the AI state and points every provider at `origin` for one
// test; puts the real time and hosts back after.
class AIScope {
 public:
  AIScope() : time(std::make_shared<FakeAITime>()), previous_(set_ai_time(time)) {
    reset_ai_state();
    std::lock_guard lock(_ai_lock);
    _compat_models.clear();
  }
  ~AIScope() {
    set_ai_time(previous_);
    set_ai_host("gemini", "");
    for (const auto& e : OPENAI_COMPAT) set_ai_host(e.provider, "");
    set_ai_timeouts({});
    reset_ai_state();
  }
  std::shared_ptr<FakeAITime> time;

 private:
  std::shared_ptr<const AITime> previous_;
};

}  // namespace korvane

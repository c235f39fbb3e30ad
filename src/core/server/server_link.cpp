#include "core/server/server_link.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <mutex>

#include "core/error.h"
#include "core/storage/json_format.h"

namespace korvane {

namespace {

std::mutex& url_mutex() {
  static std::mutex m;
  return m;
}
std::string& url_value() {
  static std::string url;
  return url;
}

constexpr qint64 BLOCK = 262144;
constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;

}  // namespace

std::string server_url() {
  std::lock_guard lock(url_mutex());
  return url_value();
}

void set_server_url(const std::string& url) {
  std::string u = url;
  while (!u.empty() && u.back() == '/') u.pop_back();
  std::lock_guard lock(url_mutex());
  url_value() = u;
}

void http_get_stream(const std::string& url, int timeout_s, const BodySink& sink) {
  // A private manager and event loop: this runs on a worker thread, away from the GUI loop.
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(USER_AGENT));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(timeout_s * 1000);
  QNetworkReply* reply = manager.get(request);
  // A bounded buffer: the network waits while the sink is behind, so a sink that refuses a body
  // stops the transfer near where it refused it, however busy this thread is.
  reply->setReadBufferSize(READ_BUFFER_BYTES);
  QEventLoop loop;
  std::string sink_error;
  auto drain = [&] {
    while (reply->bytesAvailable() > 0 && sink_error.empty()) {
      QByteArray block = reply->read(BLOCK);
      if (block.isEmpty()) break;
      try {
        sink(block.constData(), static_cast<size_t>(block.size()));
      } catch (const std::exception& e) {
        sink_error = e.what();
        reply->abort();
      }
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) drain();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (sink_error.empty() && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
    drain();
  QString transport = reply->errorString();
  QNetworkReply::NetworkError error = reply->error();
  reply->deleteLater();
  if (!sink_error.empty()) throw Error(sink_error);
  if (error != QNetworkReply::NoError) throw Error(transport.toStdString());
  if (status < 200 || status >= 300) throw Error("Réponse du serveur : " + std::to_string(status));
}

Json latest_version(int timeout_s) {
  std::string base = server_url();
  if (base.empty()) return Json::object();
  std::string body;
  Json reply;
  try {
    http_get_stream(base + "/version", timeout_s, [&](const char* d, size_t n) {
      if (n > ANNOUNCEMENT_MAX_BYTES - body.size()) throw Error("Annonce de mise à jour trop longue.");
      body.append(d, n);
    });
    // The data files' own reader: its depth limit keeps every later walk of the reply shallow.
    reply = parse_json(body);
  } catch (const Error&) {
    return Json::object();
  }
  if (!reply.is_object()) return Json::object();
  auto ok = reply.find("ok");
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) return Json::object();
  return reply;
}

}  // namespace korvane

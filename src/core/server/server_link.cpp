#include "core/server/server_link.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <mutex>
#include <optional>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/securestore.h"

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
constexpr qint64 REPLY_MAX_BYTES = 4 * 1048576;
// Put in front of the machine's own id before hashing; never to change, or every PC gets a new id.
constexpr const char* ID_PREFIX = "SOLVNT01";

Json failure(const std::string& text) {
  return Json{{"ok", false}, {"erreur", text}};
}

std::optional<Json> parse_reply(const QByteArray& body) {
  try {
    return parse_json(std::string_view(body.constData(), size_t(body.size())));
  } catch (const Error&) {
    return std::nullopt;
  }
}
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

bool acceptable_server_url(const std::string& text) {
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

void load(const Json& config) {
  if (!config.is_object()) return;
  auto it = config.find(settings::SERVER_URL.key);
  if (it == config.end() || !it->is_string()) return;
  const std::string url = it->get<std::string>();
  if (!url.empty() && acceptable_server_url(url)) set_server_url(url);
}

std::pair<int, Json> _post(const std::string& path, const Json& body, int timeout_s) {
  const std::string base = server_url();
  if (base.empty()) return {0, failure(NO_SERVER_TEXT)};
  const std::string text = request_text(body);
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QString::fromStdString(base + path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(USER_AGENT));
  // The body may carry the account key: it goes to this address and nowhere a reply points to.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(timeout_s * 1000);
  QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(text));
  QEventLoop loop;
  QByteArray received;
  bool too_long = false;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    received += reply->readAll();
    if (received.size() > REPLY_MAX_BYTES) {
      too_long = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  if (!too_long) received += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  if (status == 0 || too_long) return {0, failure(NO_CONNECTION_TEXT)};
  std::optional<Json> decoded = parse_reply(received);
  if (status >= 200 && status < 300) {
    if (!decoded) return {0, failure(NO_CONNECTION_TEXT)};
    return {status, std::move(*decoded)};
  }
  if (!decoded) return {status, failure("Erreur du serveur (" + std::to_string(status) + ").")};
  return {status, std::move(*decoded)};
}

std::string request_text(const Json& body) {
  return dump_json(body, JsonStyle{.spaced = true, .ascii = true});
}

std::string machine_id_of(const std::string& guid) {
  const std::string text = std::string(ID_PREFIX) + guid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789ABCDEF";
  std::string id;
  for (unsigned i = 0; i < 8; ++i) {
    id.push_back(hex[digest[i] >> 4]);
    id.push_back(hex[digest[i] & 15]);
  }
  return id;
}

std::string machine_id() {
  return machine_id_of(machine_guid());
}

std::string account_key_file() {
  return data_file("cle_compte.bin");
}

void keep_account_key(const std::string& file, const std::string& key) {
  const std::string sealed = protect(dump_json(Json{{"url", server_url()}, {"cle", key}}));
  write_atomically(file, sealed);
}

void forget_account_key(const std::string& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) throw FileError("suppression de la clé de compte impossible", ec);
}

std::string account_key(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    Json record = parse_json(unprotect(sealed));
    if (!record.is_object() || record.value("url", std::string()) != server_url() || server_url().empty())
      return {};
    return record.value("cle", std::string());
  } catch (const Error&) {
    return {};
  }
}

void http_get_stream(const std::string& url, int timeout_s, const BodySink& sink) {
  http_get_stream_ms(url, timeout_s * 1000, sink);
}

void http_get_stream_ms(const std::string& url, int timeout_ms, const BodySink& sink) {
  // A private manager and event loop: this runs on a worker thread, away from the GUI loop.
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(USER_AGENT));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(timeout_ms);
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
  if (status < 200 || status >= 300) throw Error("Réponse du serveur\u00a0: " + std::to_string(status));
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

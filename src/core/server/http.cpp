#include "core/server/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace korvane {

namespace {

constexpr int MAX_REDIRECTS = 5;

HttpOutcome outcome_of(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::HostNotFoundError:
      return HttpOutcome::host_lookup;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
      return HttpOutcome::unreachable;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
      return HttpOutcome::refused;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return HttpOutcome::timeout;
    default:
      return HttpOutcome::other;
  }
}

}  // namespace

namespace {

// Scheme, host and port alike (a port not written is the scheme's own).
bool same_origin(const QUrl& a, const QUrl& b) {
  auto port = [](const QUrl& u) {
    const QString scheme = u.scheme().toLower();
    return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
  };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

}  // namespace

HttpResult http_request(const HttpRequest& request) {
  QNetworkAccessManager manager;
  QEventLoop loop;
  QUrl url(QString::fromStdString(request.url));
  QByteArray method = QByteArray::fromStdString(request.method);
  QByteArray body = QByteArray::fromStdString(request.body);
  QNetworkReply* reply = nullptr;
  // The transfer time-out restarts with every byte; this one bounds the whole exchange, redirects
  // included.
  bool timed_out = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timed_out = true;
    if (reply) reply->abort();
  });
  limit.start(request.timeout_ms);
  // Redirects are followed here rather than by Qt, which would send the request's headers (an
  // API key among them) to wherever a reply points: only the origin the request was meant for
  // gets them again, and a redirect anywhere else ends the exchange with its own status.
  for (int hops = 0;; ++hops) {
    QNetworkRequest req(url);
    for (const auto& [name, value] : request.headers)
      req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(request.timeout_ms);
    if (reply) reply->deleteLater();
    reply = manager.sendCustomRequest(req, method, body);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (timed_out || hops >= MAX_REDIRECTS) break;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status < 300 || status >= 400 || !location.isValid()) break;
    const QUrl next = url.resolved(location.toUrl());
    if (!same_origin(url, next)) break;
    if (status != 307 && status != 308 && method != "HEAD") {
      method = "GET";
      body.clear();
    }
    url = next;
  }
  limit.stop();

  HttpResult result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  result.status = status.isValid() ? status.toInt() : 0;
  result.body = reply->readAll().toStdString();
  const QNetworkReply::NetworkError error = reply->error();
  reply->deleteLater();
  if (timed_out) {
    result.outcome = HttpOutcome::timeout;
    result.error = "the request timed out after " + std::to_string(request.timeout_ms) + " ms";
  } else if (result.status >= 200 && result.status < 300 && error == QNetworkReply::NoError) {
    result.outcome = HttpOutcome::ok;
  } else if (result.status >= 300) {
    result.outcome = HttpOutcome::status;
    result.error = reply->errorString().toStdString();
  } else {
    result.outcome = outcome_of(error);
    result.error = reply->errorString().toStdString();
    if (result.outcome == HttpOutcome::timeout) result.error += " (timed out)";
  }
  return result;
}

}  // namespace korvane

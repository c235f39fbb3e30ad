#include "core/server/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace korvane {

namespace {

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

HttpResult http_request(const HttpRequest& request) {
  QNetworkAccessManager manager;
  QNetworkRequest req(QUrl(QString::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers)
    req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  req.setTransferTimeout(request.timeout_ms);
  const QByteArray body = QByteArray::fromStdString(request.body);
  QNetworkReply* reply = manager.sendCustomRequest(req, QByteArray::fromStdString(request.method), body);
  QEventLoop loop;
  // The transfer time-out restarts with every byte; this one bounds the whole exchange.
  bool timed_out = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timed_out = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  limit.start(request.timeout_ms);
  if (!reply->isFinished()) loop.exec();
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

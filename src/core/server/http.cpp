#include "core/server/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "core/threads/stop.h"

namespace korvane {

namespace {

constexpr int MAX_REDIRECTS = 5;
// What Qt may hold for a reply that this thread has not read yet: past it the network waits, so
// that a sender faster than this thread costs no memory. Each chunk of a chunked reply travels to
// this thread as a block of its own, so the bound also counts how many may be on their way.
constexpr qint64 READ_BUFFER_BYTES = 64 * 1024;
constexpr qint64 BLOCK = 256 * 1024;
// How often a running exchange looks at the thread's stop flags.
constexpr int STOP_POLL_MS = 10;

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

// Scheme, host and port alike (a port not written is the scheme's own).
bool same_origin(const QUrl& a, const QUrl& b) {
  auto port = [](const QUrl& u) {
    const QString scheme = u.scheme().toLower();
    return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
  };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool success(int status) {
  return status >= 200 && status < 300;
}

// Qt's network thread takes a reply's read buffer size only once it holds the request: a size set
// earlier is lost (a request with a body starts a turn of the event loop later than one without),
// and that thread then parses a chunked reply without end into memory, never pausing to hand
// anything on. Set again once the start is handed over, the size reaches the network thread after
// the request and before any byte of the reply, whichever way the request started.
void bound_reading(QNetworkReply* reply) {
  reply->setReadBufferSize(READ_BUFFER_BYTES);
  QMetaObject::invokeMethod(
      reply, [reply] { reply->setReadBufferSize(READ_BUFFER_BYTES); }, Qt::QueuedConnection);
}

// Whether a redirect from `from` to `to` may be followed as `policy` allows: only to http or https,
// never from https down to http, and within the origin unless any place will do.
bool may_follow(HttpRedirects policy, const QUrl& from, const QUrl& to) {
  const QString scheme = to.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
  switch (policy) {
    case HttpRedirects::none:
      return false;
    case HttpRedirects::same_origin:
      return same_origin(from, to);
    case HttpRedirects::no_less_safe:
      return scheme == QLatin1String("https") ||
             from.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
  }
  return false;
}

// Qt's own check of a compressed reply (one that would inflate far past its size) ends the
// transfer with this error; any other failure of the content is no such refusal.
bool decompression_refused(QNetworkReply::NetworkError error, const QString& text) {
  return error == QNetworkReply::UnknownContentError && text.contains(QLatin1String("Decompression"));
}

// "8 s", "1,5 s", "300 ms".
std::string seconds_text(int ms) {
  if (ms < 1000) return std::to_string(ms) + "\u00a0ms";
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 >= 100) text += "," + std::to_string(ms % 1000 / 100);
  return text + "\u00a0s";
}

HttpResult cancelled_result() {
  HttpResult result;
  result.outcome = HttpOutcome::cancelled;
  result.error = "échange interrompu";
  return result;
}

}  // namespace

std::string too_long_text(const std::string& service, size_t max_bytes) {
  return service + " a envoyé une réponse trop longue (plus de " + std::to_string(max_bytes / 1048576) +
         " Mo)\u00a0: elle est refusée.";
}

HttpResult http_request(const HttpRequest& request) {
  if (stop_requested()) return cancelled_result();
  QNetworkAccessManager manager;
  QEventLoop loop;
  QUrl url(QString::fromStdString(request.url));
  QByteArray method = QByteArray::fromStdString(request.method);
  QByteArray body = QByteArray::fromStdString(request.body);
  QNetworkReply* reply = nullptr;

  // Why the exchange was cut short, if it was: the first reason wins.
  enum class Cut { none, deadline, stopped, too_long, sink } cut = Cut::none;
  std::exception_ptr sink_error;
  auto cut_short = [&](Cut why) {
    if (cut == Cut::none) cut = why;
    if (reply) reply->abort();
  };
  // The transfer time-out restarts with every byte; this one bounds the whole exchange, redirects
  // included.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] { cut_short(Cut::deadline); });
  limit.start(request.timeout_ms);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (stop_requested()) cut_short(Cut::stopped);
  });
  watch.start(STOP_POLL_MS);

  // The body is taken as it comes and counted: a sender without end is cut at the cap, never
  // gathered whole.
  QByteArray kept;
  size_t received = 0;
  auto take = [&] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool to_sink = request.sink && success(status);
    while (cut == Cut::none && reply->bytesAvailable() > 0) {
      const QByteArray block = reply->read(BLOCK);
      if (block.isEmpty()) break;
      if (to_sink) {
        try {
          request.sink(block.constData(), size_t(block.size()));
        } catch (...) {
          sink_error = std::current_exception();
          cut_short(Cut::sink);
        }
        continue;
      }
      received += size_t(block.size());
      if (received > request.max_bytes) {
        cut_short(Cut::too_long);
        break;
      }
      kept += block;
    }
  };

  // Redirects are followed here rather than by Qt, which would send the request's headers (an API
  // key among them) to wherever a reply points, and would start each hop with no read buffer: only
  // the origin the request was meant for gets them again (or any place no less safe, for a
  // download's link), and a redirect anywhere else ends the exchange with its own status.
  for (int hops = 0;; ++hops) {
    QNetworkRequest req(url);
    for (const auto& [name, value] : request.headers)
      req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 refills its receive window whatever this thread has read, so that a sender without end
    // would fill Qt's network thread; HTTP/1.1 waits on the read buffer instead.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setTransferTimeout(request.stall_ms > 0 ? request.stall_ms : request.timeout_ms);
    if (reply) reply->deleteLater();
    kept.clear();
    received = 0;
    // A request without a body goes without one: not even an empty one.
    reply = body.isEmpty() && method != "POST" ? manager.sendCustomRequest(req, method)
                                               : manager.sendCustomRequest(req, method, body);
    bound_reading(reply);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (cut != Cut::none) break;
    take();
    if (cut != Cut::none || hops >= MAX_REDIRECTS) break;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status < 300 || status >= 400 || !location.isValid()) break;
    const QUrl next = url.resolved(location.toUrl());
    if (!may_follow(request.redirects, url, next)) break;
    if (status != 307 && status != 308 && method != "HEAD") {
      method = "GET";
      body.clear();
    }
    url = next;
  }
  limit.stop();
  watch.stop();
  if (sink_error) std::rethrow_exception(sink_error);
  if (cut == Cut::stopped) return cancelled_result();

  HttpResult result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  result.status = status.isValid() ? status.toInt() : 0;
  const QNetworkReply::NetworkError error = reply->error();
  const QString error_text = reply->errorString();
  reply->deleteLater();
  if (cut == Cut::too_long) {
    result.outcome = HttpOutcome::too_large;
    result.error = too_long_text(request.service, request.max_bytes);
    return result;
  }
  if (decompression_refused(error, error_text)) {
    result.outcome = HttpOutcome::too_large;
    result.error = request.service + " a envoyé une réponse compressée démesurée\u00a0: elle est refusée.";
    return result;
  }
  result.body = kept.toStdString();
  if (cut == Cut::deadline) {
    result.outcome = HttpOutcome::timeout;
    result.error = request.service + " n'a pas répondu à temps (plus de " + seconds_text(request.timeout_ms) +
                   ")\u00a0: l'échange est abandonné.";
  } else if (success(result.status) && error == QNetworkReply::NoError) {
    result.outcome = HttpOutcome::ok;
  } else if (result.status >= 300) {
    result.outcome = HttpOutcome::status;
    result.error = error_text.toStdString();
  } else {
    result.outcome = outcome_of(error);
    result.error = error_text.toStdString();
    if (result.outcome == HttpOutcome::timeout)
      result.error = request.service + " n'a pas répondu à temps (rien reçu pendant " +
                     seconds_text(request.stall_ms > 0 ? request.stall_ms : request.timeout_ms) +
                     ")\u00a0: l'échange est abandonné.";
  }
  return result;
}

}  // namespace korvane

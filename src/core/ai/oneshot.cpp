/*
 * Serves one HTML page once from a short-lived server on the loopback address, and builds a page
 * that sends the browser on to a URL. The constructor starts listening, accept gives each
 * connection a buffer and an idle timer, and read answers the first GET with the expected Host,
 * then closes the server. The object deletes itself once the answer has left or the deadline
 * passes, so it must be created with new and its pointer not relied on afterwards.
 */
#include "core/ai/oneshot.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "core/error.h"

namespace korvane {

bool web_address(const QString& url) {
  const QUrl u(url);
  const QString scheme = u.scheme().toLower();
  return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !u.host().isEmpty();
}

QString html_escape(const QString& text) {
  QString out = text;
  // The ampersand goes first; done later, it would escape the entities just made and turn "&lt;"
  // into "&amp;lt;".
  out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  out.replace(QLatin1Char('\''), QLatin1String("&#x27;"));
  return out;
}

QByteArray script_literal(const QString& text) {
  QByteArray out = "\"";
  for (const QChar c : text) {  // UTF-16 units: beyond U+FFFF this gives the surrogate pair
    const char16_t u = c.unicode();
    switch (u) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u >= 0x7f || u == '<' || u == '>' || u == '&')
          out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0')).toLatin1();
        else
          out += char(u);
    }
  }
  out += '"';
  return out;
}

// The URL appears twice, each time escaped for its place: as an HTML attribute and as a script
// string. The link remains usable if the script does not run.
QByteArray redirect_page(const QString& url) {
  return QString(QStringLiteral("<!doctype html><meta charset='utf-8'><title>Sollvanta</title><p "
                                "style='font-family:sans-serif'>Ouverture… <a href=\"") +
                 html_escape(url) + QStringLiteral("\">continuer</a></p><script>location.replace("))
             .toUtf8() +
         script_literal(url) + QByteArray(");</script>");
}

QString percent_encode(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

OneShotPage::OneShotPage(QByteArray body, int deadline_ms, int idle_ms)
    : body_(std::move(body)), server_(new QTcpServer(this)), deadline_(new QTimer(this)), idle_ms_(idle_ms) {
  // Port 0 lets the system pick a free one, which port() then reports.
  if (!server_->listen(QHostAddress::LocalHost, 0)) throw Error("Impossible d'ouvrir la page locale.");
  QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
  deadline_->setSingleShot(true);
  QObject::connect(deadline_, &QTimer::timeout, this, [this] { close_all(); });
  deadline_->start(deadline_ms);
}

quint16 OneShotPage::port() const {
  return server_->serverPort();
}

QString OneShotPage::address() const {
  return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + QStringLiteral("/sollvanta");
}

bool OneShotPage::listening() const {
  return server_->isListening();
}

void OneShotPage::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    if (served_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The timer is the socket's child and goes with it. It is never restarted, so it limits the
    // connection's whole life, not the gap between two reads.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(idle_ms_);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [this, socket, buffer] { read(socket, *buffer); });
  }
}

void OneShotPage::read(QTcpSocket* socket, QByteArray& buffer) {
  if (served_) return;
  buffer += socket->readAll();
  // A request may arrive in pieces, so nothing is parsed before the blank line that ends the
  // headers. A client that sends more than 65536 bytes without one is cut off.
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    if (buffer.size() > 65536) socket->abort();
    return;
  }
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  QByteArray host;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "host")
      host = lines[i].mid(colon + 1).trimmed();
  }
  // Another Host is a page of some other site asking through the browser: it gets nothing.
  const QByteArray own = "127.0.0.1:" + QByteArray::number(port());
  // A refused request leaves served_ false and the server open, so the right one can still come
  // before the deadline.
  if (first.value(0) != "GET" || host != own) {
    socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    return;
  }
  socket->write(
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
      "Content-Length: " +
      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
  socket->disconnectFromHost();
  served_ = true;
  server_->close();
  // Left running, the deadline could call close_all and abort the socket while the answer is still
  // being sent.
  deadline_->stop();
  // The page goes once its answer has left, or when the idle timer drops a client that lingers.
  if (socket->state() == QAbstractSocket::UnconnectedState)
    deleteLater();
  else
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
}

void OneShotPage::close_all() {
  deadline_->stop();
  server_->close();
  // Accepted sockets are children of the server, and findChildren searches the whole tree below
  // this object, so it reaches them.
  for (QTcpSocket* s : findChildren<QTcpSocket*>()) s->abort();
  deleteLater();
}

}  // namespace korvane

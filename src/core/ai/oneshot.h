#pragma once

// A page served once on 127.0.0.1 that sends the browser on to a long address: a long link handed
// to the system may be cut, a short local one is not.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace korvane {

inline constexpr int LONG_URL = 2000;
inline constexpr int PAGE_DEADLINE_MS = 60000;
inline constexpr int PAGE_IDLE_MS = 3000;

// Whether `url` is an http or https address, the only ones the program hands to a browser.
bool web_address(const QString& url);
// "&", "<", ">", '"' and "'" as HTML entities.
QString html_escape(const QString& text);
// A JSON string literal, ASCII only, with "<", ">" and "&" as \u escapes so that no address can
// close the script it stands in.
QByteArray script_literal(const QString& text);
// The page that opens `url`.
QByteArray redirect_page(const QString& url);
// RFC 3986: everything but letters, digits and "-._~" as %XX of its UTF-8 bytes.
QString percent_encode(const QString& text);

// Listens on 127.0.0.1 (a port of the system's choice), answers the first GET whose Host is this
// very address with the page, then closes; closes too at the deadline, whatever connections are
// open. A connection that sends no request within PAGE_IDLE_MS is dropped. Deletes itself once
// closed.
class OneShotPage : public QObject {
 public:
  // Throws Error when nothing can listen.
  explicit OneShotPage(QByteArray body, int deadline_ms = PAGE_DEADLINE_MS, int idle_ms = PAGE_IDLE_MS);
  quint16 port() const;
  QString address() const;
  bool listening() const;
  QTimer* deadline() const { return deadline_; }
  bool served() const { return served_; }
  // Closes the listener and every connection.
  void close_all();

 private:
  void accept();
  void read(QTcpSocket* socket, QByteArray& buffer);

  QByteArray body_;
  QTcpServer* server_;
  QTimer* deadline_;
  int idle_ms_;
  bool served_ = false;
};

}  // namespace korvane

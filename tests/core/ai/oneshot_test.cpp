/*
 * Exercises a small local HTTP server that hands one redirect page to the browser and then
 * disappears, together with the escaping that puts an address into that page. Client and server
 * share the test's thread, so the tests turn the Qt event loop by hand until a socket or the page
 * reaches the expected state. The page deletes itself once served or when its deadline passes,
 * which a QPointer makes visible. A client that stays silent is dropped after a separate, idle
 * time limit.
 */
#include "core/ai/oneshot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace korvane {
namespace {

TEST(OneShotPageText, AddressIsEscapedInTheLinkAndInTheScript) {
  const QString url = QStringLiteral("https://x.fr/?q=a&b<c>\"d'é😀</script>");
  EXPECT_EQ(
      redirect_page(url),
      QByteArray(
          "<!doctype html><meta charset='utf-8'><title>Sollvanta</title><p style='font-family:sans-serif'>"
          "Ouverture\xE2\x80\xA6 <a "
          "href=\"https://x.fr/?q=a&amp;b&lt;c&gt;&quot;d&#x27;\xC3\xA9\xF0\x9F\x98\x80"
          "&lt;/script&gt;\">continuer</a></p><script>location.replace(\"https://x.fr/?q=a\\u0026b\\u003cc"
          "\\u003e\\\"d'\\u00e9\\ud83d\\ude00\\u003c/script\\u003e\");</script>"));
  EXPECT_EQ(script_literal(QStringLiteral("a\\b\n\t\x01")), QByteArray("\"a\\\\b\\n\\t\\u0001\""));
  // Encoding works on UTF-8 bytes, so é gives two groups, and a space becomes %20 rather than a
  // plus sign. The last four characters stay as they are.
  EXPECT_EQ(percent_encode(QStringLiteral("é a/&=?#~-._")), QStringLiteral("%C3%A9%20a%2F%26%3D%3F%23~-._"));
  // Only http and https addresses pass, with the scheme compared without regard to case. An
  // address without a scheme is refused too.
  for (const auto& [address, ok] : std::vector<std::pair<QString, bool>>{{"https://chatgpt.com/?q=x", true},
                                                                         {"http://127.0.0.1:8/p", true},
                                                                         {"HTTPS://claude.ai/new", true},
                                                                         {"file:///etc/passwd", false},
                                                                         {"javascript:alert(1)", false},
                                                                         {"chatgpt.com", false},
                                                                         {"", false}})
    EXPECT_EQ(web_address(address), ok) << address.toStdString();
}

// One request on a fresh connection; the whole answer, or what came before the server closed.
QByteArray fetch(quint16 port, const QByteArray& host, bool* connected = nullptr) {
  // Blocking calls would stall here, because the server answers from this same thread; turning the
  // event loop lets both sides make progress.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  QByteArray got;
  bool open = false;
  QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
    open = true;
    socket.write("GET /any HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { got += socket.readAll(); });
  // connectToHost leaves the unconnected state at once, so reaching it again means the exchange
  // ended or the connection failed. The limit on turns stops a loop that would otherwise go on for
  // ever.
  for (int turns = 0; turns < 2000 && socket.state() != QAbstractSocket::UnconnectedState; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  got += socket.readAll();
  if (connected) *connected = open;
  return got;
}

TEST(OneShotPageServer, ServesItsPageOnceToItsOwnHost) {
  const QByteArray body = redirect_page(QStringLiteral("https://chatgpt.com/?q=") + QString(3000, 'x'));
  // QPointer becomes null when the object is destroyed, which is how the test sees the page delete
  // itself.
  QPointer<OneShotPage> page = new OneShotPage(body);
  EXPECT_EQ(page->deadline()->interval(), 60000);
  // The port is kept in a variable because it is needed again after the page is gone.
  const quint16 port = page->port();
  EXPECT_EQ(page->address(),
            QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/sollvanta"));

  // Another site's page reaching the port through the browser gets nothing.
  EXPECT_TRUE(fetch(port, "evil.example:80").startsWith("HTTP/1.1 403"));
  EXPECT_FALSE(page->served());

  // The Host header must name the address with its port. The refused request before it did not use
  // up the single serving.
  const QByteArray reply = fetch(port, "127.0.0.1:" + QByteArray::number(port));
  const QByteArray head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
      "Content-Length: " +
      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(reply, head + body);
  for (int turns = 0; turns < 100 && page; ++turns) QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Without a running event loop, processEvents leaves deferred deletions in the queue, so they
  // are delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(page);  // gone once served

  // Starts as true so that the false below must come from fetch: nothing listens on the port any
  // more.
  bool connected = true;
  EXPECT_TRUE(fetch(port, "127.0.0.1:" + QByteArray::number(port), &connected).isEmpty());
  EXPECT_FALSE(connected);
}

TEST(OneShotPageServer, TheDeadlineClosesItEvenWithAnIdleClientConnected) {
  // The idle limit is far longer than the test, so only the 30 ms deadline can close the page.
  QPointer<OneShotPage> page = new OneShotPage("page", /*deadline_ms=*/30, /*idle_ms=*/60000);
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, page->port());
  for (int turns = 0; turns < 2000 && idle.state() != QAbstractSocket::ConnectedState; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (int turns = 0; turns < 2000 && page; ++turns) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(page);
  // The client must see its connection end as well, not just the page object vanish.
  for (int turns = 0; turns < 2000 && idle.state() != QAbstractSocket::UnconnectedState; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(idle.state(), QAbstractSocket::UnconnectedState);
}

TEST(OneShotPageServer, AClientThatSendsNothingIsDropped) {
  // The limits are the other way round here: 20 ms of silence ends the client, while the deadline
  // is too far away to matter.
  QPointer<OneShotPage> page = new OneShotPage("page", /*deadline_ms=*/60000, /*idle_ms=*/20);
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, page->port());
  for (int turns = 0; turns < 2000 && idle.state() != QAbstractSocket::UnconnectedState; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(idle.state(), QAbstractSocket::UnconnectedState);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->listening());  // still waiting for the browser
  // This page was neither served nor timed out, so it has not deleted itself and the test must do
  // it.
  delete page.data();
}

}  // namespace
}  // namespace korvane

#include "core/server/lan_finder.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <atomic>
#include <memory>

namespace korvane {
namespace {

// A clock the test moves by hand, read from the finder's worker thread too.
struct TestClock {
  std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>>(1000.0);
  std::function<double()> fn() const {
    return [now = now] { return now->load(); };
  }
  void set(double t) { *now = t; }
};

int free_port() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// A finder on 127.0.0.1 only: it listens on `listen` and sends to `send`.
LanOptions loopback(int listen, int send, const TestClock& clock) {
  LanOptions o;
  o.bind_host = "127.0.0.1";
  o.listen_port = listen;
  o.send_port = send;
  o.destinations = [] { return std::vector<std::string>{"127.0.0.1"}; };
  o.monotonic = clock.fn();
  return o;
}

// Ends the finder's worker before the test's sockets and clock go.
void finish(LanFinder& finder) {
  finder.stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return finder.finished(); }, 5000));
}

QByteArray datagram(const std::string& nonce, const std::string& prenom, const std::string& code = "123456") {
  return announcement_bytes(Json{{"prenom", prenom},
                                 {"chat", "Minou"},
                                 {"robe", "roux"},
                                 {"code", code},
                                 {"magic", LAN_MAGIC},
                                 {"v", 1},
                                 {"nonce", nonce}});
}

std::vector<std::string> names(const std::vector<LanPeer>& peers) {
  std::vector<std::string> out;
  for (const LanPeer& p : peers) out.push_back(p.prenom);
  return out;
}

TEST(LanDatagram, IsTheServerBodysAsciiForm) {
  EXPECT_EQ(announcement_bytes(Json{{"prenom", "Élodie 🐱"}, {"chat", "Mi/nou"}, {"code", "482913"}, {"v", 1}})
                .toStdString(),
            R"({"prenom": "\u00c9lodie \ud83d\udc31", "chat": "Mi/nou", "code": "482913", "v": 1})");

  // What a finder really sends: the caller's four members, then magic, version and nonce, which
  // win over members of the same name.
  TestClock clock;
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  LanFinder finder(loopback(free_port(), listener.localPort(), clock));
  finder.start(
      Json{{"prenom", "Inès"}, {"chat", "Moka"}, {"robe", "gris"}, {"code", "482913"}, {"magic", "autre"}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.hasPendingDatagrams(); }, 5000));
  QByteArray got(static_cast<int>(listener.pendingDatagramSize()), '\0');
  listener.readDatagram(got.data(), got.size());
  EXPECT_EQ(got.toStdString(),
            R"({"prenom": "In\u00e8s", "chat": "Moka", "robe": "gris", "code": "482913", "magic": )"
            R"("sollvanta-amis", "v": 1, "nonce": ")" +
                finder.nonce + R"("})");
  EXPECT_EQ(finder.nonce.size(), 12u);
  EXPECT_TRUE(std::all_of(finder.nonce.begin(), finder.nonce.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
  finish(finder);
}

TEST(LanDatagram, ReceiverKeepsOnlyAnotherCopysWellFormedAnnouncement) {
  const Json good = {{"prenom", "Léa"},    {"chat", "Minou"}, {"robe", "roux"}, {"code", "482913"},
                     {"magic", LAN_MAGIC}, {"v", 1},          {"nonce", "n1"}};
  auto with = [&](const char* key, Json value) {
    Json d = good;
    d[key] = std::move(value);
    return announcement_bytes(d);
  };
  auto without = [&](const char* key) {
    Json d = good;
    d.erase(key);
    return announcement_bytes(d);
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    bool kept;
  } cases[] = {
      {"well formed", announcement_bytes(good), true},
      {"code as a number", with("code", 482913), true},
      {"five digits", with("code", "12345"), false},
      {"seven digits", with("code", "1234567"), false},
      {"a letter", with("code", "12a456"), false},
      {"code as a fraction", with("code", 482913.0), false},
      {"no code", without("code"), false},
      {"another magic", with("magic", "autre-programme"), false},
      {"no magic", without("magic"), false},
      {"own nonce", with("nonce", "moi"), false},
      {"no nonce", without("nonce"), false},
      {"nonce as a list", with("nonce", Json::array({1})), false},
      {"not an object", "[1, 2, 3]", false},
      {"not JSON", "bonjour", false},
      {"not UTF-8", "{\"prenom\": \"\xff\"}", false},
      {"longer than 2048 bytes", with("prenom", std::string(2100, 'x')), false},
  };
  for (const Case& c : cases) {
    auto heard = read_announcement(c.bytes, "moi", 42.0);
    EXPECT_EQ(heard.has_value(), c.kept) << c.what;
  }
  auto heard = read_announcement(with("code", 482913), "moi", 42.0);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->first, "n1");
  EXPECT_EQ(heard->second, (LanPeer{"Léa", "Minou", "roux", "482913", 42.0}));

  Json odd = good;
  odd["prenom"] = "É" + std::string(29, 'a');
  odd["chat"] = std::string(25, 'c');
  odd["robe"] = std::string(12, 'r');
  heard = read_announcement(announcement_bytes(odd), "moi", 0);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->second.prenom, "É" + std::string(23, 'a'));
  EXPECT_EQ(heard->second.chat, std::string(20, 'c'));
  EXPECT_EQ(heard->second.robe, std::string(10, 'r'));
  odd["prenom"] = nullptr;
  EXPECT_EQ(read_announcement(announcement_bytes(odd), "moi", 0)->second.prenom, "");

  // A right-to-left override would turn around all that follows the name in the list.
  odd["prenom"] = "\u202eLéa\u200b\u2066";
  odd["chat"] = "Mi\u2028nou\u0007";
  heard = read_announcement(announcement_bytes(odd), "moi", 0);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->second.prenom, "Léa");
  EXPECT_EQ(heard->second.chat, "Minou");
}

// Neighbours heard through the socket: sorted by lower-case first name by code point, never the
// finder itself, an oversized datagram dropped while the worker goes on, and forgotten 7 s after
// they were last heard.
TEST(LanFinderRun, ListsNeighboursSortedAndForgetsThem) {
  TestClock clock;
  const int port = free_port();
  // Sending to its own port, the finder hears its own announcements and must drop them.
  LanFinder finder(loopback(port, port, clock));
  EXPECT_TRUE(finder.peers().empty()) << "nothing before start";
  finder.start(Json{{"prenom", "Moi"}, {"chat", ""}, {"robe", "roux"}, {"code", "111111"}});

  QUdpSocket sender;
  auto send = [&](const QByteArray& bytes) { sender.writeDatagram(bytes, QHostAddress::LocalHost, port); };
  // The worker binds its socket on its own thread, maybe after these are sent: they are sent
  // again until heard, as a neighbour announces itself again and again.
  std::vector<LanPeer> peers;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        send(datagram("big", std::string(2100, 'g')));
        send(datagram("e", "Élodie"));
        send(datagram("z", "zoé"));
        send(datagram("a", "Anne"));
        peers = finder.peers();
        return peers.size() >= 3;
      },
      5000));
  EXPECT_EQ(names(peers), (std::vector<std::string>{"Anne", "zoé", "Élodie"}));
  // The copies sent while waiting may still be queued: read once the clock has moved, they would
  // be stamped anew. They are read before an announcement sent after them; that one comes from
  // another address of the loopback, which the sender's limit on this one does not silence.
  QUdpSocket marker;
  ASSERT_TRUE(marker.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        marker.writeDatagram(datagram("a", "Anne", "111112"), QHostAddress::LocalHost, port);
        peers = finder.peers();
        return !peers.empty() && peers[0].code == "111112";
      },
      5000));
  // A newer announcement of a known sender replaces it in place. A second later, so that this
  // one address, heard again and again above, may be heard once more.
  clock.set(1001);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        send(datagram("a", "Anne", "222222"));
        peers = finder.peers();
        return !peers.empty() && peers[0].code == "222222";
      },
      5000));
  EXPECT_EQ(peers.size(), 3u) << "never itself, never the oversized one";

  clock.set(1006.9);
  EXPECT_EQ(finder.peers().size(), 3u);
  clock.set(1007.0);
  EXPECT_EQ(names(finder.peers()), (std::vector<std::string>{"Anne"})) << "heard last at 1001";
  clock.set(1008.0);
  EXPECT_TRUE(finder.peers().empty());
  finish(finder);
}

// A sender socket on its own loopback address (the whole of 127/8 is this machine's).
std::unique_ptr<QUdpSocket> sender_on(const QString& address) {
  auto s = std::make_unique<QUdpSocket>();
  EXPECT_TRUE(s->bind(QHostAddress(address), 0)) << address.toStdString();
  return s;
}

bool has_name(const std::vector<LanPeer>& peers, const std::string& name) {
  return std::any_of(peers.begin(), peers.end(), [&](const LanPeer& p) { return p.prenom == name; });
}

// A running finder on the loopback that has heard a first neighbour, "Prêt", from 127.0.0.1.
struct LanFlood : ::testing::Test {
  TestClock clock;
  const int port = free_port();
  LanFinder finder{loopback(port, free_port(), clock)};
  std::unique_ptr<QUdpSocket> local = sender_on(QStringLiteral("127.0.0.1"));
  std::vector<LanPeer> peers;

  void SetUp() override {
    finder.start(Json{{"code", "111111"}});
    ASSERT_TRUE(heard(*local, datagram("ready", "Prêt"), "Prêt"));
  }
  void TearDown() override { finish(finder); }

  void send(QUdpSocket& from, const QByteArray& bytes) {
    from.writeDatagram(bytes, QHostAddress::LocalHost, static_cast<quint16>(port));
  }
  // Sends `bytes` from `from` until the finder lists `name`, which then went through after every
  // datagram sent before it (one socket reads in order).
  bool heard(QUdpSocket& from, const QByteArray& bytes, const std::string& name) {
    return QTest::qWaitFor(
        [&] {
          send(from, bytes);
          peers = finder.peers();
          return has_name(peers, name);
        },
        10000);
  }
};

TEST_F(LanFlood, FromOneAddressIsHeardAtItsRateOnly) {
  auto other = sender_on(QStringLiteral("127.0.0.2"));
  // Fresh nonces, as fast as the loopback takes them, while no time passes.
  const QByteArray model = datagram("n00000", "Flot");
  const qsizetype at = model.indexOf("n00000");
  for (int i = 0; i < 3000; ++i) {
    QByteArray d = model;
    send(*local, d.replace(at, 6, QByteArray::number(10000 + i).prepend('n')));
  }
  ASSERT_TRUE(heard(*other, datagram("other", "Autre"), "Autre"));
  EXPECT_LE(peers.size(), size_t(LAN_SENDER_BURST) + 1);

  // Time passes: the flood is forgotten, and the address is heard again. ("Autre" may be heard
  // anew: copies of its datagram sent while waiting can still be on their way.)
  clock.set(1000 + LAN_FORGET + 1);
  ASSERT_TRUE(heard(*local, datagram("later", "Plus tard"), "Plus tard"));
  EXPECT_FALSE(has_name(peers, "Flot"));
  EXPECT_LE(peers.size(), 2u);
}

TEST_F(LanFlood, ManySendersKeepOnlyTheMostRecentlyHeard) {
  // More addresses than the finder counts, more neighbours than it keeps.
  for (int a = 2; a < 2 + 100; ++a) {
    auto s = sender_on(QStringLiteral("127.0.1.") + QString::number(a));
    clock.set(1000 + 0.01 * a);
    for (int i = 0; i < 2; ++i) send(*s, datagram(std::to_string(a) + "-" + std::to_string(i), "Voisin"));
  }
  ASSERT_TRUE(heard(*local, datagram("last", "Dernier"), "Dernier"));
  EXPECT_LE(peers.size(), LAN_PEERS_MAX);
  EXPECT_GE(peers.size(), LAN_PEERS_MAX / 2) << "the loopback keeps most of 200 small datagrams";
  EXPECT_FALSE(has_name(peers, "Prêt")) << "the first heard went first";
}

TEST(LanFinderRun, EndsAtItsDeadlineAndIsNeverStartedAgain) {
  TestClock clock;
  LanFinder finder(loopback(free_port(), free_port(), clock));
  finder.stop();  // before start: harmless
  finder.start(Json::object());
  EXPECT_TRUE(finder.finished()) << "a stopped finder is not started again";

  LanFinder timed(loopback(free_port(), free_port(), clock));
  timed.start(Json::object(), 1);
  EXPECT_FALSE(timed.finished());
  clock.set(1000 + 61);
  EXPECT_TRUE(QTest::qWaitFor([&] { return timed.finished(); }, 5000));
  EXPECT_TRUE(timed.error().empty());
}

TEST(LanFinderRun, PortTakenGivesAnError) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
  TestClock clock;
  LanFinder finder(loopback(holder.localPort(), holder.localPort(), clock));
  EXPECT_TRUE(finder.error().empty());
  finder.start(Json::object());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !finder.error().empty(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return finder.finished(); }, 5000));
  EXPECT_TRUE(finder.peers().empty());
}

TEST(LanBroadcast, GlobalAddressAndEachInterfacesOwn) {
  std::vector<std::string> addrs = _broadcast_addrs();
  EXPECT_NE(std::find(addrs.begin(), addrs.end(), "255.255.255.255"), addrs.end());
  EXPECT_TRUE(std::is_sorted(addrs.begin(), addrs.end()));
  EXPECT_EQ(std::adjacent_find(addrs.begin(), addrs.end()), addrs.end());
  for (const std::string& a : addrs) EXPECT_FALSE(a.starts_with("127.")) << a;
}

}  // namespace
}  // namespace korvane

/*
 * Announces this copy over UDP and gathers the announcements of other copies on the local network.
 * One detached worker owns the socket and puts each valid announcement on a queue; the caller's
 * thread drains that queue into a map keyed by nonce when it asks for the peers, and gets a sorted
 * snapshot. The mutex guards the queue, the payload and the error text, while options, nonce and
 * deadline are set before the worker starts and only read after that. Stopping merely raises a
 * flag, so the worker may outlive the finder for a moment, on its own reference to the shared
 * state.
 */
#include "core/server/lan_finder.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QString>
#include <QStringDecoder>
#include <QUdpSocket>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "core/clock/clock.h"
#include "core/error.h"
#include "core/server/friends.h"
#include "core/server/server_link.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"
#include "core/threads/thread_pool.h"

namespace korvane {

namespace {

// A member as text: absent-like values give the empty text, a string stays as it is, anything
// else its compact form.
std::string member_text(const Json& record, const char* key) {
  const Json& v = text::member(record, key);
  return text::is_falsy(v) ? std::string() : text::text_form(v);
}

bool six_digits(const std::string& code) {
  return code.size() == 6 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first twelve hex digits of a random UUID lie before its version digit, so all 48 bits are
// random.
std::string fresh_nonce() {
  return QUuid::createUuid().toString(QUuid::Id128).left(12).toLower().toStdString();
}

// Whole code points rather than UTF-16 units, so that a character beyond U+FFFF sorts after the
// others; its surrogates would place it before U+E000.
QList<uint> lower_points(const std::string& text) {
  return QString::fromStdString(text).toLower().toUcs4();
}

// How often each sender address has been heard lately: a token bucket per address, the addresses
// least recently heard forgotten beyond LAN_SENDERS_MAX. Worker thread only.
class SenderGate {
 public:
  // With a burst of 8 and a rate of 4, ten datagrams at one instant from a new address give eight
  // admitted and two refused; a quarter of a second later one more token is there. A refusal takes
  // no token, so a constant flood still gets its four a second.
  bool admit(quint32 address, double now) {
    auto it = buckets_.find(address);
    if (it == buckets_.end()) {
      if (buckets_.size() >= LAN_SENDERS_MAX)
        buckets_.erase(std::min_element(buckets_.begin(), buckets_.end(), [](const auto& a, const auto& b) {
          return a.second.last < b.second.last;
        }));
      it = buckets_.emplace(address, Bucket{LAN_SENDER_BURST, now}).first;
    }
    Bucket& b = it->second;
    // The elapsed time is kept from going below zero, so a clock reading earlier than the last one
    // takes no tokens away.
    b.tokens = std::min(LAN_SENDER_BURST, b.tokens + std::max(0.0, now - b.last) * LAN_SENDER_RATE);
    // Moved on even when the datagram is refused: the time up to now is already in the tokens and
    // must not be counted twice.
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  std::map<quint32, Bucket> buckets_;
};

}  // namespace

struct LanFinder::Shared {
  LanOptions options;
  std::string nonce;
  std::mutex mutex;
  std::deque<std::pair<std::string, LanPeer>> queue;  // under mutex
  Json payload = Json::object();                      // under mutex
  std::string error;                                  // under mutex
  double deadline = 0;
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  // True from the outset, so that a finder never started counts as ended.
  std::atomic<bool> finished{true};

  double now() const { return options.monotonic ? options.monotonic() : default_clock().monotonic(); }

  void fail(const QString& text) {
    std::lock_guard lock(mutex);
    // An empty error means that nothing failed, so a failure without a text of its own gets one.
    error = text.isEmpty() ? std::string("socket error") : text.toStdString();
  }

  void run() {
    {
      // Created inside the worker because a Qt socket belongs to the thread that makes it.
      QUdpSocket socket;
      const QHostAddress host = options.bind_host.empty()
                                    ? QHostAddress(QHostAddress::AnyIPv4)
                                    : QHostAddress(QString::fromStdString(options.bind_host));
      // The sharing flags let several programs on one computer bind the same port.
      if (!socket.bind(host, static_cast<quint16>(options.listen_port),
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        fail(socket.errorString());
        finished = true;
        return;
      }
      // Worked out once: an interface that comes up later is not announced on.
      const std::vector<std::string> destinations =
          options.destinations ? options.destinations() : _broadcast_addrs();
      std::optional<double> last;
      QByteArray buffer;
      SenderGate gate;
      while (!stop && now() < deadline) {
        const double t = now();
        // The first turn announces at once. Later ones may come up to one wait late, so on a quiet
        // network the gap is between 1.5 and about 1.8 seconds.
        if (!last || t - *last >= LAN_EVERY) {
          last = t;
          QByteArray bytes;
          {
            // Only the bytes are made under the lock; sending happens outside it, so that update
            // and peers do not wait on the network.
            std::lock_guard lock(mutex);
            bytes = announcement_bytes(payload);
          }
          for (const std::string& d : destinations)
            socket.writeDatagram(bytes, QHostAddress(QString::fromStdString(d)),
                                 static_cast<quint16>(options.send_port));  // a failing one is skipped
        }
        // Datagrams left over from a turn cut at LAN_TURN_MAX are read without waiting for a new
        // arrival.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(LAN_WAIT_MS)) continue;
        for (int n = 0; n < LAN_TURN_MAX && socket.hasPendingDatagrams(); ++n) {
          const qint64 size = socket.pendingDatagramSize();
          // Read whole, however long, so that an oversized datagram leaves nothing behind.
          buffer.resize(std::max<qint64>(size, 1));
          QHostAddress from;
          const qint64 got = socket.readDatagram(buffer.data(), buffer.size(), &from);
          if (got < 0) break;
          // Counted before it is read: a flood costs one look-up per datagram.
          const double t_heard = now();
          if (!gate.admit(from.toIPv4Address(), t_heard)) continue;
          auto heard = read_announcement(buffer.left(got), nonce, t_heard);
          if (!heard) continue;
          std::lock_guard lock(mutex);
          // When nobody calls peers for long, the oldest announcement makes room for the newest.
          if (queue.size() >= LAN_QUEUE_MAX) queue.pop_front();
          queue.push_back(std::move(*heard));
        }
      }
    }  // the socket closes here: the port is free again
    finished = true;
  }
};

std::vector<std::string> _broadcast_addrs() {
  // Listed whatever the interfaces say, so the result is never empty.
  std::vector<std::string> out{"255.255.255.255"};
  for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
    const auto flags = itf.flags();
    if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull()) continue;
      if (entry.ip().isLoopback()) continue;
      out.push_back(entry.broadcast().toString().toStdString());
    }
  }
  // unique drops only neighbouring duplicates, hence the sort; two interfaces on one subnet then
  // cost one datagram.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

QByteArray announcement_bytes(const Json& payload) {
  return QByteArray::fromStdString(request_text(payload));
}

std::optional<std::pair<std::string, LanPeer>> read_announcement(const QByteArray& datagram,
                                                                 const std::string& own_nonce, double now) {
  if (datagram.size() > LAN_DATAGRAM_MAX) return std::nullopt;
  // Decoding serves only to check the bytes, which are then parsed as they came. Stateless makes a
  // sequence cut off at the end an error instead of holding it for a next call.
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = strict.decode(datagram);
  if (strict.hasError()) return std::nullopt;
  Json value;
  try {
    value = parse_json(std::string_view(datagram.constData(), static_cast<size_t>(datagram.size())));
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  const Json& magic = text::member(value, "magic");
  if (!magic.is_string() || magic.get_ref<const std::string&>() != LAN_MAGIC) return std::nullopt;
  const Json& nonce = text::member(value, "nonce");
  // A sender that cannot be told apart from others is dropped rather than keyed some other way.
  if (!nonce.is_string() || nonce.get_ref<const std::string&>().empty()) return std::nullopt;
  // A broadcast also comes back to the copy that sent it.
  if (nonce.get_ref<const std::string&>() == own_nonce) return std::nullopt;
  std::string code = member_text(value, "code");
  if (!six_digits(code)) return std::nullopt;
  // The time is the receiver's own monotonic clock, so the sender's clock plays no part in
  // forgetting.
  LanPeer peer{amis::outside_name(member_text(value, "prenom"), 24),
               amis::outside_name(member_text(value, "chat"), 20),
               amis::outside_name(member_text(value, "robe"), 10), code, now};
  return std::make_pair(nonce.get<std::string>(), std::move(peer));
}

// The nonce is declared before shared_ and so is ready first; the worker gets its own copy because
// it may outlive the finder.
LanFinder::LanFinder(LanOptions options) : nonce(fresh_nonce()), shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
  shared_->nonce = nonce;
}

LanFinder::~LanFinder() {
  stop();
}

void LanFinder::start(const Json& payload, double max_minutes) {
  // A finder runs once: stopped, or already running, it stays as it is.
  if (shared_->stop || shared_->started.exchange(true)) return;
  Json announced = payload.is_object() ? payload : Json::object();
  // Set after the payload is copied, so the caller's members cannot replace these three.
  announced["magic"] = LAN_MAGIC;
  announced["v"] = 1;
  announced["nonce"] = nonce;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->payload = std::move(announced);
  }
  shared_->deadline = shared_->now() + max_minutes * 60.0;
  // Cleared before the thread starts; done afterwards, it could overwrite the true of a worker
  // that had already ended.
  shared_->finished = false;
  // Detached: the worker holds the shared state itself and never delays the program's exit.
  ThreadPool::shared().start_thread([shared = shared_] { shared->run(); }).detach();
}

// Members of the same name are replaced. start sets the whole payload anew, so an update made
// before it is lost.
void LanFinder::update(const Json& members) {
  if (!members.is_object()) return;
  std::lock_guard lock(shared_->mutex);
  for (auto it = members.begin(); it != members.end(); ++it) shared_->payload[it.key()] = it.value();
}

void LanFinder::stop() {
  shared_->stop = true;
}

std::vector<LanPeer> LanFinder::peers() {
  std::deque<std::pair<std::string, LanPeer>> heard;
  {
    std::lock_guard lock(shared_->mutex);
    // The swap keeps the lock short; merging needs none, since _peers belongs to the caller's
    // thread.
    heard.swap(shared_->queue);
  }
  for (auto& [key, peer] : heard) _merge(std::move(key), std::move(peer));
  const double now = shared_->now();
  // A peer last heard at 10.0 is still listed at 16.9 and gone at 17.0.
  std::erase_if(_peers, [now](const auto& p) { return !(now - p.second.peer.seen < LAN_FORGET); });
  struct Keyed {
    QList<uint> name;
    std::uint64_t first;
    const LanPeer* peer;
  };
  // Pointers into _peers hold because the map does not change before the copies are made.
  std::vector<Keyed> keyed;
  for (const auto& [key, known] : _peers)
    keyed.push_back({lower_points(known.peer.prenom), known.first, &known.peer});
  // Equal names keep the order in which their nonces were first recorded.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.name != b.name)
      return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end());
    return a.first < b.first;
  });
  std::vector<LanPeer> out;
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(*k.peer);
  return out;
}

void LanFinder::_merge(std::string peer_nonce, LanPeer peer) {
  // Only the peer is replaced: first keeps its number, so neighbours with equal names do not swap
  // places at each announcement.
  if (auto it = _peers.find(peer_nonce); it != _peers.end()) {
    it->second.peer = std::move(peer);  // heard again: replaced in place
    return;
  }
  // Room is made before the insertion, so the map never passes LAN_PEERS_MAX. The one heard
  // longest ago goes, and at equal times the one recorded first.
  if (_peers.size() >= LAN_PEERS_MAX)
    _peers.erase(std::min_element(_peers.begin(), _peers.end(), [](const auto& a, const auto& b) {
      const Known &x = a.second, &y = b.second;
      return x.peer.seen != y.peer.seen ? x.peer.seen < y.peer.seen : x.first < y.first;
    }));
  _peers.emplace(std::move(peer_nonce), Known{std::move(peer), _recorded++});
}

std::string LanFinder::error() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->error;
}

bool LanFinder::finished() const {
  return shared_->finished;
}

}  // namespace korvane

#pragma once

// Finding classmates on the same local network: while the add-a-friend window is open, each copy
// announces its first name, its cat and its friend code by UDP broadcast and lists the copies it
// hears. Only the code links two students, through the server; no address is ever kept.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

inline constexpr int LAN_PORT = 47474;
inline constexpr const char* LAN_MAGIC = "sollvanta-amis";
inline constexpr double LAN_EVERY = 1.5;   // seconds between two announcements
inline constexpr double LAN_FORGET = 7.0;  // a neighbour not heard this long leaves the list
inline constexpr int LAN_DATAGRAM_MAX = 2048;
inline constexpr int LAN_WAIT_MS = 300;  // how long one turn waits for a datagram
// What a neighbour may cost. A copy sends one datagram per destination every LAN_EVERY seconds;
// an address that sends more is heard LAN_SENDER_RATE times a second after a first
// LAN_SENDER_BURST. The addresses (for that count only), the heard announcements waiting for
// `peers` and the neighbours kept are bounded, the oldest going first.
inline constexpr double LAN_SENDER_RATE = 4;
inline constexpr double LAN_SENDER_BURST = 8;
inline constexpr size_t LAN_SENDERS_MAX = 64;
inline constexpr size_t LAN_QUEUE_MAX = 256;
inline constexpr size_t LAN_PEERS_MAX = 64;
// Datagrams read in one turn before the worker looks at its stop flag and announces again.
inline constexpr int LAN_TURN_MAX = 256;

// One neighbour heard.
struct LanPeer {
  std::string prenom;  // at most 24 characters
  std::string chat;    // at most 20
  std::string robe;    // at most 10
  std::string code;    // six digits
  double seen = 0;     // monotonic seconds when last heard
  bool operator==(const LanPeer&) const = default;
};

// 255.255.255.255 and the broadcast address of every IPv4 interface that is up (the interface's
// own mask: a guessed x.y.z.255 is a plain host on a wider network), sorted, without duplicates.
std::vector<std::string> _broadcast_addrs();

// The exact bytes of an announcement: the server request body's form, pure ASCII.
QByteArray announcement_bytes(const Json& payload);
// The (nonce, peer) a datagram announces, or none when it is to be dropped: longer than
// LAN_DATAGRAM_MAX, not strict UTF-8 JSON, not an object, another magic, our own nonce, no text
// nonce, or a code that is not six digits.
std::optional<std::pair<std::string, LanPeer>> read_announcement(const QByteArray& datagram,
                                                                 const std::string& own_nonce, double now);

// What the add-a-friend window asks of a finder; tests give their own.
class PeerFinder {
 public:
  virtual ~PeerFinder() = default;
  // Starts announcing `payload` (with "magic", "v" and "nonce" added) and listening, for at most
  // max_minutes. Returns at once. Does nothing once stopped.
  virtual void start(const Json& payload, double max_minutes = 10) = 0;
  // Returns at once; the worker ends within a turn.
  virtual void stop() = 0;
  // The neighbours heard during the last LAN_FORGET seconds (at most LAN_PEERS_MAX, the most
  // recently heard), by lower-case first name.
  virtual std::vector<LanPeer> peers() = 0;
  // The system's text when the socket could not be set up; empty otherwise.
  virtual std::string error() const = 0;
};

struct LanOptions {
  std::string bind_host;                                   // empty: every IPv4 interface
  int listen_port = LAN_PORT;                              // the port bound and sent from
  int send_port = LAN_PORT;                                // the destination port
  std::function<std::vector<std::string>()> destinations;  // empty: _broadcast_addrs
  std::function<double()> monotonic;                       // empty: the program's clock
};

class LanFinder : public PeerFinder {
 public:
  explicit LanFinder(LanOptions options = {});
  ~LanFinder() override;
  LanFinder(const LanFinder&) = delete;
  LanFinder& operator=(const LanFinder&) = delete;

  void start(const Json& payload, double max_minutes = 10) override;
  // Members merged into the announcement; the next one carries them.
  void update(const Json& members);
  void stop() override;
  std::vector<LanPeer> peers() override;
  std::string error() const override;
  // The worker has ended (or never started); for tests and for a clean quit.
  bool finished() const;

  const std::string nonce;  // 12 lower-case hex digits

 private:
  struct Shared;
  // Shared with the worker, which keeps it alive after the finder is gone.
  std::shared_ptr<Shared> shared_;
  struct Known {
    LanPeer peer;
    std::uint64_t first = 0;  // when its nonce was first recorded, for the order of equal names
  };
  void _merge(std::string nonce, LanPeer peer);
  std::map<std::string, Known> _peers;  // by nonce; caller's thread only
  std::uint64_t _recorded = 0;
};

}  // namespace korvane

#pragma once

// Finding classmates on the same local network: while the add-a-friend window is open, each copy
// announces its first name, its cat and its friend code by UDP broadcast and lists the copies it
// hears. Only the code links two students, through the server; no address is ever kept.

#include <QByteArray>
#include <functional>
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
  // The neighbours heard during the last LAN_FORGET seconds, by lower-case first name.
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
  std::vector<std::pair<std::string, LanPeer>> _peers;  // caller's thread only
};

}  // namespace korvane

/*
 * Finds a stable text for this computer by trying sources in a fixed order and stopping at the
 * first that answers. The sources come in as a MachineSources, so the search itself touches the
 * system directly only to create the kept file. The version without arguments runs the search on
 * the real sources once and remembers the answer for the run.
 */
#include "platform/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/paths.h"

namespace korvane {

namespace fs = std::filesystem;

namespace {

// Trailing blanks and carriage returns are cut, so a blank first line gives the same empty answer
// as an unreadable file.
std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The first adapter by name that is not the loopback and has a non-zero address, as a number.
std::string first_hardware_address() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it("/sys/class/net", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() != "lo") names.push_back(it->path().filename().string());
  // Directory order is unspecified; sorting keeps the choice the same from run to run.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    std::string text = read_first_line("/sys/class/net/" + n + "/address");
    unsigned long long value = 0;
    int digits = 0;
    for (char c : text) {
      if (c == ':') continue;
      // Builds the number digit by digit: "00:00:00:00:01:0a" gives 266. Any other character sets
      // digits to -1, which fails the test for twelve.
      int d = std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
      if (d < 0) {
        digits = -1;
        break;
      }
      value = value * 16 + unsigned(d);
      ++digits;
    }
    if (digits == 12 && value != 0) return std::to_string(value);
  }
  return {};
}

std::string made_id() {
  std::random_device rd;
  static const char hex[] = "0123456789abcdef";
  std::string id;
  // Each draw keeps four bits, so 32 characters carry 128 bits.
  for (int i = 0; i < 32; ++i) id.push_back(hex[rd() & 15]);
  return id;
}

}  // namespace

MachineSources MachineSources::current() {
  MachineSources s;
  s.first_line = read_first_line;
  s.host_name = [] {
    char buf[256] = {};
    // One byte of the zeroed buffer is held back, so a truncated name still ends properly.
    if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
    return std::string(buf);
  };
  s.hardware_address = first_hardware_address;
  s.kept_file = data_file("identifiant_pc.txt");
  return s;
}

std::string machine_guid(const MachineSources& s) {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = s.first_line(path);
    if (!id.empty()) return id;
  }
  std::string host = s.host_name ? s.host_name() : std::string();
  std::string mac = s.hardware_address ? s.hardware_address() : std::string();
  if (!host.empty() && !mac.empty()) return host + "|" + mac;
  std::string kept = s.first_line(s.kept_file);
  if (!kept.empty()) return kept;
  std::string id = made_id();
  // Made once: the first writer wins, and every later call reads what it wrote.
  int fd = ::open(s.kept_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::fsync(fd);
    ::close(fd);
    if (ok) return id;
  }
  // Reached when the file could not be created, perhaps because another process just made it, or
  // not fully written. If nothing can be read either, the new id is returned unsaved.
  kept = s.first_line(s.kept_file);
  return kept.empty() ? id : kept;
}

std::string machine_guid() {
  // The static also keeps an unsaved id steady until the program ends.
  static const std::string id = machine_guid(MachineSources::current());
  return id;
}

}  // namespace korvane

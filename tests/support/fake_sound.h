#pragma once

#include <QTemporaryDir>

#include <QFile>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/mci.h"

namespace korvane::testing {

// Records every command string and answers status queries from a table, so that a test can play
// any device state and check the exact conversation.
class FakeMci : public MciSink {
 public:
  std::vector<std::string> log;
  std::map<std::string, std::string> replies;  // full status command -> reply text
  std::vector<std::string> refused;            // commands starting with one of these fail

  MciReply send(const std::string& command) override {
    log.push_back(command);
    for (const auto& prefix : refused)
      if (command.rfind(prefix, 0) == 0) return {MCI_NO_FILE, {}};
    auto it = replies.find(command);
    return {MCI_OK, it == replies.end() ? std::string() : it->second};
  }

  void set(const std::string& alias, const std::string& what, const std::string& value) {
    replies["status " + alias + " " + what] = value;
  }
  void set(const std::string& alias, const std::string& what, long long value) {
    set(alias, what, std::to_string(value));
  }
  // The log since the last call, then forgotten.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

class FakeSystemSound : public SystemSound {
 public:
  bool present = true;
  bool loop_ok = true;
  std::vector<std::string> log;

  bool available() const override { return present; }
  bool loop(const std::string& path) override {
    log.push_back("loop " + path);
    return loop_ok;
  }
  void silence() override { log.push_back("silence"); }
};

// A music folder holding empty sound files for the given keys; the player only tests presence.
class MusicFolder {
 public:
  explicit MusicFolder(std::initializer_list<const char*> keys = {}) {
    for (const char* k : keys) add(k);
  }
  void add(const std::string& key) {
    QFile f(QString::fromStdString(file(key)));
    f.open(QIODevice::WriteOnly);
  }
  void remove(const std::string& key) { QFile::remove(QString::fromStdString(file(key))); }
  std::string dir() const { return dir_.path().toStdString(); }
  std::string file(const std::string& key) const { return dir() + "/" + key + ".wav"; }

 private:
  QTemporaryDir dir_;
};

}  // namespace korvane::testing

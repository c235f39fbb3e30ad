#pragma once

#include <gtest/gtest.h>
#include <QDateTime>
#include <QPointer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"
#include "core/state/state.h"
#include "core/state/state_timer.h"

namespace korvane::testing {

namespace fs = std::filesystem;

// Module and folder names, in the order a test expects them.
using Names = std::vector<std::string>;

// An AppState on a data folder of its own, with a clock the test moves, a delayed-save timer the
// test fires and a notifier that records instead of showing boxes.
class StateTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::vector<Notice> notices;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 30)));
  // The timer of the state made last by options().
  std::shared_ptr<ManualOneShotTimer> timer;

  std::string path(const std::string& name) const {
    return (fs::path(dir.path().toStdString()) / name).string();
  }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }

  // The data folder is looked at as the states made by make() leave it once the writes they
  // handed over have ended.
  std::string read(const std::string& name) const {
    finish_writes();
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  Json read_json(const std::string& name) const { return Json::parse(read(name)); }
  // Takes a file away once the writes handed over have ended, so that none brings it back.
  void remove(const std::string& name) const {
    finish_writes();
    fs::remove(path(name));
  }
  bool exists(const std::string& name) const {
    finish_writes();
    return fs::exists(path(name));
  }

  // File names of the data folder that begin with `prefix`.
  std::vector<std::string> files(const std::string& prefix = "") const {
    finish_writes();
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path().toStdString())) {
      std::string name = e.path().filename().string();
      if (name.starts_with(prefix)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  AppStateOptions options() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [this](const Notice& n) { notices.push_back(n); };
    o.clock = clock;
    timer = std::make_shared<ManualOneShotTimer>();
    o.save_timer = timer;
    return o;
  }

  // A new state reads the folder as the earlier ones leave it.
  std::unique_ptr<AppState> make() {
    finish_writes();
    auto state = std::make_unique<AppState>(options());
    made_.emplace_back(state.get());
    return state;
  }

  void set_day(int year, int month, int day, int hour = 10) {
    clock->set_now(QDateTime(QDate(year, month, day), QTime(hour, 0)));
  }

 private:
  void finish_writes() const {
    for (const QPointer<AppState>& state : made_)
      if (state) state->finish_writes();
  }
  std::vector<QPointer<AppState>> made_;
};

inline FicheRef card(Json fields = Json::object()) {
  Json c = {{"type", "standard"}, {"question", "q"}, {"reponse", "r"},          {"interval", 0},
            {"repetition", 0},    {"ease", 2.5},     {"due_date", "2026-01-15"}};
  for (auto& [k, v] : fields.items()) c[k] = v;
  return make_fiche(std::move(c));
}

// `n` cards built from the same fields.
inline FicheListRef cards(int n, const Json& fields = Json::object()) {
  FicheList out;
  for (int i = 0; i < n; ++i) out.push_back(card(fields));
  return make_fiche_list(std::move(out));
}

// The dashboard folders as a configuration holds them, written over what it held before.
inline void store_folders(AppState& state, const std::vector<FolderRecord>& folders) {
  Json stored = Json::array();
  for (const auto& f : folders)
    stored.push_back({{"name", f.name},
                      {"modules", f.modules},
                      {"parent", f.parent ? Json(*f.parent) : Json()},
                      {"section", f.section ? Json(*f.section) : Json()}});
  state.config["folders"] = std::move(stored);
}

// The folders of `module`'s sub-modules as a configuration holds them.
inline void store_module_folders(AppState& state, std::string_view module,
                                 const std::vector<ModuleFolder>& folders) {
  Json stored = Json::array();
  for (const auto& f : folders) stored.push_back({{"name", f.name}, {"modules", f.modules}});
  if (!state.config["module_folders"].is_object()) state.config["module_folders"] = Json::object();
  state.config["module_folders"][std::string(module)] = std::move(stored);
}

}  // namespace korvane::testing

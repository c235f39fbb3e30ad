#pragma once

#include <filesystem>
#include <string>

#include "../state/state_fixture.h"
#include "core/storage/days.h"

namespace korvane::testing {

// A state whose days are counted from the test clock's today (2026-01-15 unless moved).
class PlayTest : public StateTest {
 protected:
  std::unique_ptr<AppState> st;
  void SetUp() override { st = make(); }

  QDate today() const { return clock->today(); }
  std::string day(int offset) const { return days::iso(today().addDays(offset)); }
  void reviewed(int from, int to, int count = 3) {
    for (int d = from; d <= to; ++d) st->history().days()[day(d)] = count;
  }
  // Every later configuration write fails with the state's "Erreur" box; what is kept in memory
  // is then all there is. Also starts the count of saves().
  void break_config_file() {
    st->finish_writes();
    std::filesystem::remove_all(path("config_app.json"));
    std::filesystem::create_directory(path("config_app.json"));
    mark_saves();
  }
  // The times the configuration was handed to the writer since the last mark.
  void mark_saves() { saves_mark_ = st->config_saves(); }
  int saves() const { return static_cast<int>(st->config_saves() - saves_mark_); }
  Json saved_config() const { return read_json("config_app.json"); }

 private:
  unsigned long long saves_mark_ = 0;
};

}  // namespace korvane::testing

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
  // Every later configuration save fails with the state's "Erreur" box, so each save is counted.
  void break_config_file() {
    std::filesystem::remove_all(path("config_app.json"));
    std::filesystem::create_directory(path("config_app.json"));
  }
  int saves() const {
    int n = 0;
    for (const auto& note : notices)
      if (note.title == "Erreur" && note.text.find("configuration") != std::string::npos) ++n;
    return n;
  }
  Json saved_config() const { return read_json("config_app.json"); }
};

}  // namespace korvane::testing

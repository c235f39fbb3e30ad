#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;

// The review history ("YYYY-MM-DD" -> number of grades that day), the streak it gives and the
// last module studied. Held by AppState, which reads and writes its file.
class History {
 public:
  explicit History(AppState& state) : state_(state) {}
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // The record as stored in the history file.
  const Json& days() const { return days_; }
  Json& days() { return days_; }

  void record_review(const std::optional<std::string>& module = std::nullopt, QObject* parent = nullptr);
  void unrecord_review(QObject* parent = nullptr);
  int reviewed_today() const;
  int streak() const;
  void remember_module(std::string_view module, QObject* parent = nullptr);
  std::optional<std::string> last_module() const;

 private:
  AppState& state_;
  Json days_ = Json::object();
};

}  // namespace korvane

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/storage/fiche.h"

namespace korvane {

// Any failure of an AI request. The text is `message`, meant for the student; `detail` is a
// one-line technical description of the provider's answer, kept for the AI journal.
class AIError : public Error {
 public:
  explicit AIError(const std::string& message = {}, std::string detail_ = {},
                   std::optional<double> retry_after_ = std::nullopt)
      : Error(message), detail(std::move(detail_)), retry_after(retry_after_) {}

  std::string message() const { return what(); }

  std::string detail;
  std::optional<double> retry_after;  // seconds to wait before retrying
};

// The service is overloaded or a per-minute quota is reached: retry after `retry_after` seconds.
class GeminiBusy : public AIError {
 public:
  using AIError::AIError;
};

// The service failed otherwise than by an overload (an error status, a reply that is not what was
// asked, a connection refused or cut): asked again like an overload, but its message says what
// happened.
class AIServiceFailure : public GeminiBusy {
 public:
  using GeminiBusy::GeminiBusy;
};

// The day's quota is used up; `reset_at` is when it comes back (seconds since the epoch).
class DayQuota : public AIError {
 public:
  explicit DayQuota(const std::string& message = {}, std::string detail_ = {},
                    std::optional<double> reset_at_ = std::nullopt)
      : AIError(message, std::move(detail_)), reset_at(reset_at_) {}

  std::optional<double> reset_at;
};

// The key was refused (401, 403): retrying this provider is useless.
class AIAuthError : public AIError {
 public:
  using AIError::AIError;
};

// No Internet connection.
class AIOffline : public AIError {
 public:
  using AIError::AIError;
};

// The request is too large for the available services: the batch has to be cut.
class AITooLarge : public AIError {
 public:
  using AIError::AIError;
};

// The answer was held back by the service's safety filter.
class AISafety : public AIError {
 public:
  using AIError::AIError;
};

// A generation was paused; everything needed to resume is in its saved state. `reason` is one of
// "day", "busy", "offline", "auth", "stopped", or "error" when a part waits on replies that could
// not be read; `resume_at` is when the work can resume.
class AIPaused : public AIError {
 public:
  explicit AIPaused(const std::string& message = {}, std::string detail_ = {}, std::string reason_ = "busy",
                    std::optional<double> resume_at_ = std::nullopt)
      : AIError(message, std::move(detail_)), reason(std::move(reason_)), resume_at(resume_at_) {}

  std::string reason;
  std::optional<double> resume_at;
};

// The pause of a generation asked to stop; a request cut short by the stop raises it too.
inline constexpr const char* STOPPED_MESSAGE = "Génération mise en pause.";
inline AIPaused stopped_pause() {
  return AIPaused(STOPPED_MESSAGE, {}, "stopped");
}

// Input that cannot be used: a reply that cannot be read, a blank course text.
class ValueError : public Error {
 public:
  using Error::Error;
};

// Hands one line to the AI journal when a writer is installed in AI_LOG; never fails (a writer that
// throws costs the line and nothing else).
void _ai_log(const std::string& msg);

// The card items an AI generation returned, a plain list with two attributes: how many cards of the
// batches stayed without answer, and how many batches each provider answered.
class CardBatch : public std::vector<Json> {
 public:
  using std::vector<Json>::vector;

  int missing = 0;
  std::map<std::string, int> providers;
};

}  // namespace korvane

#pragma once

// Readers of a failed AI request: each question looks at the failure's kind and at its full text
// (its own text and its detail), and the caller decides which answer wins by the order it asks in.

#include <exception>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/server/http.h"

namespace korvane {

// A request that never got an answer from the server, with the way it failed.
class NetworkFailure : public Error {
 public:
  NetworkFailure(const std::string& text, HttpOutcome outcome_) : Error(text), outcome(outcome_) {}
  HttpOutcome outcome;
};

// The server answered with an error status; the text carries the status and the provider's body.
class StatusFailure : public Error {
 public:
  StatusFailure(const std::string& text, int status_) : Error(text), status(status_) {}
  int status;
};

// The server answered, but not with what was asked: a body that is not JSON, a reply without text.
class UnreadableReply : public Error {
 public:
  using Error::Error;
};

std::string _raw(const std::exception& err);
bool _model_gone(const std::exception& err);
bool _no_quota(const std::exception& err);
bool _day_quota(const std::exception& err);
bool _too_large(const std::exception& err);
bool _offline(const std::exception& err);
bool _bad_key(const std::exception& err);
bool _bad_argument(const std::exception& err);
bool _timeout(const std::exception& err);
bool _busy(const std::exception& err);
// The wait the provider advises, in seconds, without any cap.
std::optional<double> _wait_hint(const std::exception& err);
// The wait advised for a per-minute quota, at most 90 s.
std::optional<double> _retry_after(const std::exception& err);
// One readable line: the status code and the provider's message.
std::string _short(const std::exception& err);

// What went wrong, in French, for the student, with `name` the provider's display name; empty for
// an overload or a per-minute quota, which the shared busy message tells.
std::string _failure_text(const std::exception& err, const std::string& name);

// The waits of a request that nobody answered, told to the student: the busy message when one model
// or provider was merely overloaded, else the first failure in words. A resting slot keeps, as its
// reason, "busy" or that failure's text.
struct FailureTally {
  std::string failure;
  bool overloaded = false;
  // `told` as _failure_text gives it: empty for an overload.
  void note(const std::string& told);
  void note_rest(const std::string& why) { note(why == "busy" ? std::string() : why); }
  // The reason a slot rests for after this failure.
  static std::string rest_reason(const std::string& told) { return told.empty() ? "busy" : told; }
  [[noreturn]] void raise(const std::string& busy_message, const std::string& detail, double wait) const;
};

// Every piece of `secret` of SECRET_PIECE characters or more (the whole of a shorter secret) removed
// from `text`, so that a key, even in part, never reaches a journal or a detail.
inline constexpr size_t SECRET_PIECE = 8;
std::string without_secret(std::string text, const std::string& secret);

}  // namespace korvane

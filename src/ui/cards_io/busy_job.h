#pragma once

// A file job of the import and export windows: run on a worker behind the busy window, its
// progress on the bar, its failure shown under the caller's words.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace korvane {

class AppLink;

namespace cards_io {

using StepFn = std::function<void(std::int64_t done, std::int64_t total)>;

namespace detail {
// Runs work behind the busy window; true when it returned, false after the warning was shown.
bool run_busy(const AppLink& link, QWidget* parent, const QString& title, const QString& heading,
              const QString& subtitle, const QString& failed, std::function<void(const StepFn&)> work);
}  // namespace detail

// Runs step() on the interface thread behind the busy window (which keeps the student out of every
// other), again and again with the thread's events between the calls, until it returns true.
void run_busy_steps(const AppLink& link, const QString& heading, const QString& subtitle,
                    const std::function<bool()>& step);

// The work's result once it ended well; none after the warning (`failed` + the error's text)
// was shown over `parent`.
template <class W, class R = std::invoke_result_t<W&, const StepFn&>>
std::optional<R> run_busy_job(const AppLink& link, QWidget* parent, const QString& title,
                              const QString& heading, const QString& subtitle, const QString& failed,
                              W work) {
  // Shared with the worker, which writes it before its end is queued: read only once the job ended well.
  auto slot = std::make_shared<std::optional<R>>();
  const bool ok = detail::run_busy(
      link, parent, title, heading, subtitle, failed,
      [slot, work = std::move(work)](const StepFn& step) mutable { slot->emplace(work(step)); });
  if (!ok) return std::nullopt;
  return std::exchange(*slot, std::nullopt);
}

}  // namespace cards_io
}  // namespace korvane

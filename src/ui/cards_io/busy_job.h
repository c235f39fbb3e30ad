#pragma once

// A file job of the import and export windows: run on a worker behind the busy window, its
// progress on the bar, its failure shown under the caller's words.

#include <QString>
#include <any>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class AppLink;

namespace cards_io {

using StepFn = std::function<void(std::int64_t done, std::int64_t total)>;

// The work's result once it ended well; none after the warning (`failed` + the error's text)
// was shown over `parent`.
std::optional<std::any> run_busy_job(const AppLink& link, QWidget* parent, const QString& title,
                                     const QString& heading, const QString& subtitle, const QString& failed,
                                     std::function<std::any(const StepFn&)> work);

}  // namespace cards_io
}  // namespace korvane

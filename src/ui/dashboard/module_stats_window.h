#pragma once

// The small modal window of a module's four counts, opened from the dashboard. Apart from the
// review statistics window, which has its own unit.

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace korvane {
class AppState;
class Theme;
}  // namespace korvane

namespace korvane::module_stats {

// The window, built and not shown.
std::unique_ptr<QDialog> build_stats_dialog(QWidget* main_window, const Theme& theme, const AppState& st,
                                            const std::string& module);
// Builds it and runs it modally.
void stats_dialog(QWidget* main_window, const Theme& theme, const AppState& st, const std::string& module);

}  // namespace korvane::module_stats

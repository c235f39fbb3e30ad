#pragma once

// Stand-in for the floating companion unit, until it lands: review windows get no companion yet,
// and a window without one makes its reaction a no-op.

#include <string>

class QWidget;

namespace korvane {
class AppState;
}

namespace korvane::chibi {

// The companion placed in a review window when it is wanted there, or none; here: none.
QWidget* attach_review(const AppState& state, QWidget* window);
void on_rating(QWidget* companion, const std::string& grade);

}  // namespace korvane::chibi

namespace korvane::chibi {

// The student's switches of the companion: on the pages, and its reactions during reviews. Each
// stores its setting and saves the configuration over parent.
void set_enabled(AppState& state, bool on, QWidget* parent);
void set_review_enabled(AppState& state, bool on, QWidget* parent);

}  // namespace korvane::chibi

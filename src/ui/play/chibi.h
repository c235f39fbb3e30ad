#pragma once

// Stand-in for the floating companion unit, until it lands: review windows get no companion yet,
// and a window without one makes its reaction a no-op.

#include <string>

namespace korvane {

class ReviewHost;
class ReviewWindow;

// Places the companion in the window's `chibi` when it is wanted in review windows; here: none.
void attach_review(ReviewHost& app, ReviewWindow& win);

namespace chibi {
void on_rating(ReviewWindow& win, const std::string& grade);
}

}  // namespace korvane

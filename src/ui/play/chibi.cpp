#include "ui/play/chibi.h"

#include "ui/review/review_window.h"

namespace korvane {

void attach_review(ReviewHost&, ReviewWindow& win) {
  win.chibi = nullptr;
}

void chibi::on_rating(ReviewWindow&, const std::string&) {}

}  // namespace korvane

#include "ui/play/chibi.h"

namespace korvane::chibi {

QWidget* attach_review(const AppState&, QWidget*) {
  return nullptr;
}

void on_rating(QWidget*, const std::string&) {}

}  // namespace korvane::chibi

/*
 * Keeps the companion's two switches in the configuration, each written out as soon as it changes,
 * while the review hooks do nothing and attach_review gives null.
 */
#include "ui/play/chibi.h"

#include <QWidget>

#include "core/state/state.h"
#include "core/text/settings.h"

namespace korvane::chibi {

QWidget* attach_review(const AppState&, QWidget*) {
  return nullptr;
}

void on_rating(QWidget*, const std::string&) {}

void set_enabled(AppState& state, bool on, QWidget* parent) {
  state.config[settings::CHIBI_ON.key] = on;
  state.save_config(parent);
}

void set_review_enabled(AppState& state, bool on, QWidget* parent) {
  state.config[settings::CHIBI_REVIEW.key] = on;
  state.save_config(parent);
}

}  // namespace korvane::chibi

#pragma once

// The course window as the controller opens it: its host filled from the controller's state,
// theme, card form, drawing window and AI assistant.

#include <optional>
#include <string>

class QWidget;

namespace korvane {

class KorvaneApp;

void open_cours_window(KorvaneApp& app, QWidget* parent, std::optional<std::string> open_id);

}  // namespace korvane

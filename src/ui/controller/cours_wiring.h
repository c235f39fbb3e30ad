#pragma once

// The course window as the controller opens it: its host filled from the controller's state,
// theme, card form, drawing window and AI assistant.

#include <optional>
#include <string>

class QWidget;

namespace korvane {

struct ControllerServices;

class KorvaneApp;

void open_cours_window(KorvaneApp& app, QWidget* parent, std::optional<std::string> open_id);

// Fills the services slots of the course window.
void wire_cours(ControllerServices& s);

}  // namespace korvane

#pragma once

// The pet windows opened over the controller: the release teaser and the "Mon chat" window.

namespace korvane {

struct ControllerServices;

class KorvaneApp;

void open_pet_teaser(KorvaneApp& app);
// The adoption form while no cat is adopted; true when a cat lives here (before or now), so that
// the care view may follow.
bool ensure_adopted(KorvaneApp& app);
// "Mon chat": the adoption form while no cat lives here, then the care view.
void open_pet_window(KorvaneApp& app);

// Fills the services slots of the pet's teaser and window.
void wire_pet(ControllerServices& s);

}  // namespace korvane

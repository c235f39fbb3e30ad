#pragma once

// The profile window opened over the controller: its state, theme, main window, the character
// pictures on offer and the preview.

#include <functional>

namespace korvane {

struct ControllerServices;

class KorvaneApp;
class ProfileHost;

// The one host over the controller, kept for the whole run.
ProfileHost& profile_host(KorvaneApp& app);
void open_profile_dialog(KorvaneApp& app, std::function<void()> on_saved);

// Fills the services slots of the profile window.
void wire_profile(ControllerServices& s);

}  // namespace korvane

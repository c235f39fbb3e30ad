#pragma once

// The one maker of page backgrounds: the animated sky for "ciel" (and any unknown choice), else the
// quieter background of the chosen kind, built over the controller's settings and theme.

#include <string>

class QWidget;

namespace korvane {

struct ControllerServices;

class KorvaneApp;
class PageBackground;
namespace amis {
struct FriendVisit;
}

// Where the anatomy plates are looked for: the program folder's "fonds/anatomie".
std::string plates_dir();

// A new background, child of parent; neither shown, sized nor lowered.
PageBackground* make_backdrop(KorvaneApp& app, QWidget* parent);

// A friend's cat comes to the page's sky: true when the background is the animated sky and took
// the visit (shown, running, no other visitor).
bool sky_start_visit(PageBackground* background, const amis::FriendVisit& visit);

// Fills the services slots of a friend's cat handed to the page backgrounds.
void wire_backdrop(ControllerServices& s);

}  // namespace korvane

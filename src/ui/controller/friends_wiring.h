#pragma once

// The friends feature as the controller wires it: the windows' host, and a friend's cat's visit
// offered to the backgrounds of the two pages.

#include "ui/social/friends_ui.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// The run's friends host: created on first use as a child of the main window, which owns the
// friends' jobs too.
FriendsHost& friends_host(KorvaneApp& app);

// Offers a friend's cat to the home page's background, then the dashboard's; the one that is
// visible and takes it has the friend recorded as seen, and the visit is announced.
bool friends_try_visit(KorvaneApp& app);

// Fills the services slots of the friends: their sync, their cats' visits and their windows.
void wire_friends(ControllerServices& s);

}  // namespace korvane

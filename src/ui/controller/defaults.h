#pragma once

// The real units the controller plugs in by default beside the services table (default_services
// in services.h): the neighbours the dashboard and the home page are built with.

#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"

namespace korvane {

class KorvaneApp;

// The units the dashboard shows: the chosen backdrop, the badge strip, the corner bar, the
// "Nouvelle fiche" form and the legal mention.
DashboardNeighbours dashboard_neighbours(KorvaneApp& app);
// The same backdrop, corner bar and badge strip for the home page, with the character's round
// portrait, the student's display name and the play units' services.
HomeNeighbours home_neighbours(KorvaneApp& app);

}  // namespace korvane

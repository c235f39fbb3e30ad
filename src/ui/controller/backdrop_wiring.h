#pragma once

// The one maker of page backgrounds: the animated sky for "ciel" (and any unknown choice), else the
// quieter background of the chosen kind, built over the controller's settings and theme.

class QWidget;

namespace korvane {

class KorvaneApp;
class PageBackground;

// A new background, child of parent; neither shown, sized nor lowered.
PageBackground* make_backdrop(KorvaneApp& app, QWidget* parent);

}  // namespace korvane

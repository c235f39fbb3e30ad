#pragma once

// Number boxes, sliders and drop-down lists on a scrolled page take the mouse wheel only once the
// student has given them the focus (a click or Tab). Until then the wheel scrolls the page they sit
// on: a student scrolling a long settings page never changes a value by passing over it. The wheel
// never gives them the focus by itself.

class QCoreApplication;
class QObject;
class QWidget;

namespace korvane {

// Installs the guard on the whole application, once; later calls do nothing. The guard lives as
// long as the application.
void guard_wheel(QCoreApplication& app);

// Whether `w` is a box that the guard keeps from the wheel while it has no focus.
bool wheel_guarded(const QWidget* w);

}  // namespace korvane

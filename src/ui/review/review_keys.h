#pragma once

class QKeyEvent;

namespace korvane {

// Whether the event comes from the physical key of the digit n (0 to 9), on the digit row or on
// the numeric keypad, whatever the keyboard layout: on a French layout the digit row types "&",
// "é"... without Shift, and the grade keys must still answer there. The typed text counts too.
bool is_digit_key(const QKeyEvent& event, int n);

}  // namespace korvane

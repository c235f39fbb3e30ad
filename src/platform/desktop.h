#pragma once

// What the help texts name of the desktop the program runs on, in its own words: each system
// answers here, so that no text sends a student to a key or a program that their system lacks.

namespace korvane {

// The keys that take a picture of part of the screen, which the student then pastes into a card:
// Windows' snipping chord there, the desktop's screenshot key elsewhere.
const char* screenshot_keys();

// The services whose folder on this computer is kept online, as the backup texts name them:
// Google's and Microsoft's applications run on Windows alone (`windows`, as the cloud probe
// says); elsewhere the student's own sync client keeps such a folder.
const char* online_services(bool windows);

}  // namespace korvane

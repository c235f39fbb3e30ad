#pragma once

namespace korvane {

// The whole start-up, the event loop, and the exit status: 1 when the data folder is unusable or
// an error escapes the start-up, else the event loop's return value.
int run_program(int argc, char** argv);

}  // namespace korvane

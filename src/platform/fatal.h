#pragma once

namespace korvane {

// Points the fatal-signal reporter at an open descriptor: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT it writes one line naming the signal and the call stack of the faulting thread, then
// lets the signal end the process as it would have. Everything the handler does is
// async-signal-safe. Returns false when the handlers could not be installed.
bool install_fatal_reporter(int fd);

}  // namespace korvane

#include "platform/fatal.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace korvane {
namespace {

volatile sig_atomic_t g_fd = -1;

void put(const char* text) {
  if (g_fd >= 0) {
    ssize_t ignored = ::write(g_fd, text, std::strlen(text));
    (void)ignored;
  }
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (acc\u00E8s m\u00E9moire invalide)";
    case SIGBUS:
      return "SIGBUS (erreur de bus)";
    case SIGFPE:
      return "SIGFPE (erreur arithm\u00E9tique)";
    case SIGILL:
      return "SIGILL (instruction ill\u00E9gale)";
    case SIGABRT:
      return "SIGABRT (abandon)";
    default:
      return "signal inconnu";
  }
}

void on_fatal(int sig) {
  put("\nFatal signal ");
  put(signal_name(sig));
  put("\n\nPile d'appels du fil fautif (le plus r\u00E9cent d'abord) :\n");
  void* frames[64];
  int n = ::backtrace(frames, 64);
  if (g_fd >= 0) ::backtrace_symbols_fd(frames, n, g_fd);
  // The handler was installed with SA_RESETHAND: raising again ends the process the usual way.
  ::raise(sig);
}

}  // namespace

bool install_fatal_reporter(int fd) {
  // backtrace() loads its unwinder on first use; do it now, outside any signal handler.
  void* warm[1];
  ::backtrace(warm, 1);
  g_fd = fd;
  struct sigaction sa {};
  sa.sa_handler = on_fatal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  bool ok = true;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ok = ::sigaction(sig, &sa, nullptr) == 0 && ok;
  return ok;
}

}  // namespace korvane

#pragma once

// What another program writes on its standard output, for tests that have an outside reader
// (Python's zipfile, sha256sum) check what we wrote.
//
// The program is started with posix_spawn, not QProcess: Qt starts a child with clone sharing the
// parent's memory, and ThreadSanitizer's clone interceptor then runs its after-fork step for the
// child on the bookkeeping the child shares with the parent. GCC 12's runtime goes on taking what
// the starting thread wrote before for unordered with what other threads do after (a race on a
// stack slot that the pool's next helper reads in order); clang 16's stops on a check of its own.
// posix_spawn's child is started inside the C library, where no interceptor sees it.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace korvane::testing {

struct ProgramOutput {
  int status = -1;  // the exit status; -1 when the program could not be started or was killed
  std::string out;
};

inline ProgramOutput program_output(const std::vector<std::string>& argv) {
  ProgramOutput result;
  int pipe_fds[2];
  if (argv.empty() || ::pipe(pipe_fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  char buffer[65536];
  for (ssize_t n; started == 0 && (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      result.out.append(buffer, size_t(n));
    else if (errno != EINTR)
      break;
  }
  ::close(pipe_fds[0]);
  int wait_status = 0;
  if (started == 0 && ::waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status))
    result.status = WEXITSTATUS(wait_status);
  return result;
}

}  // namespace korvane::testing

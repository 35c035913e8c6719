/*
 * Forks a child that reports progress through a pipe, kills it after a random delay, then reads
 * back what it managed to report.
 */
#include "engine/testing/kill_test.h"

#include <cstdlib>
#include <stdexcept>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {

int ForkAndKill(const std::function<void(int reportFd)>& child, int maxDelayUs, std::mt19937& rng,
                int none) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(0);
  }
  // While the parent held a write end, the read loop below would never reach end of file.
  close(fds[1]);
  usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxDelayUs)(rng)));
  kill(pid, SIGKILL);
  // Reaps the child, leaving no zombie.
  waitpid(pid, nullptr, 0);
  int reported = none, v;
  while (read(fds[0], &v, sizeof v) == sizeof v) reported = v;
  close(fds[0]);
  return reported;
}

}  // namespace engine

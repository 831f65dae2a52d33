// How soon a program lets go of the terminal: the session helper of the platform tests, run as a
// foreground job on a pseudo-terminal.
//
//   terminal_ownership_bench [RUNS]
//
// 1. SIGTSTP to stopped, while the program waits for a key and while its screen output is
//    blocked (nobody reads the terminal): target under 100 ms.
// 2. SIGTERM to ended, while its screen output is blocked: target under 1 s.
// Prints the median and the largest of RUNS runs (20 by default) and whether the target held.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The helper as a job of its own (only a job can be stopped), ready and, for a blocked output,
// given time to fill the terminal's buffer; its process id.
pid_t start(testsupport::PtyTerminal& term, bool blocked) {
  term.wait_until([&] { return term.output().find("ready") != std::string::npos; }, 5000);
  const std::size_t at = term.output().find("job ");
  if (at == std::string::npos) return -1;
  if (blocked) usleep(300'000);
  return std::stoi(term.output().substr(at + 4));
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double time_to_stop(bool blocked) {
  testsupport::PtyTerminal term({FOREGROUND_JOB, PLATFORM_SESSION_HELPER, blocked ? "flood" : ""});
  const pid_t pid = start(term, blocked);
  if (pid <= 0) return -1;
  const auto sent = Clock::now();
  kill(pid, SIGTSTP);
  while (!testsupport::process_stopped(pid)) {
    if (milliseconds_since(sent) > 5000) return -1;
    usleep(200);
  }
  const double ms = milliseconds_since(sent);
  kill(pid, SIGKILL);
  kill(pid, SIGCONT);
  return ms;
}

double time_to_end_blocked() {
  testsupport::PtyTerminal term({FOREGROUND_JOB, PLATFORM_SESSION_HELPER, "flood"});
  const pid_t pid = start(term, true);
  if (pid <= 0) return -1;
  const auto sent = Clock::now();
  kill(pid, SIGTERM);
  if (!term.wait_exit_unread(5000)) return -1;
  return milliseconds_since(sent);
}

template <typename Measure>
void report(const char* what, int runs, double target_ms, Measure measure) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(measure());
  std::sort(times.begin(), times.end());
  const bool failed = times.front() < 0;
  const double median = times[times.size() / 2];
  const double largest = times.back();
  std::printf("%-40s median %7.2f ms, largest %7.2f ms, target %5.0f ms: %s\n", what, median,
              largest, target_ms, !failed && largest < target_ms ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  report("SIGTSTP to stopped, waiting for a key", runs, 100, [] { return time_to_stop(false); });
  report("SIGTSTP to stopped, output blocked", runs, 100, [] { return time_to_stop(true); });
  report("SIGTERM to ended, output blocked", runs, 1000, [] { return time_to_end_blocked(); });
}

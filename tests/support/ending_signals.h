// The signals whose default action ends a process, named for test tables, and how long a
// program asked to end by one may take.
#pragma once

#include <signal.h>

#include <vector>

namespace testsupport {

struct NamedSignal {
  const char* name;
  int signal;
};

// HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PIPE POLL PWR STKFLT, and the first and
// last real-time signal (their numbers are known only at run time).
inline std::vector<NamedSignal> ending_signals() {
  return {{"SIGHUP", SIGHUP},     {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},
          {"SIGTERM", SIGTERM},   {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
          {"SIGALRM", SIGALRM},   {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
          {"SIGXCPU", SIGXCPU},   {"SIGXFSZ", SIGXFSZ},     {"SIGPIPE", SIGPIPE},
          {"SIGPOLL", SIGPOLL},   {"SIGPWR", SIGPWR},       {"SIGSTKFLT", SIGSTKFLT},
          {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}};
}

// A program asked to end by a signal is gone within a second; the bound adds generous slack for
// a loaded machine, as the point is that it ends at all.
inline constexpr int kEndedWithinMs = 1000 + 2000;

}  // namespace testsupport

// An interactive bash with job control on a pseudo-terminal of the shared harness: the tests
// start a program as a job, stop it, move it to the background and back, and read the
// terminal's modes with `stty -g` between, as a user at a shell would.
#pragma once

#include <sys/types.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace testsupport {

class InteractiveShell {
 public:
  // bash with a plain "$ " prompt and no start-up files, working in `cwd`.
  explicit InteractiveShell(const std::string& cwd, PtyOptions options = {});

  PtyTerminal& term() { return term_; }
  // Runs a command line and waits until the shell has run it (a marker line is printed).
  ::testing::AssertionResult run(const std::string& line);
  // What `stty -g` says at this moment ("?" when the shell did not answer).
  std::string stty();
  // Starts a program with one argument (none when empty) as a job in the foreground; its
  // process id, or -1.
  pid_t start(const std::string& program, const std::string& argument = "");
  // Clears the screen and waits until it is clear, so that what a program draws next is all
  // there is.
  ::testing::AssertionResult clear();

 private:
  PtyTerminal term_;
  std::string cwd_;
  int commands_ = 0;
};

// Waits until the process is stopped (job control).
bool wait_stopped(PtyTerminal& term, pid_t pid);

}  // namespace testsupport

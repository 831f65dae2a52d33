// Runs a program as a shell with job control runs a command: in a process group of its own, in
// the terminal's foreground, with this process as its parent in the same session. Only such a
// job can be stopped: the kernel drops SIGTSTP for a process group whose parent is outside its
// session (an orphaned group), which is what a program started straight on a pseudo-terminal
// is. Writes "job <pid>" on the terminal first, waits for the program (not for its stops, as a
// shell would, so the program stays in the foreground) and ends as it ended.
//
//   foreground_job PROGRAM [ARGUMENTS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Handing the terminal to the job from here is a terminal change by a background group.
  ::signal(SIGTTOU, SIG_IGN);
  // The job waits until its line is out (the pipe's end), so nothing it writes comes before.
  int line_out[2];
  if (::pipe2(line_out, O_CLOEXEC) != 0) return 2;
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    ::close(line_out[1]);
    char byte;
    while (::read(line_out[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  ::setpgid(child, child);
  ::tcsetpgrp(STDIN_FILENO, child);
  const std::string line = "job " + std::to_string(child) + "\r\n";
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
  ::close(line_out[0]);
  ::close(line_out[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

/*
 * Runs a program on a pseudo-terminal made by forkpty and feeds every byte read from the master
 * side into both output_ and the EmulatedScreen; unless answer_queries is off, the screen's
 * replies to queries are written back to the master as typed input. Nothing reads in the
 * background: the screen advances only inside send's callers, pump, wait_until, wait_for_text and
 * wait_exit, which all go through read_some. The child's standard input can be a pipe filled
 * before the constructor returns, and its standard output a second pipe polled alongside the
 * master. ended, wait_exit and wait_exit_unread share reaped_ and status_, so the child is reaped
 * once, and the destructor kills and reaps it otherwise.
 */
#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because the result goes straight to poll, where a negative timeout would mean
// waiting forever.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Stops early only on an error other than EINTR or EAGAIN; on EAGAIN (the master is non-blocking)
// it waits up to 100 ms for room and retries, so a child that is slow to read stalls the caller
// instead of losing bytes.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, PtyOptions options)
    : screen_(options.columns, options.rows) {
  // The terminal answers the program (cursor position reports) as its keyboard would type.
  if (options.answer_queries) {
    // The reply goes to the master, so the child reads it as keyboard input; the master_ check
    // drops replies once hang_up has closed it.
    screen_.on_reply([this](std::string_view reply) {
      if (master_ >= 0) write_all(master_, reply);
    });
  }
  // Fed before the child exists, so the preamble is on screen ahead of any output and cursor
  // reports count it: "$ prompt\r\n" leaves the cursor on the second row.
  screen_.feed(options.preamble);

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  // Made before forking so the child inherits them; O_CLOEXEC keeps the parent's ends out of the
  // executed program, while dup2 onto 0 and 1 makes copies without the flag.
  if (options.stdin_data && ::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (options.capture_stdout && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  // ws sizes the terminal from the start, so a program that asks for its size at once already gets
  // columns by rows.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    if (options.stdin_data) ::dup2(in_pipe[0], 0);
    if (options.capture_stdout) ::dup2(out_pipe[1], 1);
    // 126 for a failed chdir and 127 for a failed execv let a test tell a setup failure from the
    // program's own exit status.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    // Applied after TERM is set, so an entry "TERM=..." in env takes precedence.
    for (const auto& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // All of stdin_data is written and the write end closed here, so the child reads exactly these
  // bytes and then end of file.
  if (options.stdin_data) {
    ::close(in_pipe[0]);
    write_all(in_pipe[1], *options.stdin_data);
    ::close(in_pipe[1]);
  }
  if (options.capture_stdout) {
    ::close(out_pipe[1]);
    // Non-blocking so the read in read_some never waits once poll has reported the pipe.
    stdout_fd_ = out_pipe[0];
    ::fcntl(stdout_fd_, F_SETFL, ::fcntl(stdout_fd_, F_GETFL) | O_NONBLOCK);
  }
}

PtyTerminal::~PtyTerminal() {
  // A child not yet reaped is killed and waited for, so no test leaves a process or a zombie
  // behind.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
}

void PtyTerminal::send(std::string_view bytes) {
  if (master_ >= 0) write_all(master_, bytes);
}

// One poll over the master and the stdout pipe, then at most one read of up to 64 KiB from each
// ready descriptor; true only when some bytes arrived, false on timeout, poll error or with both
// closed.
bool PtyTerminal::read_some(int timeout_ms) {
  std::vector<pollfd> fds;
  if (master_ >= 0) fds.push_back({master_, POLLIN, 0});
  if (stdout_fd_ >= 0) fds.push_back({stdout_fd_, POLLIN, 0});
  if (fds.empty()) return false;
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
  bool got = false;
  char buf[65536];
  for (const auto& p : fds) {
    // POLLHUP and POLLERR count as ready so the read observes the end instead of the descriptor
    // being skipped.
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n <= 0) {
      // A pty master reads EIO once the child's side is closed; a pipe reads 0 at its end.
      if (p.fd == stdout_fd_) {
        ::close(stdout_fd_);
        // Dropped from later polls once the pipe reaches its end; the master, by contrast, stays
        // open so settings() and resize keep working.
        stdout_fd_ = -1;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Keep the master open (the settings stay readable) but stop polling it for a while.
        continue;
      }
      continue;
    }
    got = true;
    // Master bytes go both to the raw log and to the emulator; pipe bytes go only to stdout_data_
    // and never reach the screen.
    if (p.fd == master_) {
      output_.append(buf, static_cast<size_t>(n));
      screen_.feed(std::string_view(buf, static_cast<size_t>(n)));
    } else {
      stdout_data_.append(buf, static_cast<size_t>(n));
    }
  }
  return got;
}

// Waits up to timeout_ms for the first output, then only quiet_ms after each read: with pump(200,
// 50) and output at 10 ms and 30 ms it returns near 80 ms. Without any output it also stops once
// the child is reaped or both descriptors are closed.
void PtyTerminal::pump(int timeout_ms, int quiet_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool any = false;
  while (ms_left(deadline) > 0) {
    // The min keeps a quiet period from running past the deadline.
    bool got = read_some(std::min(any ? quiet_ms : ms_left(deadline), ms_left(deadline)));
    if (got) {
      any = true;
    } else if (any) {
      break;
    } else if (reaped_ || (master_ < 0 && stdout_fd_ < 0)) {
      break;
    }
  }
}

// pred is checked before each read, so a condition already true returns without reading; reads
// last at most 20 ms, so pred is rechecked often.
bool PtyTerminal::wait_until(const std::function<bool()>& pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred()) return true;
    if (ms_left(deadline) == 0) return false;
    read_some(std::min(20, ms_left(deadline)));
  }
}

// Matches against what the emulator holds, not against the raw output_.
bool PtyTerminal::wait_for_text(std::string_view utf8, int timeout_ms) {
  return wait_until([&] { return contains(utf8); }, timeout_ms);
}

// Both the emulator and the kernel's size change; the kernel signals the foreground group with
// SIGWINCH when TIOCSWINSZ changes the size.
void PtyTerminal::resize(int columns, int rows) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  screen_.resize(columns, rows);
  if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyTerminal::signal(int sig) {
  // Only before reaping, since after waitpid the process id may name another process.
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

// Afterwards send, resize and settings do nothing and read_some polls only the stdout pipe.
void PtyTerminal::hang_up() {
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

// All fields zero once the master is closed.
termios PtyTerminal::settings() const {
  termios t{};
  if (master_ >= 0) ::tcgetattr(master_, &t);
  return t;
}

// Polls waitpid every 10 ms while still reading, so a child blocked writing to a full terminal is
// drained and can end; after reaping it reads until 20 ms pass with nothing new.
std::optional<int> PtyTerminal::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!reaped_) {
    pid_t r = ::waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      break;
    }
    if (ms_left(deadline) == 0) return std::nullopt;
    read_some(std::min(10, ms_left(deadline)));
  }
  // Collect whatever the program wrote just before it ended.
  while (read_some(20)) {
  }
  return status_;
}

// Checks every 5 ms without reading anything, so output piles up in the terminal's buffer instead
// of reaching the emulator.
std::optional<int> PtyTerminal::wait_exit_unread(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ended()) {
    if (ms_left(deadline) == 0) return std::nullopt;
    ::usleep(5000);
  }
  return status_;
}

// All three flags must be on; raw mode, or stty -echo alone, makes this false.
bool cooked(const termios& settings) {
  return (settings.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
}

// For "42 (sh) T 1" the last ')' is at 6 and text[8] is 'T'; a vanished process gives empty text
// and false.
bool process_stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // pid (name) state ...: the name may hold blanks and parentheses, the state follows the last.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

// Non-blocking; once waitpid succeeds reaped_ stays true and status_ keeps the wait status that
// both wait_exit calls return.
bool PtyTerminal::ended() {
  if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

// setsid gives the child a new session without a controlling terminal; the parent writes input and
// reads both outputs in one poll loop, so a child that fills its output before reading all its
// input cannot deadlock.
RunResult run_piped(const std::vector<std::string>& argv, std::string_view input,
                    const std::vector<std::string>& env, int timeout_ms,
                    const std::string& cwd) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe");
  }
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  RunResult result;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  int in_fd = in[1], out_fd = out[0], err_fd = err[0];
  size_t sent = 0;
  // Empty input closes the write end at once, so the child sees end of file on its first read.
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  // Ends only when both output pipes reach their end or the deadline passes; the input end may
  // still be open then and is closed below.
  while (out_fd >= 0 || err_fd >= 0) {
    std::vector<pollfd> fds;
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    if (out_fd >= 0) fds.push_back({out_fd, POLLIN, 0});
    if (err_fd >= 0) fds.push_back({err_fd, POLLIN, 0});
    int left = ms_left(deadline);
    // The killed child is still collected by the waitpid after the loop, so status reports
    // SIGKILL.
    if (left == 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // A timeout or interrupted poll just loops back to the deadline check.
    if (::poll(fds.data(), fds.size(), left) <= 0) continue;
    for (const auto& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in_fd) {
        ssize_t n = ::write(in_fd, input.data() + sent, input.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
        // With SIGPIPE ignored, a child that closed its input makes write fail with EPIPE, and the
        // rest of the input is abandoned.
        if (n < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
        if (sent == input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t n = ::read(p.fd, buf, sizeof buf);
      std::string& dest = p.fd == out_fd ? result.out : result.err;
      if (n > 0) {
        dest.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(p.fd);
        (p.fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  for (int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) ::close(fd);
  }
  ::waitpid(pid, &result.status, 0);
  return result;
}

// TMPDIR when set and non-empty, else /tmp; mkdtemp rewrites XXXXXX in place, so the template
// needs a writable buffer with a trailing zero.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tltest.XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
  path_ = buf.data();
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A missing file reads as an empty string, which InteractiveShell::start relies on while it polls
// for its pid file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncates an existing file; failures are not reported.
void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport

#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/bounded_write.h"
#include "platform/exit_guard.h"

namespace platform {
namespace {

termios raw_settings(termios settings) {
  // Input: no CR->NL (Enter stays 13), no flow control (Ctrl+S, Ctrl+Q are keys), no break
  // signal, no parity stripping.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | BRKINT |
                                             ISTRIP | INPCK);
  // Local: no echo, no line editing, no signal keys, no literal-next (Ctrl+V is a key).
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag |= CS8;
  // A read returns as soon as one byte is there.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd) {
  const bool input_is_terminal = in_fd >= 0 && isatty(in_fd) == 1;
  if (out_fd >= 0) {
    out_fd_ = out_fd;
  } else {
    out_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    owns_out_fd_ = out_fd_ >= 0;
  }
  output_is_terminal_ = out_fd_ >= 0 && isatty(out_fd_) == 1;
  write_fd_ = open_nonblocking_twin(out_fd_);

  termios saved{};
  const bool have_saved = input_is_terminal && tcgetattr(in_fd, &saved) == 0;
  const termios raw = raw_settings(saved);
  // Guard first, then change: a signal in between finds the settings to put back.
  exit_guard::arm(in_fd, have_saved ? &saved : nullptr, &raw, writer());
  if (have_saved) tcsetattr(in_fd, TCSANOW, &raw);  // keys typed before the start stay queued
}

TerminalSession::~TerminalSession() {
  exit_guard::disarm();
  if (write_fd_ >= 0) ::close(write_fd_);
  if (owns_out_fd_) ::close(out_fd_);
}

int TerminalSession::writer() const { return write_fd_ >= 0 ? write_fd_ : out_fd_; }

bool TerminalSession::output_is_terminal() const { return output_is_terminal_; }
int TerminalSession::input_fd() const { return in_fd_; }
int TerminalSession::output_fd() const { return out_fd_; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      if (exit_guard::pending_signal() != 0) return false;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The program is ending: what cannot go now is dropped.
      if (exit_guard::pending_signal() != 0) return false;
      pollfd fds[2] = {{fd, POLLOUT, 0}, {exit_guard::wake_fd(), POLLIN, 0}};
      const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
      if (::poll(fds, count, -1) > 0 && count == 2 && (fds[1].revents & POLLIN)) {
        // Signals leave flags as well as the byte: the readers find them there.
        exit_guard::drain_wake();
      }
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TerminalSession::write(std::string_view bytes) {
  // No terminal: screen output is dropped, not failed.
  return out_fd_ < 0 || write_all(writer(), bytes);
}

TerminalSize TerminalSession::size() const {
  winsize window{};
  for (const int fd : {out_fd_, in_fd_}) {
    if (fd >= 0 && isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 &&
        window.ws_row > 0) {
      return {window.ws_col, window.ws_row};
    }
  }
  return {};
}

void TerminalSession::restore() { exit_guard::restore(); }

void TerminalSession::set_restore_extra(std::string_view bytes) {
  exit_guard::set_extra_bytes(bytes);
}

int TerminalSession::pending_signal() { return exit_guard::pending_signal(); }

void TerminalSession::die_by_signal(int sig) { exit_guard::die_by_signal(sig); }

bool TerminalSession::take_resize() { return exit_guard::take_resize(); }

bool TerminalSession::take_repaint() { return exit_guard::take_repaint(); }

void TerminalSession::set_silence_hook(void (*hook)()) { exit_guard::set_silence_hook(hook); }

}  // namespace platform

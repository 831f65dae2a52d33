#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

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

int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to the PC's
// (black, blue, green, cyan, red, magenta, brown, light grey).
int ansi_to_pc(int index) {
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (index < 0 || index > 15) return -1;
  return kMap[index & 7] + (index & 8);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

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

int screen_settermprop(VTermProp prop, VTermValue* val, void* user) {
  return PtyTerminal::on_settermprop_thunk(prop, val, user);
}

}  // namespace

int PtyTerminal::on_settermprop_thunk(int prop, void* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  auto* v = static_cast<VTermValue*>(val);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = v->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = v->number;
  return 1;
}

namespace {
int screen_bell(void* user) {
  PtyTerminal::count_bell(user);
  return 1;
}
void vterm_reply(const char* s, size_t len, void* user) {
  PtyTerminal::reply_thunk(s, len, user);
}
}  // namespace

void PtyTerminal::count_bell(void* user) { ++static_cast<PtyTerminal*>(user)->bells_; }

void PtyTerminal::reply_thunk(const char* s, size_t len, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (self->master_ >= 0) write_all(self->master_, std::string_view(s, len));
}

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, PtyOptions options) {
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks kCallbacks = {
      nullptr, nullptr, nullptr, screen_settermprop, screen_bell, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, vterm_reply, this);
  if (!options.preamble.empty()) {
    vterm_input_write(vt_, options.preamble.data(), options.preamble.size());
  }

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (options.stdin_data && ::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (options.capture_stdout && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    if (options.stdin_data) ::dup2(in_pipe[0], 0);
    if (options.capture_stdout) ::dup2(out_pipe[1], 1);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    for (const auto& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (options.stdin_data) {
    ::close(in_pipe[0]);
    write_all(in_pipe[1], *options.stdin_data);
    ::close(in_pipe[1]);
  }
  if (options.capture_stdout) {
    ::close(out_pipe[1]);
    stdout_fd_ = out_pipe[0];
    ::fcntl(stdout_fd_, F_SETFL, ::fcntl(stdout_fd_, F_GETFL) | O_NONBLOCK);
  }
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
  vterm_free(vt_);
}

void PtyTerminal::send(std::string_view bytes) {
  if (master_ >= 0) write_all(master_, bytes);
}

bool PtyTerminal::read_some(int timeout_ms) {
  std::vector<pollfd> fds;
  if (master_ >= 0) fds.push_back({master_, POLLIN, 0});
  if (stdout_fd_ >= 0) fds.push_back({stdout_fd_, POLLIN, 0});
  if (fds.empty()) return false;
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
  bool got = false;
  char buf[65536];
  for (const auto& p : fds) {
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n <= 0) {
      // A pty master reads EIO once the child's side is closed; a pipe reads 0 at its end.
      if (p.fd == stdout_fd_) {
        ::close(stdout_fd_);
        stdout_fd_ = -1;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Keep the master open (the settings stay readable) but stop polling it for a while.
        continue;
      }
      continue;
    }
    got = true;
    if (p.fd == master_) {
      output_.append(buf, static_cast<size_t>(n));
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
    } else {
      stdout_data_.append(buf, static_cast<size_t>(n));
    }
  }
  return got;
}

void PtyTerminal::pump(int timeout_ms, int quiet_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool any = false;
  while (ms_left(deadline) > 0) {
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

bool PtyTerminal::wait_until(const std::function<bool()>& pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred()) return true;
    if (ms_left(deadline) == 0) return false;
    read_some(std::min(20, ms_left(deadline)));
  }
}

bool PtyTerminal::wait_for_text(std::string_view utf8, int timeout_ms) {
  return wait_until([&] { return contains(utf8); }, timeout_ms);
}

ScreenCell PtyTerminal::cell(int column, int row) const {
  VTermScreenCell c{};
  VTermPos pos{row, column};
  ScreenCell out;
  if (!vterm_screen_get_cell(screen_, pos, &c)) return out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.bold = c.attrs.bold != 0;
  out.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  out.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  if (!out.fg_default && VTERM_COLOR_IS_INDEXED(&c.fg)) out.fg = ansi_to_pc(c.fg.indexed.idx);
  if (!out.bg_default && VTERM_COLOR_IS_INDEXED(&c.bg)) out.bg = ansi_to_pc(c.bg.indexed.idx);
  if (c.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

std::string PtyTerminal::row_text(int row) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  for (int col = 0; col < cols; ++col) append_utf8(out, cell(col, row).ch);
  return out;
}

std::string PtyTerminal::screen_text() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  for (int r = 0; r < rows; ++r) {
    std::string line = row_text(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

bool PtyTerminal::contains(std::string_view utf8) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  for (int r = 0; r < rows; ++r) {
    if (row_text(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::pair<int, int> PtyTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.col, pos.row};
}

void PtyTerminal::resize(int columns, int rows) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  vterm_set_size(vt_, rows, columns);
  if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyTerminal::signal(int sig) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

void PtyTerminal::hang_up() {
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

termios PtyTerminal::settings() const {
  termios t{};
  if (master_ >= 0) ::tcgetattr(master_, &t);
  return t;
}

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
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  while (out_fd >= 0 || err_fd >= 0) {
    std::vector<pollfd> fds;
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    if (out_fd >= 0) fds.push_back({out_fd, POLLIN, 0});
    if (err_fd >= 0) fds.push_back({err_fd, POLLIN, 0});
    int left = ms_left(deadline);
    if (left == 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds.data(), fds.size(), left) <= 0) continue;
    for (const auto& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in_fd) {
        ssize_t n = ::write(in_fd, input.data() + sent, input.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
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

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tltest.XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport

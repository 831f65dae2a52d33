#include "platform/exit_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/ansi.h"

namespace platform::exit_guard {
namespace {

// The signals that ask a program to end. SIGWINCH is handled apart: it only marks a resize.
constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Everything the handlers read is plain data set up before they are installed or changed with
// the signals blocked.
struct Record {
  int tty_fd = -1;
  termios saved{};
  bool have_termios = false;
  int out_fd = -1;
  // Extra bytes, then SGR 0, the default cursor shape, the cursor shown.
  std::array<char, kMaxExtraBytes + 64> bytes{};
  std::size_t length = 0;
};

Record g_record;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_restored = 0;
volatile sig_atomic_t g_pending_signal = 0;
volatile sig_atomic_t g_resize = 0;
int g_wake[2] = {-1, -1};
struct sigaction g_previous[kEndingSignals.size() + 1];
bool g_handlers_installed = false;
bool g_process_hooks_installed = false;
std::terminate_handler g_previous_terminate = nullptr;

void write_all_async(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a hung-up or broken terminal: nothing more can be done
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: only write() and tcsetattr(). `when` is TCSANOW from a handler, which
// must not wait for output to drain, and TCSADRAIN otherwise.
void restore_with(int when) {
  if (!g_armed || g_restored) return;
  g_restored = 1;
  if (g_record.out_fd >= 0) write_all_async(g_record.out_fd, g_record.bytes.data(), g_record.length);
  if (g_record.have_termios) tcsetattr(g_record.tty_fd, when, &g_record.saved);
}

void wake() {
  if (g_wake[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake[1], &byte, 1);
}

void on_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) {
    g_resize = 1;
    wake();
    errno = saved_errno;
    return;
  }
  if (g_pending_signal != 0) {
    // The program did not end after the first request: end it now, terminal first.
    restore_with(TCSANOW);
    die_by_signal(sig);
  }
  g_pending_signal = sig;
  wake();
  errno = saved_errno;
}

void install_handlers() {
  if (g_handlers_installed) return;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &action, &g_previous[i]);
  }
  sigaction(SIGWINCH, &action, &g_previous[kEndingSignals.size()]);
  g_handlers_installed = true;
}

void uninstall_handlers() {
  if (!g_handlers_installed) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  sigaction(SIGWINCH, &g_previous[kEndingSignals.size()], nullptr);
  g_handlers_installed = false;
}

void restore_at_exit() { restore(); }

[[noreturn]] void restore_on_terminate() {
  restore();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void install_process_hooks() {
  if (g_process_hooks_installed) return;
  std::atexit(restore_at_exit);
  g_previous_terminate = std::set_terminate(restore_on_terminate);
  g_process_hooks_installed = true;
}

void ensure_wake_pipe() {
  if (g_wake[0] >= 0) return;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
}

// Lays the restore bytes out: extra bytes first, then the standard ones.
void compose_bytes(std::string_view extra) {
  std::size_t length = 0;
  const auto put = [&length](std::string_view part) {
    if (part.empty()) return;
    std::memcpy(g_record.bytes.data() + length, part.data(), part.size());
    length += part.size();
  };
  put(extra.substr(0, kMaxExtraBytes));
  put(ansi::kResetAttributes);
  put(ansi::kDefaultCursorShape);
  put(ansi::kShowCursor);
  g_record.length = length;
}

// Runs `change` with the handled signals blocked, so a handler never sees half a record.
template <typename Change>
void with_signals_blocked(Change change) {
  sigset_t block, previous;
  sigemptyset(&block);
  for (const int sig : kEndingSignals) sigaddset(&block, sig);
  sigaddset(&block, SIGWINCH);
  sigprocmask(SIG_BLOCK, &block, &previous);
  change();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void arm(int tty_fd, const termios* saved, int out_fd) {
  ensure_wake_pipe();
  with_signals_blocked([&] {
    g_record.tty_fd = tty_fd;
    g_record.have_termios = saved != nullptr;
    if (saved != nullptr) g_record.saved = *saved;
    g_record.out_fd = out_fd;
    compose_bytes({});
    g_restored = 0;
    g_armed = 1;
  });
  install_process_hooks();
  install_handlers();
}

void restore() {
  with_signals_blocked([] { restore_with(TCSADRAIN); });
}

void disarm() {
  restore();
  uninstall_handlers();
  g_armed = 0;
}

void set_extra_bytes(std::string_view bytes) {
  with_signals_blocked([&] { compose_bytes(bytes); });
}

int pending_signal() { return g_pending_signal; }

void die_by_signal(int sig) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached for the signals that end a program by default
}

bool take_resize() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

int wake_fd() { return g_wake[0]; }

void drain_wake() {
  if (g_wake[0] < 0) return;
  char buffer[64];
  while (::read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform::exit_guard

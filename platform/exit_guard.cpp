#include "platform/exit_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/ansi.h"
#include "platform/bounded_write.h"

namespace platform::exit_guard {
namespace {

// Signals whose default action ends the process and that ask the program to end; the
// real-time signals join them at run time. SIGWINCH only marks a resize.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1,
                                       SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                       SIGXFSZ, SIGPIPE,   SIGPOLL, SIGPWR,  SIGSTKFLT};
// Signals of a fault: the program cannot go on, the terminal is put back from the handler.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// How long the program has to end in its own way after an ending signal before the handler
// ends it (well inside the second a user waits).
constexpr long kEndingGraceNs = 500'000'000;
// How long a restore may wait for the terminal to take its bytes: from a handler (a stop must
// be done within a tenth of a second), and at a normal end.
constexpr int kHandlerWriteBudgetMs = 40;
constexpr int kNormalWriteBudgetMs = 150;

// Everything the handlers read is plain data set up before they are installed or changed with
// the signals blocked.
struct Record {
  int tty_fd = -1;
  termios saved{};
  termios raw{};
  bool have_termios = false;
  int out_fd = -1;
  // Extra bytes, then SGR 0, the default cursor shape, the cursor shown.
  std::array<char, kMaxExtraBytes + 64> bytes{};
  std::size_t length = 0;
  int second_fd = -1;
  termios second_saved{};
};

Record g_record;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_restored = 0;
volatile sig_atomic_t g_pending_signal = 0;
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_repaint = 0;
volatile sig_atomic_t g_retake_owed = 0;
SilenceHook volatile g_silence_hook = nullptr;
int g_wake[2] = {-1, -1};

// Ends a run that did not end in its own time after an ending signal.
timer_t g_grace_timer{};
bool g_have_grace_timer = false;

struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
sigset_t g_handled;  // every signal with a handler of ours, for blocking them together
bool g_process_hooks_installed = false;
std::terminate_handler g_previous_terminate = nullptr;

// The main thread's alternate signal stack; other threads get theirs from the heap, given up
// when the thread ends.
constexpr std::size_t kSignalStackBytes = 64 * 1024;
alignas(16) char g_main_signal_stack[kSignalStackBytes];
struct ThreadSignalStack {
  std::unique_ptr<char[]> memory;
  ~ThreadSignalStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
};

int grace_signal() { return SIGRTMAX; }

template <typename Each>
void for_each_ending_signal(Each each) {
  for (const int sig : kEndingSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

void run_silence_hook() {
  const SilenceHook hook = g_silence_hook;
  if (hook != nullptr) hook();
}

// Async-signal-safe: write() with poll() and tcsetattr(). The modes are set at once, without
// waiting for output to drain: a paused terminal would never drain.
void restore_within(int budget_ms) {
  run_silence_hook();
  if (g_record.second_fd >= 0) tcsetattr(g_record.second_fd, TCSANOW, &g_record.second_saved);
  if (!g_armed || g_restored) return;
  g_restored = 1;
  if (g_record.out_fd >= 0) {
    write_within(g_record.out_fd, g_record.bytes.data(), g_record.length, budget_ms);
  }
  if (g_record.have_termios) tcsetattr(g_record.tty_fd, TCSANOW, &g_record.saved);
}

void wake() {
  if (g_wake[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake[1], &byte, 1);
}

// The descriptor that tells whether the program is in the terminal's foreground.
int terminal_fd() {
  if (g_record.have_termios) return g_record.tty_fd;
  if (g_record.out_fd >= 0 && isatty(g_record.out_fd) == 1) return g_record.out_fd;
  return -1;
}

// Async-signal-safe. After a stop: in the foreground the terminal is taken again at once and
// the program asked to repaint; in the background nothing is touched and the retake is owed.
// A continue without a stop of ours (after SIGSTOP, whose stop the shell may have used to put
// its own modes back) takes the terminal again all the same.
void retake_async() {
  if (!g_armed) return;
  const int fd = terminal_fd();
  if (fd >= 0 && tcgetpgrp(fd) != getpgrp()) {
    g_retake_owed = 1;
    return;
  }
  if (g_record.have_termios) tcsetattr(g_record.tty_fd, TCSANOW, &g_record.raw);
  g_restored = 0;
  g_retake_owed = 0;
  g_resize = 1;
  g_repaint = 1;
  wake();
}

void start_grace_timer() {
  if (!g_have_grace_timer) return;
  itimerspec once{};
  once.it_value.tv_nsec = kEndingGraceNs;
  timer_settime(g_grace_timer, 0, &once, nullptr);
}

void stop_grace_timer() {
  if (!g_have_grace_timer) return;
  const itimerspec off{};
  timer_settime(g_grace_timer, 0, &off, nullptr);
}

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  if (g_pending_signal != 0) {
    // A second request, or the grace time is over: end now, terminal first, and by the
    // signal that first asked.
    restore_within(kHandlerWriteBudgetMs);
    die_by_signal(g_pending_signal);
  }
  g_pending_signal = sig;
  start_grace_timer();
  wake();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  g_resize = 1;
  wake();
  errno = saved_errno;
}

void on_crash(int sig) {
  restore_within(kHandlerWriteBudgetMs);
  die_by_signal(sig);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_within(kHandlerWriteBudgetMs);
  // Stop with the default action; the handler comes back after the continue.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t just_stop;
  sigemptyset(&just_stop);
  sigaddset(&just_stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &just_stop, nullptr);
  raise(SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &just_stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // Continued, or never stopped (an orphaned process group ignores the stop).
  retake_async();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  retake_async();
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
  if (g_installed[sig]) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = g_handled;
  // A restore from a handler sets modes and writes while perhaps in the background; with
  // SIGTTOU blocked both go ahead instead of stopping the process halfway.
  sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = flags;
  sigaction(sig, &action, &g_previous[sig]);
  g_installed[sig] = true;
}

// A signal the program inherited as ignored (nohup's SIGHUP, say) stays ignored.
bool inherited_ignored(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

void install_handlers() {
  sigemptyset(&g_handled);
  for_each_ending_signal([](int sig) { sigaddset(&g_handled, sig); });
  for (const int sig : kCrashSignals) sigaddset(&g_handled, sig);
  for (const int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&g_handled, sig);

  for_each_ending_signal([](int sig) {
    if (sig == grace_signal() || (!g_installed[sig] && !inherited_ignored(sig))) {
      install(sig, on_ending_signal, SA_RESTART);
    }
  });
  for (const int sig : kCrashSignals) install(sig, on_crash, SA_ONSTACK | SA_NODEFER);
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
  install(SIGWINCH, on_resize, SA_RESTART);
}

void uninstall_handlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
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
  sigevent grace{};
  grace.sigev_notify = SIGEV_SIGNAL;
  grace.sigev_signo = grace_signal();
  g_have_grace_timer = timer_create(CLOCK_MONOTONIC, &grace, &g_grace_timer) == 0;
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

// Runs `change` with the handled signals blocked, so a handler never sees half a record (and
// SIGTTOU, so a restore from the background is not stopped halfway).
template <typename Change>
void with_signals_blocked(Change change) {
  sigset_t block = g_handled;
  for (const int sig : kCrashSignals) sigdelset(&block, sig);
  sigaddset(&block, SIGTTOU);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  change();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void arm(int tty_fd, const termios* saved, const termios* raw, int out_fd) {
  ensure_wake_pipe();
  install_process_hooks();
  give_thread_signal_stack();
  install_handlers();
  with_signals_blocked([&] {
    g_record.tty_fd = tty_fd;
    g_record.have_termios = saved != nullptr && raw != nullptr;
    if (g_record.have_termios) {
      g_record.saved = *saved;
      g_record.raw = *raw;
    }
    g_record.out_fd = out_fd;
    compose_bytes({});
    g_restored = 0;
    g_retake_owed = 0;
    g_armed = 1;
  });
}

void restore() {
  with_signals_blocked([] { restore_within(kNormalWriteBudgetMs); });
}

void disarm() {
  restore();
  with_signals_blocked([] {
    stop_grace_timer();
    g_armed = 0;
    g_retake_owed = 0;
  });
  uninstall_handlers();
}

void set_extra_bytes(std::string_view bytes) {
  with_signals_blocked([&] { compose_bytes(bytes); });
}

void set_silence_hook(SilenceHook hook) { g_silence_hook = hook; }

void hold_second_terminal(int fd, const termios& saved) {
  with_signals_blocked([&] {
    g_record.second_saved = saved;
    g_record.second_fd = fd;
  });
}

void release_second_terminal() {
  with_signals_blocked([] { g_record.second_fd = -1; });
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
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached for the signals that end a program by default
}

bool take_resize() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

bool take_repaint() {
  if (!g_repaint) return false;
  g_repaint = 0;
  return true;
}

bool retake_owed() { return g_retake_owed != 0; }

void retake_if_foreground() {
  if (!g_retake_owed) return;
  with_signals_blocked([] { retake_async(); });
}

void give_thread_signal_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t stack{};
  stack.ss_size = kSignalStackBytes;
  if (gettid() == getpid()) {
    stack.ss_sp = g_main_signal_stack;
  } else {
    thread_local ThreadSignalStack thread_stack;
    thread_stack.memory = std::make_unique<char[]>(kSignalStackBytes);
    stack.ss_sp = thread_stack.memory.get();
  }
  sigaltstack(&stack, nullptr);
}

sigset_t helper_thread_signals() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&set](int sig) { sigaddset(&set, sig); });
  for (const int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, sig);
  return set;
}

int wake_fd() { return g_wake[0]; }

void drain_wake() {
  if (g_wake[0] < 0) return;
  char buffer[64];
  while (::read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform::exit_guard

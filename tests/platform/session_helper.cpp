// A small program holding a terminal session, run under a pseudo-terminal by the session
// tests. It reports each event as one line on the terminal and ends as the test asks:
//   q: returns from main      x: calls exit(3)        t: throws, caught in main (status 4)
//   u: throws, never caught   c: asks for the cursor position
//   digits: raises that crash signal (1 SEGV, 2 BUS, 3 FPE, 4 ILL, 5 ABRT, 6 SYS, 7 TRAP) in the
//   main thread; Shift with the digit (!@#$%^&) raises it in a helper thread
// After an ending signal it leaves the session and dies by that signal, as a program should.
// The first argument picks a variant: "stubborn" ignores the first ending signal,
// "scroll-region" sets a scroll region and registers its reset, "flood" writes lines to the
// screen without end until a signal asks it to end, "hook" registers a silence hook that writes
// "[silence]" to standard error.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ansi.h"
#include "platform/exit_guard.h"
#include "platform/key_input.h"
#include "platform/terminal.h"

namespace {

using platform::InputEvent;
using platform::KeyInput;
using platform::PcKey;
using platform::TerminalSession;

void say(TerminalSession& session, const std::string& line) { session.write(line + "\n"); }

constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::string_view kShiftedDigits = "!@#$%^&";

// A helper thread as a program starts one: the ending and job-control signals blocked (they are
// the program's thread's), its own stack for a crash.
void crash_in_thread(int sig) {
  std::thread([sig] {
    const sigset_t blocked = platform::exit_guard::helper_thread_signals();
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    platform::exit_guard::give_thread_signal_stack();
    raise(sig);
  }).join();
}

// Writes to the screen until a signal asks to end.
void flood(TerminalSession& session) {
  const std::string line(79, '#');
  while (TerminalSession::pending_signal() == 0) session.write(line + "\n");
}

int run(const std::string& variant) {
  TerminalSession session;
  std::fputs("plain stdout\n", stdout);
  std::fflush(stdout);
  if (variant == "scroll-region") {
    session.write(platform::ansi::set_scroll_region(1, 24));
    TerminalSession::set_restore_extra(platform::ansi::kResetScrollRegionKeepCursor);
  }
  if (variant == "hook") {
    TerminalSession::set_silence_hook([] {
      constexpr std::string_view kMark = "[silence]";
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMark.data(), kMark.size());
    });
  }
  const auto size = session.size();
  say(session, "ready " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
  if (variant == "flood") {
    flood(session);
    return 0;
  }
  KeyInput input(session.input_fd(), KeyInput::Decode::Terminal);
  for (;;) {
    PcKey key;
    switch (input.read_key(&key)) {
      case InputEvent::Signal:
        say(session, "signal " + std::to_string(TerminalSession::pending_signal()));
        if (variant == "stubborn") {
          for (;;) pause();
        }
        return 0;
      case InputEvent::Resize: {
        const auto now = session.size();
        say(session, "resize " + std::to_string(now.columns) + "x" + std::to_string(now.rows));
        break;
      }
      case InputEvent::End:
        say(session, "end");
        return 0;
      case InputEvent::Repaint: {
        const auto now = session.size();
        say(session, "repaint " + std::to_string(now.columns) + "x" + std::to_string(now.rows));
        break;
      }
      case InputEvent::Timeout:
        break;
      case InputEvent::Key:
        say(session, "key " + std::to_string(key.ch) + " " + std::to_string(key.scan));
        if (key.ch == 'q') return 0;
        if (key.ch == 'x') std::exit(3);
        if (key.ch == 't') throw std::runtime_error("thrown through the session");
        if (key.ch == 'u') throw std::logic_error("never caught");
        if (key.ch >= '1' && key.ch <= '7') raise(kCrashSignals[key.ch - '1']);
        if (const auto at = kShiftedDigits.find(static_cast<char>(key.ch)); at != std::string_view::npos) {
          crash_in_thread(kCrashSignals[at]);
        }
        if (key.ch == 'c') {
          const auto where = input.query_cursor_position(session.output_fd(), 5000);
          say(session, where ? "cursor " + std::to_string(where->first) + " " +
                                   std::to_string(where->second)
                             : std::string("cursor none"));
        }
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  try {
    status = run(argc > 1 ? argv[1] : "");
  } catch (const std::runtime_error&) {
    status = 4;
  }
  if (const int sig = TerminalSession::pending_signal()) TerminalSession::die_by_signal(sig);
  return status;
}

// The terminal session in a real pseudo-terminal: a helper program holds the session, and the
// test plays the terminal, sends keys and signals, and reads the terminal's settings after the
// helper is gone.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/ending_signals.h"
#include "tests/support/pty_terminal.h"

namespace {

// Waiting for a child process is the only thing timed here, and generously.
constexpr int kChildTimeoutMs = 20000;
using testsupport::kEndedWithinMs;
constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[0 q\x1b[?25h";

std::string printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\x1b') text += "\\e";
    else if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else text += c;
  }
  return text;
}

// The settings of a fresh pseudo-terminal: the kernel's cooked defaults every helper starts in.
termios cooked_settings() {
  int master = -1;
  int slave = -1;
  termios settings{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return settings;
  }
  tcgetattr(slave, &settings);
  close(master);
  close(slave);
  return settings;
}

// The helper on an 80x25 pseudo-terminal of the shared harness; as a job, it runs as a shell's
// foreground job would (so it can be stopped).
class PtyChild {
 public:
  explicit PtyChild(const std::string& variant, testsupport::PtyOptions options = {})
      : term_({PLATFORM_SESSION_HELPER, variant}, std::move(options)) {}
  struct AsJob {};
  PtyChild(AsJob, const std::string& variant)
      : term_({FOREGROUND_JOB, PLATFORM_SESSION_HELPER, variant}) {
    if (wait_for("\r\n")) job_ = std::stoi(output().substr(output().find("job ") + 4));
  }

  const termios& original() const { return original_; }
  termios current() const { return term_.settings(); }
  const std::string& output() const { return term_.output(); }
  const std::string& stdout_data() const { return term_.stdout_data(); }
  pid_t pid() const { return job_ > 0 ? job_ : term_.pid(); }
  bool stopped() const { return testsupport::process_stopped(pid()); }
  testsupport::PtyTerminal& terminal() { return term_; }
  void resize(int columns, int rows) { term_.resize(columns, rows); }
  void type(std::string_view bytes) { term_.send(bytes); }

  // Reads the helper's output until `text` appears; fails at once when the helper has ended
  // without writing it.
  ::testing::AssertionResult wait_for(std::string_view text) {
    const auto seen = [&] { return output().find(text) != std::string::npos; };
    term_.wait_until([&] { return seen() || term_.ended(); }, kChildTimeoutMs);
    const bool gone = term_.ended();
    if (gone) term_.wait_exit(0);  // what it wrote last
    if (seen()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no \"" << text << "\" in the output" << (gone ? " of the ended helper" : "")
           << ": \"" << printable(output()) << "\"";
  }

  // Waits for the helper to end, reading what it writes meanwhile; its wait status.
  int wait_exit() {
    if (const auto status = term_.wait_exit(kChildTimeoutMs)) return *status;
    ADD_FAILURE() << "helper did not end; output: \"" << printable(output()) << "\"";
    return 0;
  }

 private:
  pid_t job_ = -1;
  termios original_ = cooked_settings();
  testsupport::PtyTerminal term_;
};

bool raw_mode(const termios& settings) { return (settings.c_lflag & (ECHO | ICANON | ISIG)) == 0; }

void expect_settings_restored(const PtyChild& child, const std::string& how) {
  const termios before = child.original();
  const termios after = child.current();
  EXPECT_EQ(after.c_iflag, before.c_iflag) << how;
  EXPECT_EQ(after.c_oflag, before.c_oflag) << how;
  EXPECT_EQ(after.c_cflag, before.c_cflag) << how;
  EXPECT_EQ(after.c_lflag, before.c_lflag) << how;
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]) << how;
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]) << how;
}

TEST(TerminalSession, RawModeLetsControlKeysThrough) {
  PtyChild child("");
  const termios& cooked = child.original();
  ASSERT_TRUE(cooked.c_lflag & ECHO) << "the test needs a cooked terminal to start from";
  ASSERT_TRUE(cooked.c_lflag & ISIG);
  ASSERT_TRUE(child.wait_for("ready 80x25"));
  const termios raw = child.current();
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ISIG);
  EXPECT_FALSE(raw.c_iflag & IXON);
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  EXPECT_TRUE(raw.c_oflag & OPOST) << "output processing stays";

  // Ctrl+C, Ctrl+S, Ctrl+Q, Enter, Ctrl+Left, Ctrl+Z, Ctrl+V.
  child.type("\x03\x13\x11\r\x1b[1;5D\x1a\x16q");
  ASSERT_TRUE(child.wait_for("key 113 16"));
  const std::string& out = child.output();
  std::size_t at = 0;
  for (const char* line : {"key 3 46", "key 19 31", "key 17 16", "key 13 28", "key 0 115",
                           "key 26 44", "key 22 47", "key 113 16"}) {
    const std::size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in order in \"" << printable(out) << "\"";
    if (found != std::string::npos) at = found;
  }
  const int status = child.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expect_settings_restored(child, "after returning from main");
}

TEST(TerminalSession, RestoredOnEveryWayOut) {
  struct Case {
    const char* name;
    const char* key;  // typed to end the helper; empty when a signal ends it
    int signal;
    int exit_code;    // -1: the helper dies of `dies_of`
    int dies_of;
  };
  const Case cases[] = {
      {"return from main", "q", 0, 0, 0},
      {"exit()", "x", 0, 3, 0},
      {"exception unwinding through the session", "t", 0, 4, 0},
      {"uncaught exception", "u", 0, -1, SIGABRT},
      {"SIGTERM", "", SIGTERM, -1, SIGTERM},
      {"SIGHUP", "", SIGHUP, -1, SIGHUP},
      {"SIGINT", "", SIGINT, -1, SIGINT},
      {"SIGQUIT", "", SIGQUIT, -1, SIGQUIT},
  };
  for (const Case& c : cases) {
    PtyChild child("");
    ASSERT_TRUE(child.wait_for("ready")) << c.name;
    ASSERT_FALSE(child.current().c_lflag & ECHO) << c.name;
    if (c.signal != 0) {
      kill(child.pid(), c.signal);
      EXPECT_TRUE(child.wait_for("signal " + std::to_string(c.signal))) << c.name;
    } else {
      child.type(c.key);
    }
    const int status = child.wait_exit();
    if (c.exit_code >= 0) {
      EXPECT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.name;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << c.name;
      EXPECT_EQ(WTERMSIG(status), c.dies_of) << c.name;
    }
    expect_settings_restored(child, c.name);
    EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos)
        << c.name << ": colours, cursor shape and cursor not put back in \""
        << printable(child.output()) << "\"";
  }
}

TEST(TerminalSession, SecondSignalEndsAtOnceWithTheTerminalRestored) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    PtyChild child("stubborn");
    ASSERT_TRUE(child.wait_for("ready"));
    kill(child.pid(), sig);
    ASSERT_TRUE(child.wait_for("signal " + std::to_string(sig)));
    kill(child.pid(), sig);
    const int status = child.wait_exit();
    EXPECT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
    EXPECT_EQ(WTERMSIG(status), sig) << "dies of the default action";
    expect_settings_restored(child, "second signal " + std::to_string(sig));
    EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos) << "signal " << sig;
  }
}

TEST(TerminalSession, RegisteredRestoreBytesComeFirst) {
  PtyChild child("scroll-region");
  ASSERT_TRUE(child.wait_for("ready"));
  child.type("q");
  child.wait_exit();
  const std::string expected = std::string("\x1b" "7\x1b[r\x1b" "8") + std::string(kRestoreBytes);
  EXPECT_NE(child.output().find(expected), std::string::npos)
      << printable(child.output());
}

TEST(TerminalSession, RedirectedStdoutGetsNoEscapeSequences) {
  PtyChild child("", {.capture_stdout = true});
  ASSERT_TRUE(child.wait_for("ready"));
  child.type("q");
  child.wait_exit();
  EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos) << "screen output on the terminal";
  EXPECT_EQ(child.output().find("plain stdout"), std::string::npos);
  EXPECT_EQ(child.stdout_data(), "plain stdout\n");
}

TEST(TerminalSession, SizeChangeIsReported) {
  PtyChild child("");
  ASSERT_TRUE(child.wait_for("ready 80x25"));
  child.resize(100, 30);
  EXPECT_TRUE(child.wait_for("resize 100x30"));
  child.type("q");
  child.wait_exit();
}

TEST(KeyInputOnATerminal, CursorPositionQueryKeepsKeysTypedMeanwhile) {
  PtyChild child("", {.answer_queries = false});
  ASSERT_TRUE(child.wait_for("ready"));
  child.type("c");
  ASSERT_TRUE(child.wait_for("\x1b[6n"));
  // A key typed before the terminal's answer, one after it.
  child.type("z\x1b[7;33Rw");
  EXPECT_TRUE(child.wait_for("cursor 33 7"));
  EXPECT_TRUE(child.wait_for("key 122 44"));
  EXPECT_TRUE(child.wait_for("key 119 17"));
  EXPECT_LT(child.output().find("cursor 33 7"), child.output().find("key 122 44"));
  child.type("q");
  child.wait_exit();
}

TEST(KeyInputOnATerminal, LoneEscAndAltKeys) {
  PtyChild child("");
  ASSERT_TRUE(child.wait_for("ready"));
  child.type("\x1b");
  ASSERT_TRUE(child.wait_for("key 27 1")) << "a lone Esc comes after the short wait";
  child.type("\x1bx");
  EXPECT_TRUE(child.wait_for("key 0 45"));
  child.type("q");
  child.wait_exit();
}

// Every signal whose default action ends a process goes the same way: the program hears of it,
// ends through its own path with the terminal put back, and dies by that very signal.
TEST(TerminalSession, EveryEndingSignalRestoresAndDiesByIt) {
  for (const testsupport::NamedSignal& c : testsupport::ending_signals()) {
    PtyChild child("");
    ASSERT_TRUE(child.wait_for("ready")) << c.name;
    kill(child.pid(), c.signal);
    EXPECT_TRUE(child.wait_for("signal " + std::to_string(c.signal))) << c.name;
    const int status = child.wait_exit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
        << c.name << ": status " << status;
    expect_settings_restored(child, c.name);
    EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos)
        << c.name << ": " << printable(child.output());
  }
}

// A fault ends the program at once, from the thread it happens in: the terminal is put back
// from the handler and the process dies by the fault's signal.
TEST(TerminalSession, CrashSignalsRestoreInAnyThread) {
  struct Case {
    const char* name;
    int signal;
    const char* main_key;
    const char* thread_key;
  };
  const Case cases[] = {
      {"SIGSEGV", SIGSEGV, "1", "!"}, {"SIGBUS", SIGBUS, "2", "@"}, {"SIGFPE", SIGFPE, "3", "#"},
      {"SIGILL", SIGILL, "4", "$"},   {"SIGABRT", SIGABRT, "5", "%"}, {"SIGSYS", SIGSYS, "6", "^"},
      {"SIGTRAP", SIGTRAP, "7", "&"},
  };
  for (const Case& c : cases) {
    for (const char* key : {c.main_key, c.thread_key}) {
      const std::string how = std::string(c.name) + (key == c.main_key ? " in the main thread"
                                                                       : " in a helper thread");
      PtyChild child("hook");
      ASSERT_TRUE(child.wait_for("ready")) << how;
      child.type(key);
      const int status = child.wait_exit();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << how << ": " << status;
      expect_settings_restored(child, how);
      const std::size_t silence = child.output().find("[silence]");
      const std::size_t restore = child.output().find(kRestoreBytes);
      EXPECT_NE(restore, std::string::npos) << how << ": " << printable(child.output());
      EXPECT_LT(silence, restore) << how << ": the silence hook runs first";
    }
  }
}

// A program that does not end after the signal asked it to is ended for it, terminal first,
// by the signal that asked, well within a second.
TEST(TerminalSession, AProgramThatDoesNotEndIsEndedByTheSignal) {
  PtyChild child("stubborn");
  ASSERT_TRUE(child.wait_for("ready"));
  kill(child.pid(), SIGUSR1);
  ASSERT_TRUE(child.wait_for("signal " + std::to_string(SIGUSR1)));
  const auto status = child.terminal().wait_exit(kEndedWithinMs);
  ASSERT_TRUE(status) << "still running " << kEndedWithinMs << " ms after the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGUSR1) << *status;
  expect_settings_restored(child, "stubborn");
  EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos);
}

// Screen output that cannot go (nobody reads the terminal, or it is paused with Ctrl+S) does not
// keep the program from ending when a signal asks it to.
TEST(TerminalSession, BlockedOutputDoesNotHoldTheEndBack) {
  struct Case {
    const char* name;
    bool paused;  // keys from a pipe, so the terminal keeps its flow control, and Ctrl+S typed
  };
  for (const Case c : {Case{"reader stopped", false}, Case{"paused with Ctrl+S", true}}) {
    testsupport::PtyOptions options;
    if (c.paused) options.stdin_data = "";
    PtyChild child("flood", options);
    ASSERT_TRUE(child.wait_for("ready")) << c.name;
    if (c.paused) child.type("\x13");
    // The helper writes until the terminal's buffer is full, then waits in its write.
    usleep(300'000);
    ASSERT_FALSE(child.terminal().ended()) << c.name;
    kill(child.pid(), SIGTERM);
    const auto status = child.terminal().wait_exit_unread(kEndedWithinMs);
    ASSERT_TRUE(status) << c.name << ": still running " << kEndedWithinMs << " ms after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << c.name << ": " << *status;
    if (!c.paused) expect_settings_restored(child, c.name);
  }
}

// SIGTSTP: the terminal is put back as at the end (modes, colours, cursor shape and cursor)
// after the silence hook, the program stops; continued in the foreground it takes the terminal
// again and is asked to repaint, at the size the terminal has now.
TEST(TerminalSession, StopAndContinue) {
  PtyChild child(PtyChild::AsJob{}, "hook");
  ASSERT_TRUE(child.wait_for("ready 80x25"));
  ASSERT_TRUE(raw_mode(child.current()));
  for (int round = 1; round <= 2; ++round) {
    const std::string how = "stop " + std::to_string(round);
    const std::size_t before = child.output().size();
    kill(child.pid(), SIGTSTP);
    ASSERT_TRUE(child.terminal().wait_until([&] { return child.stopped(); }))
        << how;
    child.terminal().pump(100, 50);
    expect_settings_restored(child, how);
    const std::string since = child.output().substr(before);
    EXPECT_NE(since.find("[silence]"), std::string::npos) << how << ": " << printable(child.output());
    EXPECT_NE(since.find(kRestoreBytes), std::string::npos) << how << ": " << printable(since);
    // No SIGWINCH reaches a stopped program: the size is read afresh on the way back.
    child.resize(100, 30 + round);
    kill(child.pid(), SIGCONT);
    EXPECT_TRUE(child.wait_for("repaint 100x" + std::to_string(30 + round))) << how;
    EXPECT_TRUE(raw_mode(child.current())) << how;
  }
  child.type("q");
  const int status = child.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expect_settings_restored(child, "after two stops");
}

// The stop comes whatever the program waits in, also a write the terminal does not take.
TEST(TerminalSession, StopWhileOutputIsBlocked) {
  PtyChild child(PtyChild::AsJob{}, "flood");
  ASSERT_TRUE(child.wait_for("ready"));
  usleep(300'000);
  kill(child.pid(), SIGTSTP);
  for (int waited = 0; waited < kEndedWithinMs && !child.stopped(); waited += 5) usleep(5000);
  EXPECT_TRUE(child.stopped());
  expect_settings_restored(child, "stopped while blocked");
  kill(child.pid(), SIGTERM);
  kill(child.pid(), SIGCONT);
  // The job's parent ends as the job did.
  const auto status = child.terminal().wait_exit_unread(kEndedWithinMs);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}

}  // namespace

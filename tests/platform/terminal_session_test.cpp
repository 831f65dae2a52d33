// The terminal session in a real pseudo-terminal: a helper program holds the session, and the
// test plays the terminal, sends keys and signals, and reads the terminal's settings after the
// helper is gone.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace {

// Waiting for a child process is the only thing timed here, and generously.
constexpr int kChildTimeoutMs = 20000;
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

// The helper on an 80x25 pseudo-terminal of the shared harness.
class PtyChild {
 public:
  explicit PtyChild(const std::string& variant, testsupport::PtyOptions options = {})
      : term_({PLATFORM_SESSION_HELPER, variant}, std::move(options)) {}

  const termios& original() const { return original_; }
  termios current() const { return term_.settings(); }
  const std::string& output() const { return term_.output(); }
  const std::string& stdout_data() const { return term_.stdout_data(); }
  pid_t pid() const { return term_.pid(); }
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
  termios original_ = cooked_settings();
  testsupport::PtyTerminal term_;
};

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
      {"SIGTERM", "", SIGTERM, 0, 0},
      {"SIGHUP", "", SIGHUP, 0, 0},
      {"SIGINT", "", SIGINT, 0, 0},
      {"SIGQUIT", "", SIGQUIT, 0, 0},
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

}  // namespace

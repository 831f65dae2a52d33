// The terminal session in a real pseudo-terminal: a helper program holds the session, and the
// test plays the terminal, sends keys and signals, and reads the terminal's settings after the
// helper is gone.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Waiting for a child process is the only thing timed here, and generously.
constexpr auto kChildTimeout = std::chrono::seconds(20);
constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[0 q\x1b[?25h";

class PtyChild {
 public:
  // Starts the helper on a new pseudo-terminal of 80x25 in the kernel's default (cooked)
  // settings; `stdout_path` redirects its standard output to a file.
  explicit PtyChild(const std::string& variant, const std::string& stdout_path = "") {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    tcgetattr(slave_, &original_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(slave_);
      if (!stdout_path.empty()) {
        const int file = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
      }
      execl(PLATFORM_SESSION_HELPER, PLATFORM_SESSION_HELPER, variant.c_str(), nullptr);
      _exit(127);
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  const termios& original() const { return original_; }
  termios current() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }
  // The terminal changes size, as a window would: the kernel signals the helper.
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the helper's output until `text` appears after `from` (an offset into output()).
  ::testing::AssertionResult wait_for(std::string_view text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
    while (output_.find(text, from) == std::string::npos) {
      const bool gone = exited_ || waitpid(pid_, &status_, WNOHANG) == pid_;
      if (gone) {
        exited_ = true;
        while (read_some(0)) {
        }
      }
      if (output_.find(text, from) != std::string::npos) break;
      if (gone || std::chrono::steady_clock::now() > deadline) {
        return ::testing::AssertionFailure()
               << "no \"" << text << "\" in the output" << (gone ? " of the ended helper" : "")
               << ": \"" << printable(output_) << "\"";
      }
      read_some(100);
    }
    return ::testing::AssertionSuccess();
  }

  // Waits for the helper to end, reading what it writes meanwhile; its wait status.
  int wait_exit() {
    if (exited_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
    int& status = status_;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "helper did not end; output: \"" << printable(output_) << "\"";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      read_some(20);
    }
    exited_ = true;
    while (read_some(0)) {
    }
    return status;
  }

  static std::string printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
      if (c == '\x1b') text += "\\e";
      else if (c == '\r') text += "\\r";
      else if (c == '\n') text += "\\n";
      else text += c;
    }
    return text;
  }

 private:
  bool read_some(int timeout_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;  // wait status once exited_
  termios original_{};
  std::string output_;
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
    EXPECT_NE(found, std::string::npos) << line << " in order in \"" << PtyChild::printable(out) << "\"";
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
        << PtyChild::printable(child.output()) << "\"";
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
      << PtyChild::printable(child.output());
}

TEST(TerminalSession, RedirectedStdoutGetsNoEscapeSequences) {
  char path[] = "/tmp/platform_session_stdout_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    PtyChild child("", path);
    ASSERT_TRUE(child.wait_for("ready"));
    child.type("q");
    child.wait_exit();
    EXPECT_NE(child.output().find(kRestoreBytes), std::string::npos) << "screen output on the terminal";
    EXPECT_EQ(child.output().find("plain stdout"), std::string::npos);
  }
  FILE* file = std::fopen(path, "r");
  ASSERT_NE(file, nullptr);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  std::remove(path);
  EXPECT_EQ(std::string(buffer, n), "plain stdout\n");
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
  PtyChild child("");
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

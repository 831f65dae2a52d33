// Test harness: runs a real program in a pseudo-terminal and reads its screen through an
// EmulatedScreen (libvterm, a real terminal emulator), so tests check cells, colours and the
// cursor as a user would see them. Also a plain runner for programs whose standard streams are
// pipes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/emulated_screen.h"

namespace testsupport {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> env;  // extra "NAME=value" entries for the child
  std::string cwd;               // the child's working directory ("" keeps ours)
  // Bytes the emulator shows before the program starts (a shell prompt, say); the cursor
  // stays where they leave it.
  std::string preamble;
  // When set, the child's standard input is a pipe holding these bytes (closed after them),
  // while its controlling terminal and standard output stay the pseudo-terminal.
  std::optional<std::string> stdin_data;
  // When true, the child's standard output is a pipe read into stdout_data().
  bool capture_stdout = false;
  // When false, the emulator leaves the program's queries (cursor position) unanswered, so
  // the test can type the answer itself, at a moment of its choosing.
  bool answer_queries = true;
};

class PtyTerminal {
 public:
  PtyTerminal(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes as the terminal's keyboard would send them.
  void send(std::string_view bytes);

  // Reads what the program wrote for up to timeout_ms (returns early once it is quiet for
  // quiet_ms after some output), feeding it to the emulator.
  void pump(int timeout_ms = 200, int quiet_ms = 50);
  // Pumps until pred() holds; false when it never did within timeout_ms.
  bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);
  bool wait_for_text(std::string_view utf8, int timeout_ms = 5000);

  ScreenCell cell(int column, int row) const { return screen_.cell(column, row); }  // 0-based
  // UTF-8, every column, blanks included.
  std::string row_text(int row) const { return screen_.row_text(row); }
  // All rows, '\n' between, for failure messages.
  std::string screen_text() const { return screen_.screen_text(); }
  bool contains(std::string_view utf8) const { return screen_.contains(utf8); }
  std::pair<int, int> cursor() const { return screen_.cursor(); }  // 0-based column, row
  bool cursor_visible() const { return screen_.cursor_visible(); }
  int cursor_shape() const { return screen_.cursor_shape(); }  // VTERM_PROP_CURSORSHAPE_*
  int bell_count() const { return screen_.bell_count(); }
  const std::string& output() const { return output_; }  // every byte the program wrote
  void clear_output() { output_.clear(); }
  const std::string& stdout_data() const { return stdout_data_; }

  // Changes the terminal's size (the program gets SIGWINCH).
  void resize(int columns, int rows);
  // Sends a signal to the program.
  void signal(int sig);
  // Closes our side of the terminal: the program sees a hang-up.
  void hang_up();
  // The terminal's current settings (as the program left them).
  termios settings() const;

  // Waits for the program to end; its wait status, or nothing on timeout.
  std::optional<int> wait_exit(int timeout_ms = 5000);
  // Waits for the program to end without reading what it writes (a reader that has stopped
  // reading: the program's writes block once the terminal's buffer is full); its wait status,
  // or nothing on timeout.
  std::optional<int> wait_exit_unread(int timeout_ms);
  // The program has ended (looked at without waiting; it is reaped then).
  bool ended();
  pid_t pid() const { return pid_; }

 private:
  bool read_some(int timeout_ms);

  int master_ = -1;
  int stdout_fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  EmulatedScreen screen_;
  std::string output_;
  std::string stdout_data_;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // wait status
  bool timed_out = false;
};

// Runs a program with the given bytes on its standard input (a pipe) and collects its
// standard output and error; the child has no controlling terminal.
RunResult run_piped(const std::vector<std::string>& argv, std::string_view input,
                    const std::vector<std::string>& env = {}, int timeout_ms = 10000,
                    const std::string& cwd = "");

// The terminal's modes are cooked: echo, line editing and signal keys on (a shell's modes).
bool cooked(const termios& settings);

// The process is stopped (job control), as the kernel reports its state.
bool process_stopped(pid_t pid);

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

}  // namespace testsupport

// The terminal session: raw mode, restoring the terminal on every exit path, its size, keys.
//
// One TerminalSession owns the terminal for the life of a program. It puts the input terminal
// into raw mode (no echo, no line buffering, no signals from Ctrl+C, so Ctrl+C arrives as the
// key with code 3) and remembers the settings it found. They come back, with the cursor visible
// and the colours reset, when the session ends normally, on exit(), and when the process gets
// SIGTERM, SIGHUP, SIGINT or SIGQUIT. The signal handler itself only records the signal and
// wakes the reader; the program ends in its own time through its normal path. A second signal
// while ending restores the terminal from the handler and ends the process at once.
// Uncaught exceptions (std::terminate) restore it too. One session exists at a time.
//
// Raw mode here: no echo, no line editing, no signal keys (Ctrl+C is key 3, Ctrl+Z and
// Ctrl+Backslash are keys), no flow control (Ctrl+S and Ctrl+Q arrive), no CR/LF translation on input (Enter
// is 13); output processing stays as it was. Restoring writes, to the screen output: the bytes
// registered with set_restore_extra(), then SGR 0 (colours reset), the default cursor shape
// and the cursor shown; then the saved settings go back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


namespace platform {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

class TerminalSession {
 public:
  // in_fd: where keys come from (raw mode is set there when it is a terminal).
  // out_fd: where screen output goes, or -1 to open the controlling terminal (/dev/tty), so
  // that a redirected standard output never receives escape sequences; when there is no
  // terminal at all, screen output is dropped.
  explicit TerminalSession(int in_fd = 0, int out_fd = -1);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool output_is_terminal() const;
  int input_fd() const;
  int output_fd() const;  // -1 when screen output is dropped

  // Writes all of the bytes to the screen output (retrying short writes); false on failure.
  bool write(std::string_view bytes);

  // Current size of the output terminal (80x25 when it is not a terminal).
  TerminalSize size() const;

  // Puts the terminal back now (the destructor and the exit paths call it too; repeated calls
  // are harmless).
  void restore();

  // Bytes the restore writes before its own, for a state the program set that must not
  // outlive it (ansi::kResetScrollRegionKeepCursor after a scroll region). Replaces what was
  // set before; at most 256 bytes are kept.
  static void set_restore_extra(std::string_view bytes);

  // The signal that asked the program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
  static int pending_signal();
  // After the program has ended in its own way: ends the process by that signal's default
  // action, so the parent sees how the run ended.
  [[noreturn]] static void die_by_signal(int sig);
  // True once after each change of the terminal's size. KeyInput::read_key reports the same
  // change as InputEvent::Resize (taking it), so a program uses one or the other.
  static bool take_resize();

 private:
  int in_fd_;
  int out_fd_ = -1;
  bool owns_out_fd_ = false;
  bool output_is_terminal_ = false;
};

// Writes all of the bytes to `fd`, retrying short writes and waiting while it would block;
// false on failure.
bool write_all(int fd, std::string_view bytes);

}  // namespace platform

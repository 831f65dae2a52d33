// The terminal session: raw mode, restoring the terminal on every exit path, its size, keys.
//
// One TerminalSession owns the terminal for the life of a program. It puts the input terminal
// into raw mode (no echo, no line buffering, no signals from Ctrl+C, so Ctrl+C arrives as the
// key with code 3) and remembers the settings it found. They come back, with the cursor visible
// and the colours reset, when the session ends normally, on exit(), on an uncaught exception,
// on every signal that ends a process (the crash signals included) and before a stop by
// SIGTSTP. An ending signal's handler only records the signal and wakes the reader; the program
// ends in its own time through its normal path and then dies by that signal
// (pending_signal, die_by_signal). If it has not ended half a second later, or a second such
// signal comes, the handler restores the terminal and ends the process itself. Continued in
// the foreground after a stop, the session takes the terminal again and asks the program to
// repaint (take_repaint, or KeyInput's InputEvent::Repaint). One session exists at a time.
//
// Writes to the screen never leave the program stuck: they go through a non-blocking opening
// of their own of the terminal, wait while the terminal takes no more (a paused terminal, a
// slow link) only until a signal asks the program to end, and from then on drop what cannot go
// at once. The restore waits at most a fraction of a second. See exit_guard.h.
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
  // Once a signal asks the program to end, writes only what goes without waiting.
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
  // True once after the terminal was taken back after a stop: the whole screen is to be drawn
  // again (the size read afresh). KeyInput::read_key reports it as InputEvent::Repaint.
  static bool take_repaint();
  // A function run first on every way out and before every stop, from signal handlers too:
  // it must be async-signal-safe (see exit_guard::set_silence_hook). For cutting a tone off.
  static void set_silence_hook(void (*hook)());

 private:
  int writer() const;  // where screen writes go: the non-blocking opening, else out_fd_

  int in_fd_;
  int out_fd_ = -1;
  int write_fd_ = -1;  // a non-blocking opening of out_fd_'s terminal, owned
  bool owns_out_fd_ = false;
  bool output_is_terminal_ = false;
};

// Writes all of the bytes to `fd`, retrying short writes and waiting while it would block;
// false on failure, and when a signal asks the program to end while it waits (the rest is
// dropped).
bool write_all(int fd, std::string_view bytes);

}  // namespace platform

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

#include "platform/keys.h"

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

// What a wait for a key ended with. Signal is reported while a signal asked the program to end
// (TerminalSession::pending_signal), before any queued key; Resize once per change of size.
enum class InputEvent { Key, Timeout, End, Signal, Resize };

// Reads keys from a descriptor. In Decode::Terminal mode bytes go through the KeyDecoder; in
// Decode::Bytes mode each byte is the key with that character (byte 27 is Esc, 127 a
// character), except that valid UTF-8 is read back to code page 437 first (a UTF-8 character
// without a code page 437 code stays as its bytes). Terminal mode takes the decoder's dialect
// from TERM; a lone Esc is told from the start of a sequence by a wait of kEscWaitMs.
class KeyInput {
 public:
  enum class Decode { Terminal, Bytes };
  // How long a lone Esc waits for the rest of a sequence. Terminals send a key's sequence in
  // one write, so its bytes arrive within a few milliseconds even over a network.
  static constexpr int kEscWaitMs = 50;
  KeyInput(int fd, Decode mode);

  // Waits for the next key: timeout_ms < 0 waits for ever. On InputEvent::Key, *key holds it.
  // End is reported at the end of input (and on a hang-up), and again on every later call.
  InputEvent read_key(PcKey* key, int timeout_ms = -1);
  // A key is ready now, without waiting (bytes already read or waiting on the descriptor).
  bool key_waiting();
  // Drops every key typed ahead: the terminal's input queue and the keys already read. On a
  // descriptor that is not a terminal (a file or pipe) nothing is dropped: what follows there
  // is data, not keys typed too early.
  void flush();
  // The input has ended and every key before the end has been taken.
  bool at_end() const;

  // Asks the terminal where its cursor is through out_fd: {column, row}, both 1-based. Keys
  // that arrive meanwhile stay queued. Nothing when the terminal does not answer in time, in
  // Bytes mode, or when a signal asks the program to end.
  std::optional<std::pair<int, int>> query_cursor_position(int out_fd, int timeout_ms = 500);

 private:
  enum class Wait { Data, Timeout, Woken, End };
  // Waits up to timeout_ms (< 0: for ever) for input or a signal; reads and decodes input.
  Wait wait_and_read(int timeout_ms);
  void take_bytes(const char* data, std::size_t size);
  void take_end();
  bool has_queued() const;
  // In Terminal mode with bytes held in the decoder: milliseconds until the Esc wait is over
  // for them (0 once it is). -1 when nothing is held.
  int esc_wait_left_ms() const;
  bool held_long_enough() const { return esc_wait_left_ms() == 0; }

  int fd_;
  Decode mode_;
  KeyDecoder decoder_;
  std::string utf8_pending_;  // Bytes mode: start of a UTF-8 character still arriving
  std::deque<PcKey> byte_keys_;
  bool end_ = false;
  std::chrono::steady_clock::time_point last_input_{};  // when bytes last arrived
};

}  // namespace platform

// The terminal session: raw mode, restoring the terminal on every exit path, its size, keys.
//
// One TerminalSession owns the terminal for the life of a program. It puts the input terminal
// into raw mode (no echo, no line buffering, no signals from Ctrl+C, so Ctrl+C arrives as the
// key with code 3) and remembers the settings it found. They come back, with the cursor visible
// and the colours reset, when the session ends normally, on exit(), and when the process gets
// SIGTERM, SIGHUP, SIGINT or SIGQUIT. The signal handler itself only records the signal and
// wakes the reader; the program ends in its own time through its normal path. A second signal
// while ending restores the terminal from the handler and ends the process at once.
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

  bool input_is_terminal() const;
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

  // The signal that asked the program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
  static int pending_signal();
  // True once after each change of the terminal's size.
  static bool take_resize();
};

// What a wait for a key ended with.
enum class InputEvent { Key, Timeout, End, Signal, Resize };

// Reads keys from a descriptor. In Decode::Terminal mode bytes go through the KeyDecoder; in
// Decode::Bytes mode each byte is the key with that character (byte 27 is Esc, 127 a
// character), except that valid UTF-8 is read back to code page 437 first.
class KeyInput {
 public:
  enum class Decode { Terminal, Bytes };
  KeyInput(int fd, Decode mode);

  // Waits for the next key: timeout_ms < 0 waits for ever. On InputEvent::Key, *key holds it.
  // End is reported at the end of input (and on a hang-up), and again on every later call.
  InputEvent read_key(PcKey* key, int timeout_ms = -1);
  // A key is ready now, without waiting (bytes already read or waiting on the descriptor).
  bool key_waiting();
  // Drops every key typed ahead.
  void flush();
  bool at_end() const;

  // Asks the terminal where its cursor is (1-based column and row) through out_fd; keys that
  // arrive meanwhile stay queued. Nothing when the terminal does not answer in time.
  std::optional<std::pair<int, int>> query_cursor_position(int out_fd, int timeout_ms = 500);

 private:
  bool fill(int timeout_ms);
  int fd_;
  Decode mode_;
  KeyDecoder decoder_;
  std::string utf8_pending_;
  std::deque<PcKey> byte_keys_;
  bool end_ = false;
};

}  // namespace platform

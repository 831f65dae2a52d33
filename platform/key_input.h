// Reading keys from a descriptor: a terminal's bytes through the key decoder, or a redirected
// input's bytes as keys; the wait that tells a lone Esc from a sequence; the cursor query.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace platform {

// What a wait for a key ended with. Signal is reported while a signal asked the program to end
// (TerminalSession::pending_signal), before any queued key; Resize once per change of size;
// Repaint once after the program took the terminal back after a stop (the screen is to be
// drawn again whole, at a size read afresh; it stands for a Resize too).
enum class InputEvent { Key, Timeout, End, Signal, Resize, Repaint };

// Reads keys from a descriptor. In Decode::Terminal mode bytes go through the KeyDecoder; in
// Decode::Bytes mode each byte is the key with that character (byte 27 is Esc, 127 a
// character), except that valid UTF-8 is read back to code page 437 first (a UTF-8 character
// without a code page 437 code stays as its bytes). Terminal mode takes the decoder's dialect
// from TERM; a lone Esc is told from the start of a sequence by a wait of kEscWaitMs. On a
// descriptor that is not a terminal (a file or pipe of scripted keys) it also takes the
// decoder's rules for such input (KeyDecoder::set_not_a_terminal: a line feed is Enter,
// Esc Esc [ is Esc and a key).
class KeyInput {
 public:
  enum class Decode { Terminal, Bytes };
  // How long a lone Esc waits for the rest of a sequence. Terminals send a key's sequence in
  // one write, so its bytes arrive within a few milliseconds even over a network.
  static constexpr int kEscWaitMs = 50;
  KeyInput(int fd, Decode mode);
  Decode mode() const { return mode_; }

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
  // Continued in the background: reads nothing (the shell owns the terminal's input), waits up
  // to timeout_ms (< 0: a short while) for a signal and takes the terminal back once the
  // program is in the foreground.
  Wait wait_for_foreground(int timeout_ms);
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

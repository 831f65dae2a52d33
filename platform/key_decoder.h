// The push decoder that turns what a terminal sends into PC keys.
//
// The decoder is fed bytes as they arrive and told when the short wait after an incomplete
// sequence has passed; it never reads a descriptor and never looks at a clock itself, so every
// case is a plain unit test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/keys.h"

namespace platform {

// Terminals disagree on a few sequences (CSI 25~ is Shift+F1 on the Linux console and Shift+F3
// on rxvt); the dialect picks the meaning. Standard covers xterm and its followers, VT220-style
// keyboards and the Linux console.
enum class KeyDialect { Standard, Rxvt };

// Push decoder for what a terminal sends: xterm and VT220 CSI/SS3 forms with modifier
// parameters, the Linux console's and rxvt's forms, Esc-prefixed Alt keys, UTF-8 characters.
//
// What comes out:
// - Printable and control characters as the key that types them (key_for_char), except that
//   Backspace arrives as 127 or 8 depending on the terminal and both become Backspace (8/14),
//   and byte 0 (Ctrl+Space, Ctrl+@) is Ctrl+2 (0/3). Enter is CR (13/28), a lone LF is
//   Ctrl+Enter (10/28), Ctrl+C is 3/46 (terminals cannot send Ctrl+Break).
// - UTF-8 characters beyond ASCII as their code page 437 code with scan 0, as a PC gives a
//   character typed with Alt and the keypad (a smiling face is 1/0, not Ctrl+A). Characters without a code page 437 code, and bytes that are
//   not UTF-8, are dropped: they could only be a key with no character and no scan code,
//   which a PC reports for Ctrl+Break alone.
// - Esc followed by a character or by a key's sequence as that key with Alt (Alt+X = 0/45,
//   Alt+1 = 0/120); Esc followed by nothing within the wait as Esc (27/1).
// - A sequence that is not in the table, or broken off by a byte that cannot continue it, is
//   swallowed whole and gives no key.
class KeyDecoder {
 public:
  // Hands bytes to the decoder; complete keys become available through pop().
  void feed(const std::uint8_t* data, std::size_t size);
  void feed(std::uint8_t byte) { feed(&byte, 1); }
  void feed(std::string_view bytes) {
    feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }

  void set_dialect(KeyDialect dialect) { dialect_ = dialect; }

  // The bytes come from a file or a pipe, written by a script rather than typed at a terminal.
  // Then a line feed is Enter (13/28), and a carriage return followed by a line feed is one
  // Enter, so lines can end either way; and Esc Esc [ and Esc Esc O are an Esc followed by
  // that sequence's key, not the key with Alt, so a script can end an edit with Esc right
  // before a function key. Off by default: at a terminal neither rule applies.
  void set_not_a_terminal(bool on) { not_a_terminal_ = on; }

  // Forgets held bytes, decoded keys and any cursor report.
  void reset();

  // The short wait after an incomplete sequence has passed with nothing more arriving: a lone
  // Esc becomes the Esc key, an unfinished sequence is dropped.
  void timeout();

  // True while bytes are held that could still become part of a longer sequence; the caller
  // should then wait briefly and call timeout() when nothing arrives.
  bool incomplete() const;

  // Cursor position reports (CSI row ; col R) are taken as such while one is expected, and
  // not as a modified F3.
  void expect_cursor_report(bool on) { expect_report_ = on; }
  // The last cursor position report seen (1-based row, column), consumed by reading it.
  std::optional<std::pair<int, int>> take_cursor_report();

  bool has_key() const { return !keys_.empty(); }
  // The oldest decoded key (0/0 when there is none).
  PcKey pop();

 private:
  void decode_pending(bool flush);
  std::string pending_;  // bytes of a key not yet complete
  std::deque<PcKey> keys_;
  bool expect_report_ = false;
  std::optional<std::pair<int, int>> report_;
  KeyDialect dialect_ = KeyDialect::Standard;
  bool skipping_tail_ = false;  // eating the rest of an over-long sequence
  bool not_a_terminal_ = false;
  bool after_carriage_return_ = false;  // not a terminal: a line feed now ends no new line
};

}  // namespace platform

// Keys as the PC's BIOS reports them, and the push decoder that turns terminal input into them.
//
// A PC key is a pair: the character code (0 for keys without a character, such as arrows and
// function keys) and the scan code of the extended keyboard service (Up = 0/72, F1 = 0/59,
// F11 = 0/133, Ctrl+Left = 0/115, Shift+Tab = 0/15, Alt+X = 0/45, Ctrl+A = 1/30, Esc = 27/1).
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

namespace platform {

struct PcKey {
  std::uint8_t ch = 0;    // character code, code page 437; 0 for an extended key
  std::uint8_t scan = 0;  // scan code as the extended keyboard service gives it
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Scan codes of the keys without a character (extended keys), with their Shift/Ctrl/Alt forms.
namespace scan {
inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;  // also Shift+Tab, with character 0
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..Alt+0, Alt+-, Alt+= are 120..131
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139;
inline constexpr std::uint8_t kAltF12 = 140;
inline constexpr std::uint8_t kCtrlUp = 141;
inline constexpr std::uint8_t kCtrlDown = 145;
inline constexpr std::uint8_t kCtrlIns = 146;
inline constexpr std::uint8_t kCtrlDel = 147;
inline constexpr std::uint8_t kCtrlTab = 148;
inline constexpr std::uint8_t kAltHome = 151;
inline constexpr std::uint8_t kAltUp = 152;
inline constexpr std::uint8_t kAltPgUp = 153;
inline constexpr std::uint8_t kAltLeft = 155;
inline constexpr std::uint8_t kAltRight = 157;
inline constexpr std::uint8_t kAltEnd = 159;
inline constexpr std::uint8_t kAltDown = 160;
inline constexpr std::uint8_t kAltPgDn = 161;
inline constexpr std::uint8_t kAltIns = 162;
inline constexpr std::uint8_t kAltDel = 163;
}  // namespace scan

// The key a PC keyboard gives for a character code typed on its own (scan code of the key that
// carries it on a US layout; 0 where no key does, as for characters typed with Alt+keypad).
PcKey key_for_char(std::uint8_t ch);

// Terminals disagree on a few sequences (CSI 25~ is Shift+F1 on the Linux console and Shift+F3
// on rxvt); the dialect picks the meaning. Standard covers xterm and its followers, VT220-style
// keyboards and the Linux console.
enum class KeyDialect { Standard, Rxvt };
// The dialect for a terminal type name as in TERM ("rxvt-unicode" is Rxvt).
KeyDialect key_dialect_for_term(std::string_view term);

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
};

}  // namespace platform

// Keys as the PC's BIOS reports them.
//
// A PC key is a pair: the character code (0 for keys without a character, such as arrows and
// function keys) and the scan code of the extended keyboard service (Up = 0/72, F1 = 0/59,
// F11 = 0/133, Ctrl+Left = 0/115, Shift+Tab = 0/15, Alt+X = 0/45, Ctrl+A = 1/30, Esc = 27/1).
#pragma once

#include <cstdint>

namespace platform {

struct PcKey {
  std::uint8_t ch = 0;    // character code, code page 437; 0 for an extended key
  std::uint8_t scan = 0;  // scan code as the extended keyboard service gives it
  friend bool operator==(const PcKey&, const PcKey&) = default;

  // The key came as a character (UTF-8 typed, pasted or piped; on a PC, Alt with the keypad),
  // not from a key of its own: a character with scan code 0. Every code below 128 that a key
  // types has a scan code, so a code of the control range with scan 0 is the glyph that code
  // page 437 shows for it (a note for 13, a heart for 3), never Enter or Ctrl+C.
  constexpr bool typed_as_character() const { return ch != 0 && scan == 0; }
};

// Scan codes of the keys without a character (extended keys), with their Shift/Ctrl/Alt forms.
namespace scan {
inline constexpr std::uint8_t kCtrlBreak = 0;  // Ctrl+Break: no character and no scan code
inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl+2 (Ctrl+@), with character 0
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;  // also Shift+Tab, with character 0
inline constexpr std::uint8_t kAltQ = 16;  // Alt with a letter: Q..P are 16..25,
inline constexpr std::uint8_t kAltP = 25;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kAltA = 30;  // A..L are 30..38,
inline constexpr std::uint8_t kAltL = 38;
inline constexpr std::uint8_t kAltZ = 44;  // Z..M are 44..50
inline constexpr std::uint8_t kAltM = 50;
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
inline constexpr std::uint8_t kAltF10 = 113;
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..Alt+0, Alt+-, Alt+= are 120..131
inline constexpr std::uint8_t kAltEquals = 131;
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

// Character codes that keys carry and that programs act on, named once: the control codes of
// code page 437 as a PC keyboard types them (Ctrl with a letter gives 1-26).
namespace ch {
inline constexpr std::uint8_t kCtrlB = 2;
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kCtrlE = 5;
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kBell = 7;       // Ctrl+G
inline constexpr std::uint8_t kBackspace = 8;  // also Ctrl+H
inline constexpr std::uint8_t kTab = 9;        // also Ctrl+I
inline constexpr std::uint8_t kLineFeed = 10;  // Ctrl+J, also Ctrl+Enter
inline constexpr std::uint8_t kCtrlK = 11;
inline constexpr std::uint8_t kCtrlL = 12;
inline constexpr std::uint8_t kCarriageReturn = 13;  // Enter, also Ctrl+M
inline constexpr std::uint8_t kCtrlN = 14;
inline constexpr std::uint8_t kCtrlR = 18;
inline constexpr std::uint8_t kCtrlT = 20;
inline constexpr std::uint8_t kCtrlU = 21;
inline constexpr std::uint8_t kEsc = 27;               // also Ctrl+[
inline constexpr std::uint8_t kCtrlBackslash = 28;     // Ctrl+\ .
inline constexpr std::uint8_t kCtrlRightBracket = 29;  // Ctrl+]
inline constexpr std::uint8_t kCtrlCaret = 30;         // Ctrl+^
inline constexpr std::uint8_t kCtrlUnderscore = 31;    // Ctrl+_
// The enhanced keyboard gives the keys of its separate cursor block this character instead of
// 0, with the same scan codes.
inline constexpr std::uint8_t kGreyKey = 0xE0;
}  // namespace ch

// The key a PC keyboard gives for a character code typed on its own (scan code of the key that
// carries it on a US layout; 0 where no key does, as for characters typed with Alt+keypad).
PcKey key_for_char(std::uint8_t ch);

}  // namespace platform

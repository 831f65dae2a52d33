// The PC keys that terminals send as escape sequences, and their BIOS forms with Shift, Ctrl
// and Alt. Used by the key decoder; not part of the interface the programs use.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace platform {

enum class NamedKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  Center,  // keypad 5 without Num Lock
  Tab,     // only in modified forms (Shift+Tab arrives as its own sequence)
  Enter,   // the keypad's Enter in application keypad mode
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Modifier bits, as xterm counts them in its modifier parameter (parameter - 1).
namespace mods {
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;
inline constexpr std::uint8_t kMeta = 8;  // treated as Alt: the PC has no Meta key
}  // namespace mods

// The key the BIOS reports for a named key with modifiers held. When several are held the
// BIOS looks at Alt first, then Ctrl, then Shift; the others are lost.
PcKey pc_key(NamedKey key, std::uint8_t modifiers);

// The key for Alt held with the key that types `ch` (an ASCII code, control codes included).
PcKey alt_key_for_char(std::uint8_t ch);

}  // namespace platform

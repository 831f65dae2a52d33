#include <cstddef>
#include <iterator>

#include "platform/key_table.h"

namespace platform {
namespace {

struct Forms {
  PcKey plain, shift, ctrl, alt;
};

// The BIOS's extended keyboard service (INT 16h, AH=10h) for each named key. The grey cursor
// block's keys are reported with character 0 here, as the keypad's are: callers tell an
// extended key by character 0 alone.
constexpr Forms kForms[] = {
    {{0, scan::kUp}, {0, scan::kUp}, {0, scan::kCtrlUp}, {0, scan::kAltUp}},
    {{0, scan::kDown}, {0, scan::kDown}, {0, scan::kCtrlDown}, {0, scan::kAltDown}},
    {{0, scan::kLeft}, {0, scan::kLeft}, {0, scan::kCtrlLeft}, {0, scan::kAltLeft}},
    {{0, scan::kRight}, {0, scan::kRight}, {0, scan::kCtrlRight}, {0, scan::kAltRight}},
    {{0, scan::kHome}, {0, scan::kHome}, {0, scan::kCtrlHome}, {0, scan::kAltHome}},
    {{0, scan::kEnd}, {0, scan::kEnd}, {0, scan::kCtrlEnd}, {0, scan::kAltEnd}},
    {{0, scan::kPgUp}, {0, scan::kPgUp}, {0, scan::kCtrlPgUp}, {0, scan::kAltPgUp}},
    {{0, scan::kPgDn}, {0, scan::kPgDn}, {0, scan::kCtrlPgDn}, {0, scan::kAltPgDn}},
    {{0, scan::kIns}, {0, scan::kIns}, {0, scan::kCtrlIns}, {0, scan::kAltIns}},
    {{0, scan::kDel}, {0, scan::kDel}, {0, scan::kCtrlDel}, {0, scan::kAltDel}},
    // Keypad 5: 0x4C alone, 0x8F with Ctrl; Alt with a keypad digit types a character code
    // instead of giving a key, so the plain form stands in.
    {{0, 0x4C}, {0, 0x4C}, {0, 0x8F}, {0, 0x4C}},
    {{9, scan::kTab}, {0, scan::kTab}, {0, scan::kCtrlTab}, {0, 0xA5}},
    // Keypad Enter: Ctrl gives line feed; Alt gives scan 0xA6.
    {{13, scan::kEnter}, {13, scan::kEnter}, {10, scan::kEnter}, {0, 0xA6}},
    {{0, scan::kF1}, {0, scan::kShiftF1}, {0, scan::kCtrlF1}, {0, scan::kAltF1}},
    {{0, scan::kF1 + 1}, {0, scan::kShiftF1 + 1}, {0, scan::kCtrlF1 + 1}, {0, scan::kAltF1 + 1}},
    {{0, scan::kF1 + 2}, {0, scan::kShiftF1 + 2}, {0, scan::kCtrlF1 + 2}, {0, scan::kAltF1 + 2}},
    {{0, scan::kF1 + 3}, {0, scan::kShiftF1 + 3}, {0, scan::kCtrlF1 + 3}, {0, scan::kAltF1 + 3}},
    {{0, scan::kF1 + 4}, {0, scan::kShiftF1 + 4}, {0, scan::kCtrlF1 + 4}, {0, scan::kAltF1 + 4}},
    {{0, scan::kF1 + 5}, {0, scan::kShiftF1 + 5}, {0, scan::kCtrlF1 + 5}, {0, scan::kAltF1 + 5}},
    {{0, scan::kF1 + 6}, {0, scan::kShiftF1 + 6}, {0, scan::kCtrlF1 + 6}, {0, scan::kAltF1 + 6}},
    {{0, scan::kF1 + 7}, {0, scan::kShiftF1 + 7}, {0, scan::kCtrlF1 + 7}, {0, scan::kAltF1 + 7}},
    {{0, scan::kF1 + 8}, {0, scan::kShiftF1 + 8}, {0, scan::kCtrlF1 + 8}, {0, scan::kAltF1 + 8}},
    {{0, scan::kF1 + 9}, {0, scan::kShiftF1 + 9}, {0, scan::kCtrlF1 + 9}, {0, scan::kAltF1 + 9}},
    {{0, scan::kF11}, {0, scan::kShiftF11}, {0, scan::kCtrlF11}, {0, scan::kAltF11}},
    {{0, scan::kF12}, {0, scan::kShiftF12}, {0, scan::kCtrlF12}, {0, scan::kAltF12}},
};
static_assert(std::size(kForms) == static_cast<std::size_t>(NamedKey::F12) + 1);

}  // namespace

PcKey pc_key(NamedKey key, std::uint8_t modifiers) {
  const Forms& forms = kForms[static_cast<std::size_t>(key)];
  if (modifiers & (mods::kAlt | mods::kMeta)) return forms.alt;
  if (modifiers & mods::kCtrl) return forms.ctrl;
  if (modifiers & mods::kShift) return forms.shift;
  return forms.plain;
}

PcKey alt_key_for_char(std::uint8_t ch) {
  if (ch >= 128) return {ch, 0};
  if (ch == '\t') return {0, 0xA5};  // Alt+Tab
  if (ch == ' ') return {' ', 0x39};  // Alt+Space still types a space
  const std::uint8_t key_scan = key_for_char(ch).scan;
  // The digit row's Alt forms have codes of their own: Alt+1..Alt+0, Alt+-, Alt+= are 120..131.
  if (key_scan >= 0x02 && key_scan <= 0x0D) {
    return {0, static_cast<std::uint8_t>(scan::kAlt1 + key_scan - 0x02)};
  }
  return {0, key_scan};
}

}  // namespace platform

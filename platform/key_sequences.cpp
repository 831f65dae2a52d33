#include "platform/key_sequences.h"

namespace platform {
namespace {

using K = NamedKey;
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kShift = mods::kShift;
constexpr std::uint8_t kCtrl = mods::kCtrl;

enum Where : std::uint8_t {
  kAny,           // every terminal that sends it means the same
  kModifiedOnly,  // sent only with a modifier parameter; bare it means something else
  kStandardOnly,  // the meaning of the Linux console and VT220-style keyboards
  kRxvtOnly,      // the meaning of rxvt and rxvt-unicode
};

struct Entry {
  std::string_view bytes;
  NamedKey key;
  std::uint8_t modifiers;
  Where where;
};

// One sequence a line, with the terminals that send it. xterm (and the terminals that follow
// it: VTE, konsole, kitty, alacritty, foot, tmux, screen, PuTTY) add a modifier parameter
// (CSI 1;5A, CSI 3;5~, SS3 2P on older ones); those forms are looked up here without it.
constexpr Entry kSequences[] = {
    // Cursor keys.
    {"\x1b[A", K::Up, kNone, kAny},       // xterm, VT220, Linux console, rxvt: normal mode
    {"\x1b[B", K::Down, kNone, kAny},     // xterm, VT220, Linux console, rxvt: normal mode
    {"\x1b[C", K::Right, kNone, kAny},    // xterm, VT220, Linux console, rxvt: normal mode
    {"\x1b[D", K::Left, kNone, kAny},     // xterm, VT220, Linux console, rxvt: normal mode
    {"\x1bOA", K::Up, kNone, kAny},       // xterm, VT220, rxvt: application cursor mode
    {"\x1bOB", K::Down, kNone, kAny},     // xterm, VT220, rxvt: application cursor mode
    {"\x1bOC", K::Right, kNone, kAny},    // xterm, VT220, rxvt: application cursor mode
    {"\x1bOD", K::Left, kNone, kAny},     // xterm, VT220, rxvt: application cursor mode
    {"\x1b[a", K::Up, kShift, kAny},      // rxvt: Shift+Up
    {"\x1b[b", K::Down, kShift, kAny},    // rxvt: Shift+Down
    {"\x1b[c", K::Right, kShift, kAny},   // rxvt: Shift+Right
    {"\x1b[d", K::Left, kShift, kAny},    // rxvt: Shift+Left
    {"\x1bOa", K::Up, kCtrl, kAny},       // rxvt: Ctrl+Up
    {"\x1bOb", K::Down, kCtrl, kAny},     // rxvt: Ctrl+Down
    {"\x1bOc", K::Right, kCtrl, kAny},    // rxvt: Ctrl+Right
    {"\x1bOd", K::Left, kCtrl, kAny},     // rxvt: Ctrl+Left

    // Editing block.
    {"\x1b[H", K::Home, kNone, kAny},     // xterm, VTE, konsole
    {"\x1b[F", K::End, kNone, kAny},      // xterm, VTE, konsole
    {"\x1bOH", K::Home, kNone, kAny},     // xterm: application cursor mode
    {"\x1bOF", K::End, kNone, kAny},      // xterm: application cursor mode
    {"\x1b[1~", K::Home, kNone, kAny},    // Linux console, VT220 (Find), tmux, screen, PuTTY
    {"\x1b[2~", K::Ins, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[3~", K::Del, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[4~", K::End, kNone, kAny},     // Linux console, VT220 (Select), tmux, screen, PuTTY
    {"\x1b[5~", K::PgUp, kNone, kAny},    // xterm, VT220, Linux console, rxvt
    {"\x1b[6~", K::PgDn, kNone, kAny},    // xterm, VT220, Linux console, rxvt
    {"\x1b[7~", K::Home, kNone, kAny},    // rxvt
    {"\x1b[8~", K::End, kNone, kAny},     // rxvt
    {"\x1b[E", K::Center, kNone, kAny},   // xterm: keypad 5 (Begin)
    {"\x1bOE", K::Center, kNone, kAny},   // xterm: keypad 5, application cursor mode
    {"\x1b[G", K::Center, kNone, kAny},   // Linux console: keypad 5
    {"\x1b[Z", K::Tab, kShift, kAny},     // xterm, Linux console, rxvt: Shift+Tab
    {"\x1bOM", K::Enter, kNone, kAny},    // xterm, rxvt: keypad Enter, application keypad mode

    // Function keys F1-F4: VT100 PF1-PF4.
    {"\x1bOP", K::F1, kNone, kAny},       // xterm, VTE, konsole
    {"\x1bOQ", K::F2, kNone, kAny},       // xterm, VTE, konsole
    {"\x1bOR", K::F3, kNone, kAny},       // xterm, VTE, konsole
    {"\x1bOS", K::F4, kNone, kAny},       // xterm, VTE, konsole
    {"\x1b[P", K::F1, kNone, kModifiedOnly},  // xterm: CSI 1;m P (bare: Linux console's Pause)
    {"\x1b[Q", K::F2, kNone, kModifiedOnly},  // xterm: CSI 1;m Q
    {"\x1b[R", K::F3, kNone, kModifiedOnly},  // xterm: CSI 1;m R (bare: a cursor report)
    {"\x1b[S", K::F4, kNone, kModifiedOnly},  // xterm: CSI 1;m S
    {"\x1b[[A", K::F1, kNone, kAny},      // Linux console
    {"\x1b[[B", K::F2, kNone, kAny},      // Linux console
    {"\x1b[[C", K::F3, kNone, kAny},      // Linux console
    {"\x1b[[D", K::F4, kNone, kAny},      // Linux console
    {"\x1b[[E", K::F5, kNone, kAny},      // Linux console
    {"\x1b[11~", K::F1, kNone, kAny},     // rxvt, PuTTY, xterm's VT220 keyboard
    {"\x1b[12~", K::F2, kNone, kAny},     // rxvt, PuTTY, xterm's VT220 keyboard
    {"\x1b[13~", K::F3, kNone, kAny},     // rxvt, PuTTY, xterm's VT220 keyboard
    {"\x1b[14~", K::F4, kNone, kAny},     // rxvt, PuTTY, xterm's VT220 keyboard
    // F5-F12: VT220 numbering, which skips 16 and 22.
    {"\x1b[15~", K::F5, kNone, kAny},     // xterm, rxvt, VTE, PuTTY
    {"\x1b[17~", K::F6, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[18~", K::F7, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[19~", K::F8, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[20~", K::F9, kNone, kAny},     // xterm, VT220, Linux console, rxvt
    {"\x1b[21~", K::F10, kNone, kAny},    // xterm, VT220, Linux console, rxvt
    {"\x1b[23~", K::F11, kNone, kAny},    // xterm, Linux console, rxvt (rxvt's Shift+F1 too)
    {"\x1b[24~", K::F12, kNone, kAny},    // xterm, Linux console, rxvt (rxvt's Shift+F2 too)

    // Shifted function keys sent as F13 and up. The Linux console gives Shift+F1..F8 as F13..F20;
    // rxvt counts on from its F11 = Shift+F1, so its F13 is Shift+F3.
    {"\x1b[25~", K::F1, kShift, kStandardOnly},  // Linux console: F13
    {"\x1b[26~", K::F2, kShift, kStandardOnly},  // Linux console: F14
    {"\x1b[28~", K::F3, kShift, kStandardOnly},  // Linux console: F15
    {"\x1b[29~", K::F4, kShift, kStandardOnly},  // Linux console: F16
    {"\x1b[31~", K::F5, kShift, kStandardOnly},  // Linux console: F17
    {"\x1b[32~", K::F6, kShift, kStandardOnly},  // Linux console: F18
    {"\x1b[33~", K::F7, kShift, kStandardOnly},  // Linux console: F19
    {"\x1b[34~", K::F8, kShift, kStandardOnly},  // Linux console: F20
    {"\x1b[25~", K::F3, kShift, kRxvtOnly},      // rxvt: Shift+F3
    {"\x1b[26~", K::F4, kShift, kRxvtOnly},      // rxvt: Shift+F4
    {"\x1b[28~", K::F5, kShift, kRxvtOnly},      // rxvt: Shift+F5
    {"\x1b[29~", K::F6, kShift, kRxvtOnly},      // rxvt: Shift+F6
    {"\x1b[31~", K::F7, kShift, kRxvtOnly},      // rxvt: Shift+F7
    {"\x1b[32~", K::F8, kShift, kRxvtOnly},      // rxvt: Shift+F8
    {"\x1b[33~", K::F9, kShift, kRxvtOnly},      // rxvt: Shift+F9
    {"\x1b[34~", K::F10, kShift, kRxvtOnly},     // rxvt: Shift+F10
};

}  // namespace

std::optional<SequenceMatch> find_key_sequence(std::string_view canonical, KeyDialect dialect,
                                               bool had_modifier_parameter) {
  for (const Entry& entry : kSequences) {
    if (entry.bytes != canonical) continue;
    if (entry.where == kModifiedOnly && !had_modifier_parameter) continue;
    if (entry.where == kStandardOnly && dialect != KeyDialect::Standard) continue;
    if (entry.where == kRxvtOnly && dialect != KeyDialect::Rxvt) continue;
    return SequenceMatch{entry.key, entry.modifiers};
  }
  return std::nullopt;
}

KeyDialect key_dialect_for_term(std::string_view term) {
  return term.substr(0, 4) == "rxvt" ? KeyDialect::Rxvt : KeyDialect::Standard;
}

}  // namespace platform

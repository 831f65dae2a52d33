#include <array>

#include "platform/keys.h"

namespace platform {
namespace {

// Scan codes of the main keyboard block (set 1 make codes, which the BIOS passes on), for the
// character each ASCII code is typed with on a US layout, with or without Shift.
constexpr std::array<std::uint8_t, 128> kAsciiScan = [] {
  std::array<std::uint8_t, 128> scan{};
  const auto row = [&scan](const char* unshifted, const char* shifted, std::uint8_t first) {
    for (std::uint8_t i = 0; unshifted[i] != '\0'; ++i) {
      scan[static_cast<std::uint8_t>(unshifted[i])] = static_cast<std::uint8_t>(first + i);
      scan[static_cast<std::uint8_t>(shifted[i])] = static_cast<std::uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
  scan[' '] = 0x39;
  // Ctrl with a letter gives codes 1-26 on the letter's key.
  for (std::uint8_t letter = 'a'; letter <= 'z'; ++letter) {
    scan[letter - 'a' + 1] = scan[letter];
  }
  scan[0] = 0x03;     // Ctrl+2 (Ctrl+@): character 0 on the 2 key
  scan[8] = 0x0E;     // Backspace (Ctrl+H gives the same character)
  scan[9] = 0x0F;     // Tab
  scan[10] = 0x1C;    // Ctrl+Enter: line feed on the Enter key
  scan[13] = 0x1C;    // Enter
  scan[27] = 0x01;    // Esc
  scan[28] = 0x2B;    // Ctrl+Backslash
  scan[29] = 0x1B;    // Ctrl+]
  scan[30] = 0x07;    // Ctrl+6 (Ctrl+^)
  scan[31] = 0x0C;    // Ctrl+- (Ctrl+_)
  scan[127] = 0x0E;   // Ctrl+Backspace
  return scan;
}();

}  // namespace

PcKey key_for_char(std::uint8_t ch) {
  // Codes from 128 up are typed with Alt and the keypad: no key of their own.
  if (ch >= 128) return {ch, 0};
  return {ch, kAsciiScan[ch]};
}

}  // namespace platform

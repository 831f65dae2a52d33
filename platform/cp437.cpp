#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace platform {
namespace {

// The glyphs of the PC's text screen (code page 437 as the display adapter's character ROM
// draws it): the control range shows symbols, 0x7F a house. 0x00 is a blank cell; 0xFF is the
// no-break space, which also draws blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Characters that look like a glyph of the table but have a code point of their own.
constexpr std::pair<char32_t, std::uint8_t> kLookalikes[] = {
    {U'β', 0xE1},       // Greek beta, drawn as the PC's sharp s
    {U'μ', 0xE6},       // Greek mu, drawn as the micro sign
    {U'\u2126', 0xEA},  // ohm sign, drawn as omega
    {U'∑', 0xE4},       // n-ary summation, drawn as sigma
    {U'∈', 0xEE},       // element of, drawn as epsilon
    {U'ϕ', 0xED},       // phi symbol
};

struct ReverseEntry {
  char32_t ch;
  std::uint8_t byte;
};

// Sorted by code point for binary search; built once from the glyph table. The one glyph two
// bytes share, the blank of 0x00 and 0x20, is ASCII and never looked up here.
const std::array<ReverseEntry, 256>& reverse_table() {
  static const std::array<ReverseEntry, 256> table = [] {
    std::array<ReverseEntry, 256> built{};
    for (int byte = 0; byte < 256; ++byte) {
      built[static_cast<std::size_t>(byte)] = {kGlyphs[static_cast<std::size_t>(byte)],
                                               static_cast<std::uint8_t>(byte)};
    }
    std::sort(built.begin(), built.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
    return built;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) { return kGlyphs[byte]; }

std::optional<std::uint8_t> unicode_to_cp437(char32_t ch) {
  // ASCII keeps its code: a typed control character is that character, not the glyph its
  // byte shows, and blank reads back as the ordinary space (the screen's 0x00 draws the same
  // blank; 0x20 is the byte a keyboard gives for it).
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  const auto& table = reverse_table();
  const auto found = std::lower_bound(
      table.begin(), table.end(), ch,
      [](const ReverseEntry& entry, char32_t wanted) { return entry.ch < wanted; });
  if (found != table.end() && found->ch == ch) return found->byte;
  for (const auto& [alias, byte] : kLookalikes) {
    if (alias == ch) return byte;
  }
  return std::nullopt;
}

const std::string& cp437_glyph_utf8(std::uint8_t byte) {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> built;
    for (std::size_t i = 0; i < built.size(); ++i) append_utf8(built[i], kGlyphs[i]);
    return built;
  }();
  return table[byte];
}

}  // namespace platform

// Code page 437 <-> Unicode.
//
// Two meanings of the bytes 0x00-0x1F and 0x7F exist on a PC: on the text screen every cell
// shows a glyph (0x01 is a smiling face, 0x0D a note), while text output acts on a few of them
// (bell, backspace, line feed, carriage return). The functions here always use the screen
// meaning; callers that print text decide for themselves which bytes they act on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The glyph a PC screen shows for the byte (all 256; 0x00 and 0xFF show as blanks).
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose screen glyph is this character, or nothing when code page 437 has none.
// ASCII 0x20-0x7E map to themselves; control characters U+0000-U+001F and U+007F map to the
// byte of the same value, so a typed control character keeps its code.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// The UTF-8 text of the glyph of one byte (built once, so a screen writer can append it per
// cell without cost).
const std::string& cp437_glyph_utf8(std::uint8_t byte);

}  // namespace platform

/*
 * Checks the code page 437 mapping both ways and the UTF-8 decoder it relies on. cp437_to_unicode
 * gives each byte's screen glyph, and unicode_to_cp437 maps a character back to a byte, or to
 * nullopt when it has none. cp437_glyph_utf8 encodes a byte's glyph, and decode_utf8 reads one
 * character into a Utf8Step with a status, a length and the character. The tests check the round
 * trip for all 256 bytes, the distinctness of the glyphs, fixed glyphs, characters with no code,
 * and decoder inputs that are cut short or invalid.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

using platform::cp437_to_unicode;
using platform::unicode_to_cp437;

// For each of the 256 bytes, the glyph maps back to the same byte. Its UTF-8 form also decodes as
// one whole character, using every byte of that form.
TEST(Cp437, EveryByteReadsBackFromItsGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const char32_t glyph = cp437_to_unicode(b);
    // 0x00 draws the same blank as the space, and the space is what reading it gives.
    const int expected = byte == 0 ? 0x20 : byte;
    EXPECT_EQ(unicode_to_cp437(glyph), expected) << "byte " << byte;

    const std::string utf8 = platform::cp437_glyph_utf8(b);
    const platform::Utf8Step step = platform::decode_utf8(utf8);
    EXPECT_EQ(step.status, platform::Utf8Step::Status::Char) << "byte " << byte;
    EXPECT_EQ(step.length, utf8.size()) << "byte " << byte;
    EXPECT_EQ(step.ch, glyph) << "byte " << byte;
  }
}

TEST(Cp437, GlyphsAreDistinctApartFromTheTwoBlanks) {
  std::set<char32_t> seen;
  // The loop starts at 1 because 0x00 and 0x20 share the blank. Any other repeat would leave
  // unicode_to_cp437 unable to tell two bytes apart.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_TRUE(seen.insert(cp437_to_unicode(static_cast<std::uint8_t>(byte))).second)
        << "byte " << byte << " repeats a glyph";
  }
}

TEST(Cp437, ScreenGlyphsOfTheControlRangeAndKnownBytes) {
  std::string control_range;
  // Bytes 1 to 31 draw as symbols rather than acting as control codes, 31 glyphs in all.
  for (int byte = 1; byte < 32; ++byte) {
    control_range += platform::cp437_glyph_utf8(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(control_range, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");

  struct Case {
    int byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},   {0x20, U' '},   {0x41, U'A'},   {0x7F, U'⌂'},      {0x80, U'Ç'},
      {0x82, U'é'},   {0x9E, U'₧'},   {0xB0, U'░'},   {0xB3, U'│'},      {0xC9, U'╔'},
      {0xCD, U'═'},   {0xDB, U'█'},   {0xDF, U'▀'},   {0xE1, U'ß'},      {0xE6, U'µ'},
      {0xF9, U'∙'},   {0xFA, U'·'},   {0xFE, U'■'},   {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(c.byte)), c.glyph) << "byte " << c.byte;
  }
}

TEST(Cp437, UnicodeWithoutACodeAndTypedControlCharacters) {
  EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
  EXPECT_EQ(unicode_to_cp437(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(unicode_to_cp437(U'ő'), std::nullopt);
  // Control characters as typed keep their codes, even though bytes 1 to 31 draw as symbols.
  EXPECT_EQ(unicode_to_cp437(U'\r'), 13) << "a typed control character keeps its code";
  EXPECT_EQ(unicode_to_cp437(U'\x1b'), 27);
  EXPECT_EQ(unicode_to_cp437(U'\x7f'), 127);
  // β has no glyph of its own, so it is stored as 0xE1, the byte whose glyph is ß.
  EXPECT_EQ(unicode_to_cp437(U'β'), 0xE1) << "beta drawn as the PC's sharp s";
}

// Incomplete means the bytes so far could still start a valid character. Invalid is returned as
// soon as a byte rules that out, as in the "known early" cases, where the second byte already
// does.
TEST(Utf8, DecodingEdgeCases) {
  using Status = platform::Utf8Step::Status;
  struct Case {
    const char* name;
    std::string bytes;
    Status status;
    char32_t ch;
  };
  const Case cases[] = {
      {"ASCII", "A", Status::Char, U'A'},
      {"two bytes", "\xc3\xa9", Status::Char, U'é'},
      {"three bytes", "\xe2\x96\x91", Status::Char, U'░'},
      {"four bytes", "\xf0\x9f\x98\x80", Status::Char, U'\U0001F600'},
      {"largest code point", "\xf4\x8f\xbf\xbf", Status::Char, U'\U0010FFFF'},
      {"first byte of three", "\xe2", Status::Incomplete, 0},
      {"two bytes of four", "\xf0\x9f", Status::Incomplete, 0},
      {"continuation byte first", "\x80", Status::Invalid, 0},
      {"overlong two bytes", "\xc1\xbf", Status::Invalid, 0},
      {"overlong three bytes, known early", "\xe0\x80", Status::Invalid, 0},
      {"surrogate, known early", "\xed\xa0", Status::Invalid, 0},
      {"beyond U+10FFFF, known early", "\xf4\x90", Status::Invalid, 0},
      {"lead byte F5", "\xf5\x80\x80\x80", Status::Invalid, 0},
      {"broken by ASCII", "\xe2\x41", Status::Invalid, 0},
  };
  for (const Case& c : cases) {
    const auto step = platform::decode_utf8(c.bytes);
    EXPECT_EQ(step.status, c.status) << c.name;
    if (c.status == Status::Char) {
      EXPECT_EQ(step.ch, c.ch) << c.name;
      EXPECT_EQ(step.length, c.bytes.size()) << c.name;
    }
    if (c.status == Status::Invalid) {
      // An invalid input always consumes one byte, so decoding resumes at the next byte.
      EXPECT_EQ(step.length, 1u) << c.name;
    }
  }
}

}  // namespace

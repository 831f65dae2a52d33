// The number reader as a table: every form, the boundary values of every rule, the refusals.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tone/number_input.h"

namespace tone {
namespace {

// The tables build their expected readings from these two shorthands and the helpers below.
constexpr auto kNone = NumberRefusal::None;
constexpr auto kEol = NumberEnd::EndOfLine;

// Builds an accepted reading. The value is narrowed to 16 bits, so each row passes only numbers
// from -32768 to 32767. A reading ends at the end of the line unless another end is given.
NumberReading value(int v, NumberEnd end = kEol) {
  return {kNone, static_cast<std::int16_t>(v), end};
}
// A reading whose end is neither a comma nor the end of the line. It keeps the value read before
// the surplus text, so "440 x" is redo(440) and "abc" is redo().
NumberReading redo(int v = 0) { return value(v, NumberEnd::Other); }
NumberReading comma(int v) { return value(v, NumberEnd::Comma); }
// Refusals carry value 0 and an end-of-line end, so each refusal row expects that exact shape from
// the parser.
const NumberReading kOverflow{NumberRefusal::Overflow, 0, kEol};
const NumberReading kMismatch{NumberRefusal::TypeMismatch, 0, kEol};

// A refusal prints as its name alone. An accepted reading prints its value and where it ended, so
// comma(440) prints "440 ended at comma".
std::string describe(const NumberReading& r) {
  switch (r.refusal) {
    case NumberRefusal::Overflow: return "Overflow";
    case NumberRefusal::TypeMismatch: return "Type mismatch";
    case NumberRefusal::None: break;
  }
  const char* end = r.end == kEol ? "end of line" : r.end == NumberEnd::Comma ? "comma" : "other";
  return std::to_string(r.value) + " ended at " + end;
}

// One table row. The name only labels the failure message.
struct Case {
  std::string_view name;
  std::string_view text;
  NumberReading expected;
};

// Each row is parsed on its own. EXPECT_EQ lets one bad row report without stopping the rest of
// the table.
void check_table(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const NumberReading got = parse_number(c.text);
    EXPECT_EQ(got, c.expected) << c.name << ": \"" << c.text << "\" read as " << describe(got)
                               << ", expected " << describe(c.expected);
  }
}

// Text without a single digit reads as 0, ending at the line end, not as a refusal. The zero-byte
// row passes a four-character view, so "x" lies inside the text, yet the reading stops at 12.
TEST(ParseNumber, EmptyAndBlankAnswersReadAsZero) {
  check_table({
      {"empty", "", value(0)},
      {"blanks", "   ", value(0)},
      {"tab and line feed", "\t\n ", value(0)},
      {"lone minus", "-", value(0)},
      {"lone plus and a blank", "+ ", value(0)},
      {"lone point", ".", value(0)},
      {"a half rounds to the even 0", "0.5", value(0)},
      {"exponent without mantissa digits", "E5", value(0)},
      {"sign, point and exponent only", "-.e+", value(0)},
      {"zero with a huge exponent", "0E999999999", value(0)},
      {"a zero byte ends the text", std::string_view("12\0x", 4), value(12)},
  });
}

// Blanks, tabs and carriage returns are skipped even between digits, and a fraction is rounded.
// For example, ".9" gives 1 and "4.4E2" gives 440. In the 18-digit row, 22 digits make 10^21, and
// E-19 brings it to 100.
TEST(ParseNumber, DecimalForms) {
  check_table({
      {"plain", "440", value(440)},
      {"blanks around", "  440  ", value(440)},
      {"blank inside", "4 40", value(440)},
      {"tab and carriage return inside", "4\t4\r0", value(440)},
      {"plus sign", "+440", value(440)},
      {"blank after the sign", "- 5", value(-5)},
      {"negative", "-5", value(-5)},
      {"leading zeros", "000440", value(440)},
      {"point", "440.4", value(440)},
      {"trailing point", "440.", value(440)},
      {"leading point", ".9", value(1)},
      {"exponent E", "4.4E2", value(440)},
      {"exponent d lower case", "4.4d2", value(440)},
      {"exponent with blanks", "4.4 E + 2", value(440)},
      {"negative exponent", "44000E-2", value(440)},
      {"exponent without digits is 0", "440E", value(440)},
      {"exponent sign without digits", "440e-", value(440)},
      {"tiny magnitude reads as 0", "1E-400", value(0)},
      {"digits past the 18th only count for magnitude", "1000000000000000000000E-19", value(100)},
      {"leading zeros after the point are not significant", "0.0000000000000000000044E21",
       value(4)},
  });
}

// An exact half goes to the even neighbour: 36.5 becomes 36 and 37.5 becomes 38. Negative halves
// follow the same rule, so -2.5 becomes -2 and -3.5 becomes -4. Any digit past the half, as in
// 440.51, rounds away.
TEST(ParseNumber, RoundsHalfToEven) {
  check_table({
      {"36.5 to even 36", "36.5", value(36)},
      {"37.5 to even 38", "37.5", value(38)},
      {"440.5 to 440", "440.5", value(440)},
      {"441.5 to 442", "441.5", value(442)},
      {"just above a half", "440.51", value(441)},
      {"negative half to even", "-2.5", value(-2)},
      {"negative half up to even", "-3.5", value(-4)},
      {"-0.5 to 0", "-0.5", value(0)},
      // Only 18 digits are kept: the 1 in the 20th place cannot lift 36.5 off the tie.
      {"tie kept by the 18-digit limit", "36.5000000000000000001", value(36)},
  });
}

// The 16-bit range is checked after rounding. So 32767.5 rounds to 32768 and overflows, while
// -32768.5 rounds to the even -32768 and is accepted. An overflow is reported even when surplus
// text follows.
TEST(ParseNumber, SixteenBitBoundaries) {
  check_table({
      {"largest", "32767", value(32767)},
      {"one past largest", "32768", kOverflow},
      {"smallest", "-32768", value(-32768)},
      {"one past smallest", "-32769", kOverflow},
      {"32767.5 rounds to the even 32768", "32767.5", kOverflow},
      {"32767.49 rounds down", "32767.49", value(32767)},
      {"-32768.5 rounds to the even -32768", "-32768.5", value(-32768)},
      {"-32769.5 rounds to -32770", "-32769.5", kOverflow},
      {"100000", "100000", kOverflow},
      {"1E6", "1E6", kOverflow},
      {"too large for a double", "1E400", kOverflow},
      {"huge exponent", "1D99999999999", kOverflow},
      {"overflow wins over surplus text", "100000 x", kOverflow},
  });
}

// Hex and octal digits form a bit pattern. Up to 16 bits it reads as a signed value, so &HFFFF is
// -1 and &H8000 is -32768. Patterns from 17 to 32 bits overflow. A 33rd bit overflows only when it
// falls on the last digit; with more digits after it, the row expects redo() with value 0. No
// blank is skipped inside the form.
TEST(ParseNumber, HexadecimalAndOctal) {
  check_table({
      {"&H upper", "&H1B8", value(440)},
      {"&h lower", "&h1b8", value(440)},
      {"&O", "&O670", value(440)},
      {"&o lower", "&o670", value(440)},
      {"& alone means octal", "&670", value(440)},
      {"blanks before &", "  &H1B8 ", value(440)},
      {"&HFFFF is the pattern -1", "&HFFFF", value(-1)},
      {"&H8000 is the pattern -32768", "&H8000", value(-32768)},
      {"&H7FFF", "&H7FFF", value(32767)},
      {"&H10000 keeps its value", "&H10000", kOverflow},
      {"&H alone", "&H", value(0)},
      {"& alone", "&", value(0)},
      {"negated", "&H-1", value(-1)},
      {"negated plus", "&H+1B8", value(440)},
      {"negative keeps its value", "&H-8000", value(-32768)},
      {"negative past 16 bits", "&H-8001", kOverflow},
      {"octal starts at the sign", "&-10", value(-8)},
      {"octal largest pattern", "&O177777", value(-1)},
      {"32 bits", "&HFFFFFFFF", kOverflow},
      {"leading zeros do not overflow", "&H0000000000001B8", value(440)},
      {"33rd bit on the last digit", "&H100000000", kOverflow},
      {"33rd bit with digits after it", "&H1000000000", redo()},
      {"octal 33rd bit on the last digit", "&O40000000000", kOverflow},
      {"octal 33rd bit with a digit after it", "&O400000000000", redo()},
      {"8 is no octal digit", "&O78", redo(7)},
      {"G is no hexadecimal digit", "&H1G", redo(1)},
      {"no blanks inside", "&H 1B8", redo(0)},
      {"nothing skipped after &", "& H1", redo(0)},
  });
}

// A % mark demands a whole number in 16 bits, with no point or exponent; anything else is a type
// mismatch. An & mark demands the 32-bit range: 40000& fits that range but overflows 16 bits,
// while 2147483648& is a mismatch. The ! and # marks allow fractions, which are rounded.
TEST(ParseNumber, TypeMarks) {
  check_table({
      {"% fits", "440%", value(440)},
      {"% with a blank before it", "440 %", value(440)},
      {"% at the top", "32767%", value(32767)},
      {"% past the top", "32768%", kMismatch},
      {"% at the bottom", "-32768%", value(-32768)},
      {"% past the bottom", "-32769%", kMismatch},
      {"% with a point", "440.5%", kMismatch},
      {"% with a whole point", "440.0%", kMismatch},
      {"% with an exponent", "4E2%", kMismatch},
      {"% with 40000", "40000%", kMismatch},
      {"% alone", "%", kMismatch},
      {"% after a sign only", "-%", kMismatch},
      {"& fits", "440&", value(440)},
      {"& with a point", "440.0&", kMismatch},
      {"& in its range but not in 16 bits", "40000&", kOverflow},
      {"& at its top", "2147483647&", kOverflow},
      {"& past its top", "2147483648&", kMismatch},
      {"& past its bottom", "-2147483649&", kMismatch},
      {"& form without digits, then the & mark", "&&", kMismatch},
      {"!", "440!", value(440)},
      {"#", "440#", value(440)},
      {"! allows a fraction", "440.5!", value(440)},
      {"# with an exponent", "4.4E2#", value(440)},
      {"&H with %", "&H1B8%", value(440)},
      {"&HFFFF% is -1", "&HFFFF%", value(-1)},
      {"&H10000% is too large", "&H10000%", kMismatch},
      {"&H10000& then overflows", "&H10000&", kOverflow},
      {"&HFFFFFFFF& is past the long range", "&HFFFFFFFF&", kMismatch},
      {"&H% has no digit", "&H%", kMismatch},
      {"no blank before a mark in the & form", "&H1B8 %", redo(440)},
      {"one mark only", "440%%", redo(440)},
      {"blank after the mark", "440% ", value(440)},
  });
}

// A comma ends the reading with a comma end and the value so far, so "4,40" reads as comma(4). Any
// other surplus text, including a second point or sign, gives the Other end.
TEST(ParseNumber, SurplusTextAndCommas) {
  check_table({
      {"comma and a second value", "440,5", comma(440)},
      {"4,40", "4,40", comma(4)},
      {"blank then comma", "440 ,", comma(440)},
      {"blank and x", "440 x", redo(440)},
      {"word", "abc", redo(0)},
      {"second point", "1.2.3", redo(1)},
      {"second sign", "--5", redo(0)},
      {"carriage return after a mark", "440%\r", redo(440)},
      {"exponent sign then another", "1E+-2", redo(1)},
  });
}

}  // namespace
}  // namespace tone

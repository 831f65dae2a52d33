// The number reader behind the prompt. Kept apart from ask_number so that it depends on
// nothing and can be fuzzed on its own.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "tone/number_input.h"

namespace tone {

namespace {

// Digits of a decimal number beyond this many count only for its magnitude.
constexpr int kSignificantDigits = 18;
// An exponent is read up to this size; anything larger already over- or underflows a double.
constexpr int kExponentLimit = 100000;
// The &H and &O forms collect an unsigned number of at most 32 bits.
constexpr std::uint64_t kLargestUnsigned32 = 0xFFFFFFFFu;
// A result of the &H and &O forms from 0 to 65535 is a 16-bit pattern.
constexpr std::int64_t kLargestPattern16 = 0xFFFF;
constexpr std::int64_t kPatternWrap16 = 0x10000;

constexpr double kIntegerMin = -32768.0;
constexpr double kIntegerMax = 32767.0;
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

// Walks the answer's text; reads past its end as a zero byte.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
  void advance() { ++pos; }
};

// Blanks skipped before the number and after it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Inside a decimal number a carriage return is skipped as well.
bool is_inner_blank(char c) { return is_blank(c) || c == '\r'; }

void skip_blanks(Reader& r) {
  while (is_blank(r.peek())) r.advance();
}
void skip_inner_blanks(Reader& r) {
  while (is_inner_blank(r.peek())) r.advance();
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// The digit's value in the base, or -1 when it is no digit of that base.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_type_mark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

// How the number was written, for the type marks' conditions.
struct Written {
  bool has_digit = false;
  bool has_point = false;
  bool has_exponent = false;
};

NumberEnd end_of_text(Reader& r) {
  skip_blanks(r);
  const char c = r.peek();
  if (c == '\0') return NumberEnd::EndOfLine;
  if (c == ',') return NumberEnd::Comma;
  return NumberEnd::Other;
}

// A type mark must fit the number as written: % and & only an integer written without a point
// or an exponent, within their range; ! and # any number.
bool mark_fits(char mark, const Written& written, double value) {
  const bool integer_written = written.has_digit && !written.has_point && !written.has_exponent;
  switch (mark) {
    case '%': return integer_written && value >= kIntegerMin && value <= kIntegerMax;
    case '&': return integer_written && value >= kLongMin && value <= kLongMax;
    default: return true;  // '!', '#' or no mark
  }
}

// The number read, rounded half to even to a whole number that must fit 16 bits, and what
// follows it.
NumberReading finish(Reader& r, double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (whole < kIntegerMin || whole > kIntegerMax) return {NumberRefusal::Overflow, 0, {}};
  return {NumberRefusal::None, static_cast<std::int16_t>(whole), end_of_text(r)};
}

NumberReading read_mark_and_finish(Reader& r, const Written& written, double value) {
  const char mark = r.peek();
  if (is_type_mark(mark)) {
    r.advance();
    if (!mark_fits(mark, written, value)) return {NumberRefusal::TypeMismatch, 0, {}};
  }
  return finish(r, value);
}

// &H (hexadecimal), &O or & (octal): no blanks inside, an unsigned number of up to 32 bits.
NumberReading read_based(Reader& r) {
  r.advance();  // the '&'
  int base = 8;
  const char kind = upper(r.peek());
  if (kind == 'H') {
    base = 16;
    r.advance();
  } else if (kind == 'O') {
    r.advance();
  }
  bool negative = false;
  if (r.peek() == '+' || r.peek() == '-') {
    negative = r.peek() == '-';
    r.advance();
  }
  Written written;
  std::uint64_t magnitude = 0;
  for (int d = digit_value(r.peek(), base); d >= 0; d = digit_value(r.peek(), base)) {
    const std::uint64_t next = magnitude * static_cast<std::uint64_t>(base) +
                               static_cast<std::uint64_t>(d);
    r.advance();
    if (next > kLargestUnsigned32) {
      // Overflow only when this was the last digit; further digits end the number's text.
      if (digit_value(r.peek(), base) < 0) return {NumberRefusal::Overflow, 0, {}};
      return {NumberRefusal::None, 0, NumberEnd::Other};
    }
    magnitude = next;
    written.has_digit = true;
  }
  std::int64_t result = static_cast<std::int64_t>(magnitude);
  if (negative) result = -result;
  if (result >= 0 && result <= kLargestPattern16 && result > kIntegerMax) result -= kPatternWrap16;
  return read_mark_and_finish(r, written, static_cast<double>(result));
}

// The value of up to 18 significant decimal digits times a power of ten, as the nearest
// double; an overflow is reported through `too_large`.
double decimal_value(std::uint64_t significand, long exponent10, bool& too_large) {
  too_large = false;
  if (significand == 0) return 0.0;
  const std::string text = std::to_string(significand) + "e" + std::to_string(exponent10);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Too small a magnitude reads as 0; too large a one does not fit at all.
    too_large = exponent10 > 0;
    return 0.0;
  }
  return value;
}

// Sign, digits with at most one point, an optional E or D exponent; blanks skipped throughout.
NumberReading read_decimal(Reader& r) {
  Written written;
  skip_inner_blanks(r);
  bool negative = false;
  if (r.peek() == '+' || r.peek() == '-') {
    negative = r.peek() == '-';
    r.advance();
  }
  std::uint64_t significand = 0;
  int significant_digits = 0;
  long exponent10 = 0;  // the power of ten that the significand's last digit stands for
  for (;;) {
    skip_inner_blanks(r);
    const char c = r.peek();
    if (c == '.' && !written.has_point) {
      written.has_point = true;
    } else if (is_decimal_digit(c)) {
      written.has_digit = true;
      const int d = c - '0';
      if (significant_digits == 0 && d == 0) {
        if (written.has_point) --exponent10;  // a leading zero only shifts the point
      } else if (significant_digits < kSignificantDigits) {
        significand = significand * 10 + static_cast<std::uint64_t>(d);
        ++significant_digits;
        if (written.has_point) --exponent10;
      } else if (!written.has_point) {
        ++exponent10;  // a digit past the 18th counts for the magnitude only
      }
    } else {
      break;
    }
    r.advance();
  }
  skip_inner_blanks(r);
  const char letter = upper(r.peek());
  if (letter == 'E' || letter == 'D') {
    written.has_exponent = true;
    r.advance();
    skip_inner_blanks(r);
    bool exponent_negative = false;
    if (r.peek() == '+' || r.peek() == '-') {
      exponent_negative = r.peek() == '-';
      r.advance();
    }
    long exponent = 0;
    for (skip_inner_blanks(r); is_decimal_digit(r.peek()); skip_inner_blanks(r)) {
      exponent = exponent * 10 + (r.peek() - '0');
      if (exponent > kExponentLimit) exponent = kExponentLimit;
      r.advance();
    }
    exponent10 += exponent_negative ? -exponent : exponent;
  }
  bool too_large = false;
  double value = decimal_value(significand, exponent10, too_large);
  if (too_large) return {NumberRefusal::Overflow, 0, {}};
  if (negative) value = -value;
  return read_mark_and_finish(r, written, value);
}

}  // namespace

NumberReading parse_number(std::string_view text) {
  const std::size_t zero = text.find('\0');
  Reader r{text.substr(0, zero), 0};
  skip_blanks(r);
  if (r.peek() == '&') return read_based(r);
  return read_decimal(r);
}

}  // namespace tone

/*
 * Decodes one UTF-8 character from the front of a buffer that may end partway through a character,
 * and encodes a code point as UTF-8. decode_utf8 takes the length and payload bits from the lead
 * byte and folds in six bits per continuation byte. It rejects overlong forms, surrogates and
 * values above U+10FFFF. An Invalid result always has length 1, so the caller can drop one byte
 * and try again.
 */
#include "platform/utf8.h"

namespace platform {

Utf8Step decode_utf8(std::string_view bytes) {
  using Status = Utf8Step::Status;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Status::Char, lead, 1};
  std::size_t length = 0;
  char32_t ch = 0;
  char32_t smallest = 0;  // below this the form is overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, smallest = 0x10000;
  } else {
    return {Status::Invalid, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      // Judge what has arrived so far: a prefix that can never become valid is invalid now.
      const char32_t partial = ch << (6 * (length - i));
      const char32_t largest_possible = partial | ((char32_t{1} << (6 * (length - i))) - 1);
      // The missing bits are filled with all zeros and then all ones to bound the final value. For
      // E0 80 the partial value is 0 and the largest is 0x3F, below 0x800, so it is Invalid. For
      // ED A0 the partial value is 0xD800 and the largest is 0xD83F, a surrogate, so it is
      // Invalid.
      if (largest_possible < smallest || partial > 0x10FFFF ||
          (length == 3 && partial >= 0xD800 && largest_possible <= 0xDFFF)) {
        return {Status::Invalid, 0, 1};
      }
      return {Status::Incomplete, 0, 0};
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Status::Invalid, 0, 1};
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    return {Status::Invalid, 0, 1};
  }
  return {Status::Char, ch, length};
}

void append_utf8(std::string& out, char32_t ch) {
  const auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (ch < 0x80) {
    put(ch);
  } else if (ch < 0x800) {
    put(0xC0 | (ch >> 6));
    put(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    put(0xE0 | (ch >> 12));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  } else {
    put(0xF0 | (ch >> 18));
    put(0x80 | ((ch >> 12) & 0x3F));
    put(0x80 | ((ch >> 6) & 0x3F));
    put(0x80 | (ch & 0x3F));
  }
}

}  // namespace platform

// UTF-8 decoding of one character at a time, for input that may arrive split over several reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct Utf8Step {
  enum class Status {
    Char,        // a whole character: `ch`, `length` bytes
    Incomplete,  // a valid start whose remaining bytes have not arrived yet
    Invalid,     // not UTF-8: the first byte belongs to no character (`length` is 1)
  };
  Status status = Status::Invalid;
  char32_t ch = 0;
  std::size_t length = 0;
};

// Decodes the character at the start of `bytes` (not empty). Overlong forms, surrogates and
// code points beyond U+10FFFF are invalid.
Utf8Step decode_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t ch);

}  // namespace platform

/*
 * Builds a printable copy of a file name one character at a time. Bytes below 0x80 are escaped or
 * kept in place. A byte of 0x80 or more starts a UTF-8 decode: a whole valid character outside the
 * C1 range is kept, and otherwise every byte the step covers is written as a hex escape.
 */
#include "editor/visible_name.h"

#include "platform/utf8.h"

namespace editor {
namespace {

void append_hex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  // The high nibble comes first. For example, 0x1F becomes "\x1f".
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string visible_name(std::string_view name) {
  std::string out;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (byte == '\\') {
      out += "\\\\";
      ++pos;
    } else if (byte == 0x1B) {
      out += "\\e";
      ++pos;
    } else if (byte < 0x20 || byte == 0x7F) {
      append_hex(out, byte);
      ++pos;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
    } else {
      // A character that stops short at the end of the name is as invalid as a stray byte.
      const platform::Utf8Step step = platform::decode_utf8(name.substr(pos));
      const bool printable = step.status == platform::Utf8Step::Status::Char &&
                             !(step.ch >= 0x80 && step.ch <= 0x9F);
      // A failed decode consumes one byte, so the next byte starts a fresh decode and the loop
      // always moves forward.
      const std::size_t length = step.status == platform::Utf8Step::Status::Char ? step.length : 1;
      for (std::size_t i = 0; i < length; ++i) {
        if (printable) {
          out += name[pos + i];
        } else {
          append_hex(out, static_cast<unsigned char>(name[pos + i]));
        }
      }
      pos += length;
    }
  }
  return out;
}

}  // namespace editor

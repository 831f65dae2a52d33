/*
 * Appends each byte's glyph as UTF-8, one column apiece; a line end writes CR LF and resets the
 * column.
 */
#include "tone/text_stream.h"

#include "platform/cp437.h"

namespace tone {

void TextStream::put_byte(std::uint8_t byte) {
  pending_ += platform::cp437_glyph_utf8(byte);
  ++column_;
}

void TextStream::line_end() {
  pending_ += "\r\n";
  column_ = 1;
}

}  // namespace tone

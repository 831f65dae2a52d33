/*
 * Turns each print call into the subclass's put_byte and line_end, which append to pending_; the
 * call then moves the terminal's cursor with sync_cursor and hands pending_ to the sink in one
 * write through flush.
 */
#include "tone/text_output.h"

#include "platform/keys.h"

namespace tone {

void TextOutput::text(std::string_view cp437) {
  for (const char byte : cp437) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == platform::ch::kCarriageReturn || code == platform::ch::kLineFeed) {
      line_end();
    } else {
      put_byte(code);
    }
  }
}

void TextOutput::flush() {
  if (pending_.empty()) return;
  sink_->write(pending_);
  pending_.clear();
}

void TextOutput::print_text(std::string_view cp437) {
  text(cp437);
  sync_cursor();
  flush();
}

void TextOutput::print_glyphs(std::string_view cp437) {
  for (const char byte : cp437) put_byte(static_cast<std::uint8_t>(byte));
  sync_cursor();
  flush();
}

void TextOutput::new_line() {
  line_end();
  sync_cursor();
  flush();
}

void TextOutput::print_line(std::string_view cp437) {
  // The cells left on the row, counting the cursor's own: with 80 columns at column 75 this is 6,
  // so a 7-byte text starts on a new row first.
  const int left = columns_ - column_ + 1;
  if (static_cast<long>(cp437.size()) > left && column_ != 1) line_end();
  text(cp437);
  line_end();
  sync_cursor();
  flush();
}

void TextOutput::send_raw(std::string_view bytes) {
  pending_ += bytes;
  flush();
}

}  // namespace tone

// Text on a byte stream: standard output when it is not a terminal. Text goes there as UTF-8,
// each line end as CR LF, and the column counts the bytes written since the last line end.
// Nothing wraps.
#pragma once

#include "tone/text_output.h"

namespace tone {

// The row width print_line's fit test assumes on a stream.
inline constexpr int kStreamColumns = 80;

class TextStream final : public TextOutput {
 public:
  explicit TextStream(ByteSink& sink) : TextOutput(sink, kStreamColumns) {}

 private:
  void put_byte(std::uint8_t byte) override;
  void line_end() override;
};

}  // namespace tone

// Feeds arbitrary answers to the number reader. Every answer must give a 16-bit value with one
// of the three endings, or one of the two refusals; the reading must not depend on blanks
// around the number; and a plain decimal integer must read as its own value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tone/number_input.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool valid(const tone::NumberReading& r) {
  switch (r.refusal) {
    case tone::NumberRefusal::Overflow:
    case tone::NumberRefusal::TypeMismatch:
      return r.value == 0;
    case tone::NumberRefusal::None:
      return r.end == tone::NumberEnd::EndOfLine || r.end == tone::NumberEnd::Comma ||
             r.end == tone::NumberEnd::Other;
  }
  return false;
}

// An optional '-' and 1 to 9 decimal digits, nothing else.
bool plain_integer(std::string_view s, long& out) {
  std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (s.size() == i || s.size() - i > 9) return false;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  out = std::strtol(std::string(s).c_str(), nullptr, 10);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tone::NumberReading reading = tone::parse_number(text);
  require(valid(reading));

  // Blanks before the number and after the text change nothing.
  const std::string_view line = text.substr(0, text.find('\0'));
  require(tone::parse_number(" \t" + std::string(line) + " \t") == reading);

  long expected = 0;
  if (plain_integer(line, expected)) {
    if (expected >= -32768 && expected <= 32767) {
      require(reading == tone::NumberReading{tone::NumberRefusal::None,
                                             static_cast<std::int16_t>(expected),
                                             tone::NumberEnd::EndOfLine});
    } else {
      require(reading.refusal == tone::NumberRefusal::Overflow);
    }
  }
  return 0;
}

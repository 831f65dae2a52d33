/*
 * Turns text pictures into screen images. Each TextRows pairs UTF-8 glyph lines with lines of
 * colour letters. draw_rows maps each glyph to its screen byte and each letter to an attribute,
 * writing whole 80-column rows from first_row down. A line that cannot be shown as given raises
 * std::invalid_argument naming its screen row instead of being clipped.
 */
#include "editor/art/screen_text.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace editor::art {
namespace {

// Drops one leading newline so a raw string can open on its own line. A final newline ends the
// last line without adding an empty one, while a blank line inside still counts, so "\na\n\nb\n"
// gives a, empty, b.
std::vector<std::string_view> split_lines(std::string_view text) {
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return lines;
}

// Decodes the UTF-8 of one line; a malformed sequence yields U+FFFD, which no cell can show.
std::vector<char32_t> decode_line(std::string_view line) {
  std::vector<char32_t> out;
  while (!line.empty()) {
    const platform::Utf8Step step = platform::decode_utf8(line);
    if (step.status == platform::Utf8Step::Status::Char) {
      out.push_back(step.ch);
      line.remove_prefix(step.length);
    } else {
      out.push_back(U'\uFFFD');
      line.remove_prefix(1);
    }
  }
  return out;
}

[[noreturn]] void refuse(int row, const std::string& why) {
  throw std::invalid_argument("screen row " + std::to_string(row) + ": " + why);
}

// The attribute a colour letter stands for, or -1.
int colour_letter_attribute(char letter, std::uint8_t default_attribute) {
  switch (letter) {
    case ' ': return default_attribute;
    case '.': return 0x07;
    case 'd': return 0x08;
    case 'W': return 0x0F;
    case 'k': return 0x70;
    case 'g': return 0x78;
    case 'G': return 0x7F;
    default: return -1;
  }
}

}  // namespace

console::ScreenImage blank_image(std::uint8_t attribute) {
  console::ScreenImage image;
  // Cells are byte pairs, character then attribute, stored row by row.
  for (std::size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = attribute;
  }
  return image;
}

void draw_rows(console::ScreenImage& image, const TextRows& rows) {
  const std::vector<std::string_view> glyph_lines = split_lines(rows.glyphs);
  const std::vector<std::string_view> colour_lines = split_lines(rows.colours);
  // A mismatch is refused because it would give the following rows the wrong colour lines.
  if (glyph_lines.size() != colour_lines.size()) {
    refuse(rows.first_row, std::to_string(glyph_lines.size()) + " glyph lines but " +
                               std::to_string(colour_lines.size()) + " colour lines");
  }
  for (std::size_t i = 0; i < glyph_lines.size(); ++i) {
    const int row = rows.first_row + static_cast<int>(i);
    if (row < 1 || row > console::kRows) refuse(row, "below the screen");
    const std::vector<char32_t> glyphs = decode_line(glyph_lines[i]);
    const std::string_view colours = colour_lines[i];
    // Glyphs are counted after decoding, so a multi-byte character takes one column; colour
    // letters are single bytes.
    if (glyphs.size() > console::kColumns) refuse(row, "more than 80 glyphs");
    if (colours.size() > console::kColumns) refuse(row, "more than 80 colour letters");
    for (int column = 0; column < console::kColumns; ++column) {
      const auto at = static_cast<std::size_t>(column);
      std::uint8_t ch = ' ';
      if (at < glyphs.size()) {
        // Control characters would be taken as their own byte; a picture shows glyphs only.
        std::optional<std::uint8_t> byte = glyphs[at] < U' ' ? std::nullopt
                                                              : platform::unicode_to_cp437(glyphs[at]);
        if (!byte) refuse(row, "column " + std::to_string(column + 1) + " has no glyph");
        ch = *byte;
      }
      // Short lines are padded: missing glyphs become spaces and missing letters take the default
      // attribute, so every one of the 80 columns is rewritten.
      const char letter = at < colours.size() ? colours[at] : ' ';
      const int attr = colour_letter_attribute(letter, rows.default_attribute);
      if (attr < 0) refuse(row, std::string("unknown colour letter '") + letter + "'");
      // For row 18, column 3: 2 * (17 * 80 + 3) = 2726 holds the character and 2727 the attribute.
      const std::size_t cell = 2 * (static_cast<std::size_t>(row - 1) * console::kColumns + at);
      image[cell] = ch;
      image[cell + 1] = static_cast<std::uint8_t>(attr);
    }
  }
}

}  // namespace editor::art

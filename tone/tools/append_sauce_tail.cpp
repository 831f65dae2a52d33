// Build step: appends the end-of-file byte 0x1A and a 128-byte SAUCE record to a file, the way
// the record editor tags a file that has none. The ELF loader reads only what the program
// headers name, so the bytes behind the image change nothing for the program.
//
//   append_sauce_tail FILE TITLE AUTHOR GROUP DATE SIZE DATATYPE FILETYPE
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kRecordSize = 128;
constexpr std::uint8_t kEndOfFile = 0x1A;

// Offsets and widths of the record's fields.
constexpr std::size_t kIdAt = 0, kVersionAt = 5, kTitleAt = 7, kTitleWidth = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorWidth = 20, kGroupAt = 62, kGroupWidth = 20;
constexpr std::size_t kDateAt = 82, kDateWidth = 8, kSizeAt = 90, kDataTypeAt = 94;
constexpr std::size_t kFileTypeAt = 95, kZeroesAt = 96, kZeroesWidth = 11;

bool put_text(std::array<std::uint8_t, kRecordSize>& record, std::size_t at, std::size_t width,
              std::string_view text) {
  if (text.size() > width) return false;
  std::memcpy(record.data() + at, text.data(), text.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s FILE TITLE AUTHOR GROUP DATE SIZE DATATYPE FILETYPE\n",
                 argv[0]);
    return 2;
  }
  std::array<std::uint8_t, kRecordSize> record;
  record.fill(' ');
  const unsigned long size = std::strtoul(argv[6], nullptr, 10);
  const bool fits = put_text(record, kIdAt, 5, "SAUCE") && put_text(record, kVersionAt, 2, "00") &&
                    put_text(record, kTitleAt, kTitleWidth, argv[2]) &&
                    put_text(record, kAuthorAt, kAuthorWidth, argv[3]) &&
                    put_text(record, kGroupAt, kGroupWidth, argv[4]) &&
                    put_text(record, kDateAt, kDateWidth, argv[5]);
  if (!fits) {
    std::fprintf(stderr, "%s: a text is longer than its field\n", argv[0]);
    return 2;
  }
  for (int i = 0; i < 4; ++i) record[kSizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
  record[kDataTypeAt] = static_cast<std::uint8_t>(std::atoi(argv[7]));
  record[kFileTypeAt] = static_cast<std::uint8_t>(std::atoi(argv[8]));
  std::memset(record.data() + kZeroesAt, 0, kZeroesWidth);

  std::FILE* file = std::fopen(argv[1], "ab");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fputc(kEndOfFile, file) != EOF &&
                       std::fwrite(record.data(), 1, record.size(), file) == record.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

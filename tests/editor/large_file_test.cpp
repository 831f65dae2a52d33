// Files of 2 GiB and more (sparse, so they cost no disk): the record goes at the real end,
// nothing before it changes, and the size field holds the low 32 bits of the size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "editor/record_file.h"
#include "records_test_support.h"

namespace {

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

std::int64_t file_size(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

std::string pread_text(const std::string& path, std::int64_t offset, std::size_t count) {
  std::string text(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t n = ::pread(fd, text.data(), count, offset);
  ::close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

// Marks written before tagging at places a 32-bit offset would get wrong.
struct Mark {
  std::int64_t offset;
  std::string text;
};

TEST(LargeFile, RecordGoesAtTheRealEndWithTheLowSizeBits) {
  struct SizeCase {
    const char* name;
    std::int64_t size;
    std::int32_t filesize;  // what the 32-bit size field holds
  };
  const SizeCase cases[] = {
      {"exactly 2 GiB", 2 * kGiB, INT32_MIN},
      {"3 GiB", 3 * kGiB, -static_cast<std::int32_t>(kGiB)},
      {"5 GiB", 5 * kGiB, static_cast<std::int32_t>(kGiB)},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    records_test::ScratchDir dir;
    const std::string path = dir.file("huge.bin");
    const Mark marks[] = {
        {0, "start of file"},
        {2 * kGiB - 6, "across 2 GiB"},
        {4 * kGiB - 6, "across 4 GiB"},
        {c.size - 128, "where a record would be read"},
        {c.size - 11, "last bytes"},
    };
    {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, c.size), 0);
      for (const Mark& m : marks) {
        if (m.offset + static_cast<std::int64_t>(m.text.size()) > c.size) continue;
        ASSERT_EQ(::pwrite(fd, m.text.data(), m.text.size(), m.offset),
                  static_cast<ssize_t>(m.text.size()));
      }
      ::close(fd);
    }

    editor::RecordState state;
    records_test::open_like_a_run(state, path);
    EXPECT_EQ(state.new_sauce, 1);
    EXPECT_EQ(state.size_at_start, c.size);
    EXPECT_EQ(state.fields.filesize, c.filesize);
    ASSERT_TRUE(editor::write_sauce(state));
    ASSERT_TRUE(editor::write_sauce(state));  // a second write lands in the same place
    editor::close_record_file(state);

    ASSERT_EQ(file_size(path), c.size + 129);
    EXPECT_EQ(pread_text(path, c.size, 8), "\x1A" "SAUCE00");
    const std::string record = pread_text(path, c.size + 1, 128);
    const auto size_bits = static_cast<std::uint32_t>(c.filesize);
    EXPECT_EQ(record.substr(90, 4),
              std::string({static_cast<char>(size_bits), static_cast<char>(size_bits >> 8),
                           static_cast<char>(size_bits >> 16), static_cast<char>(size_bits >> 24)}));
    for (const Mark& m : marks) {
      if (m.offset + static_cast<std::int64_t>(m.text.size()) > c.size) continue;
      EXPECT_EQ(pread_text(path, m.offset, m.text.size()), m.text) << "at " << m.offset;
    }

    // The next run finds the record and overwrites it where it is.
    editor::RecordState next;
    records_test::open_like_a_run(next, path);
    EXPECT_EQ(next.new_sauce, 0);
    EXPECT_EQ(next.fields.filesize, c.filesize);
    ASSERT_TRUE(editor::write_syrup(next));
    editor::close_record_file(next);
    EXPECT_EQ(file_size(path), c.size + 129);
    EXPECT_EQ(pread_text(path, c.size, 6), "\x1A" "SYRUP");
  }
}

}  // namespace

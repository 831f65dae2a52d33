// Art files as they circulate, tagged by other tools (with type information and a font name
// in the bytes this editor does not keep), read and written back from a scratch copy.
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/record_file.h"
#include "records_test_support.h"

namespace {

using records_test::Bytes;

struct ArtCase {
  const char* file;  // under the real-world folder
  int new_sauce;
  std::string title;
  std::string author;
  std::string group;
  std::string date;
  int filesize;
};

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

const ArtCase kArt[] = {
    {"burps/bs-alove.ans", 0, padded("ansilove", 35), padded("burps", 20), padded("fuel", 20),
     "20171019", 8934},
    {"cleaner/cl!-al05.ans", 0, padded("Ansilove - September 207", 35), padded("Cleaner", 20),
     padded("Fuel", 20), "20170921", 6699},
    {"nail/n-silove.ans", 0, padded("ansilove", 35), padded("nail", 20),
     padded("blocktronics", 20), "20181209", 6427},
    {"cleaner/cl!-al02.ans", 1, "Untitled", "GRINDLE [EC/Vexa]", "Ember Circle", "19951101",
     5478},
};

class RealWorldArt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(REAL_WORLD_DIR))
        << "no real-world art at " << REAL_WORLD_DIR;
  }
  // A scratch copy, so the originals in the repository never change.
  std::string copy_of(const char* file) {
    const std::string path = scratch_.file("art.ans");
    std::filesystem::copy_file(std::filesystem::path(REAL_WORLD_DIR) / file, path,
                               std::filesystem::copy_options::overwrite_existing);
    // The originals may be read-only, and a read-only file is refused.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return path;
  }
  records_test::ScratchDir scratch_;
};

TEST_F(RealWorldArt, RecordsOfOtherToolsDecode) {
  for (const ArtCase& art : kArt) {
    SCOPED_TRACE(art.file);
    editor::RecordState state;
    records_test::open_like_a_run(state, copy_of(art.file));
    EXPECT_EQ(state.new_sauce, art.new_sauce);
    EXPECT_STREQ(state.fields.id, art.new_sauce == 0 ? "SAUCE" : "NONE");
    EXPECT_STREQ(state.fields.version, "00");
    EXPECT_EQ(state.fields.title, art.title);
    EXPECT_EQ(state.fields.author, art.author);
    EXPECT_EQ(state.fields.group, art.group);
    EXPECT_EQ(state.fields.date, art.date);
    EXPECT_EQ(state.fields.filesize, art.filesize);
    EXPECT_STREQ(state.fields.datatype, "1");
    EXPECT_STREQ(state.fields.filetype, "1");
    editor::close_record_file(state);
  }
}

TEST_F(RealWorldArt, WrittenBackKeepsAllButTheBytesAfterTheTypes) {
  for (const ArtCase& art : kArt) {
    SCOPED_TRACE(art.file);
    const std::string path = copy_of(art.file);
    const Bytes original = records_test::read_bytes(path);
    editor::RecordState state;
    records_test::open_like_a_run(state, path);
    ASSERT_TRUE(editor::write_sauce(state));
    editor::close_record_file(state);
    const Bytes after = records_test::read_bytes(path);

    Bytes expected = original;
    if (art.new_sauce != 0) {
      // No record yet: the file (which ends in its own 0x1A) gets one more and the record.
      const Bytes record =
          records_test::sauce_bytes("Untitled", "GRINDLE [EC/Vexa]", "Ember Circle", "19951101",
                                    static_cast<std::uint32_t>(art.filesize), 1, 1);
      expected = records_test::tagged(original, record);
    }
    unsigned char* tail = expected.data() + expected.size() - 128;
    for (int i = 0; i < 4; ++i) tail[90 + i] = static_cast<unsigned char>(art.filesize >> (8 * i));
    tail[94] = 1;
    tail[95] = 1;
    std::memset(tail + 96, 0, 11);
    std::memset(tail + 107, ' ', 21);
    EXPECT_EQ(after, expected);
  }
}

}  // namespace

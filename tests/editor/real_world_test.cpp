// Art files as they circulate, tagged by other tools (with type information, flags and a font
// name in bytes 96 to 127, which the fields have no place for), read and written back from a
// scratch copy.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The file with a comment block put in front of its SAUCE record, as tools that write comments
// lay it out: "COMNT", then each line in 64 bytes padded with blanks, and the count in byte 104.
Bytes with_comment_block(const Bytes& file, const std::vector<std::string>& lines) {
  Bytes out(file.begin(), file.end() - 128);
  const std::string id = "COMNT";
  out.insert(out.end(), id.begin(), id.end());
  for (const std::string& line : lines) {
    const std::string slot = padded(line, 64);
    out.insert(out.end(), slot.begin(), slot.end());
  }
  out.insert(out.end(), file.end() - 128, file.end());
  out[out.size() - 128 + 104] = static_cast<unsigned char>(lines.size());
  return out;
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

// F1 with no edit: a file tagged elsewhere comes back byte for byte (its texts have no zero
// byte in them and its version is "00", so rewriting bytes 0 to 95 changes nothing, and bytes
// 96 to 127 are kept); a file without a record gets one with zeros and blanks there.
TEST_F(RealWorldArt, WrittenBackKeepsEverythingOtherToolsStored) {
  for (const ArtCase& art : kArt) {
    SCOPED_TRACE(art.file);
    const std::string path = copy_of(art.file);
    const Bytes original = records_test::read_bytes(path);
    editor::RecordState state;
    records_test::open_like_a_run(state, path);
    ASSERT_TRUE(editor::write_sauce(state));
    ASSERT_TRUE(editor::write_sauce(state));  // every write of the run, not just the first
    editor::close_record_file(state);

    Bytes expected = original;
    if (art.new_sauce != 0) {
      // No record yet: the file (which ends in its own 0x1A) gets one more and the record.
      expected = records_test::tagged(
          original, records_test::sauce_bytes("Untitled", "GRINDLE [EC/Vexa]", "Ember Circle",
                                              "19951101", static_cast<std::uint32_t>(art.filesize),
                                              1, 1));
    }
    EXPECT_EQ(records_test::read_bytes(path), expected);
  }
}

// A comment block (COMNT and 64-byte lines in front of the record, counted in byte 104) stays
// attached to its record.
TEST_F(RealWorldArt, CommentBlockAndItsCountSurviveARewrite) {
  const std::string path = copy_of("nail/n-silove.ans");
  const Bytes original = records_test::read_bytes(path);
  const Bytes with_comments = with_comment_block(original, {"First comment line", "Second"});
  records_test::write_bytes(path, with_comments);

  editor::RecordState state;
  records_test::open_like_a_run(state, path);
  std::snprintf(state.fields.title, sizeof state.fields.title, "%s", "New title");
  ASSERT_TRUE(editor::write_sauce(state));
  editor::close_record_file(state);

  const Bytes after = records_test::read_bytes(path);
  ASSERT_EQ(after.size(), with_comments.size());
  // Everything up to the record, the comment block included, and bytes 96 to 127 of the record.
  EXPECT_EQ(Bytes(after.begin(), after.end() - 128), Bytes(with_comments.begin(), with_comments.end() - 128));
  EXPECT_EQ(Bytes(after.end() - 32, after.end()), Bytes(with_comments.end() - 32, with_comments.end()));
  EXPECT_EQ(after[after.size() - 128 + 104], 2);
  EXPECT_EQ(std::string(after.end() - 128 + 7, after.end() - 128 + 16), "New title");
}

// What a viewer shows does not change: ansilove, told to follow the record (-S: letter
// spacing, aspect ratio and font from bytes 96 to 127), draws the same picture after the real
// program has written the record with F1 as before.
TEST_F(RealWorldArt, AnsiloveDrawsTheSamePictureAfterF1) {
  if (std::string(ANSILOVE_PATH).empty()) GTEST_SKIP() << "ansilove is not installed (scripts/deps)";
  const auto render = [&](const std::string& art, const std::string& png) {
    const testsupport::RunResult run =
        testsupport::run_piped({ANSILOVE_PATH, "-S", "-o", png, art}, "");
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out << run.err;
    return records_test::read_bytes(png);
  };
  const std::string with_comments = scratch_.file("comments.ans");
  records_test::write_bytes(with_comments,
                            with_comment_block(records_test::read_bytes(copy_of("nail/n-silove.ans")),
                                               {"A comment"}));
  std::vector<std::string> files = {with_comments};
  for (const ArtCase& art : kArt) {
    if (art.new_sauce != 0) continue;
    const std::string path = scratch_.file(std::filesystem::path(art.file).filename().string());
    std::filesystem::rename(copy_of(art.file), path);
    files.push_back(path);
  }
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Bytes before = render(path, path + ".before.png");
    ASSERT_FALSE(before.empty());
    const testsupport::RunResult run = testsupport::run_piped({TAGLINER_PATH, path}, "\x1bOP\x1b");
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(render(path, path + ".after.png"), before);
  }
}

}  // namespace

// The bundled sample carries a record in exactly the shape this editor writes.
#include <filesystem>
#include <string>

#include "editor/record_file.h"
#include "records_test_support.h"

namespace {

using records_test::Bytes;

// The sample is copied into a scratch folder, so the write cannot change the bundled file. Its
// record must be found as SAUCE, with the mark just before the last 128 bytes and the size
// counting the bytes in front of the mark. A write with no field changed must give back the
// original bytes.
TEST(Sample, EndsInThisEditorsRecordAndRewritesUnchanged) {
  const Bytes original = records_test::read_bytes(SAMPLE_PATH);
  ASSERT_GT(original.size(), 129u);
  records_test::ScratchDir dir;
  const std::string path = dir.file("sample.ans");
  records_test::write_bytes(path, original);

  editor::RecordState state;
  records_test::open_like_a_run(state, path);
  EXPECT_EQ(state.new_sauce, 0);
  EXPECT_STREQ(state.fields.id, "SAUCE");
  EXPECT_EQ(std::string(state.fields.title).find("Sample Art for TagLiner"), 0u);
  EXPECT_EQ(state.fields.filesize, static_cast<int>(original.size() - 129));
  EXPECT_EQ(original[original.size() - 129], 0x1A);
  EXPECT_STREQ(state.fields.datatype, "1");
  EXPECT_STREQ(state.fields.filetype, "1");

  ASSERT_TRUE(editor::write_sauce(state));
  editor::close_record_file(state);
  EXPECT_EQ(records_test::read_bytes(path), original);
}

}  // namespace

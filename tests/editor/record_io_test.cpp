// Reading and writing both record kinds in real files: where a record goes, what its bytes
// are, and what the fields hold after reading it back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <string>

#include "editor/record_file.h"
#include "editor/sauce_record.h"
#include "editor/syrup_record.h"
#include "records_test_support.h"

namespace {

using records_test::Bytes;
using records_test::filler;
using records_test::last_record;
using records_test::open_like_a_run;
using records_test::read_bytes;
using records_test::sauce_bytes;
using records_test::ScratchDir;
using records_test::size_field;
using records_test::syrup_bytes;
using records_test::tagged;
using records_test::write_bytes;

// Copies the text and its terminating zero into a fixed char array; the ASSERT_LT leaves room for
// that zero, so N-1 characters is the longest text taken. On failure the assert only returns from
// set, and the test goes on with the field as it was.
template <std::size_t N>
void set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// Each test gets its own scratch folder, one file path in it and one RecordState. The file must be
// written with make before open or reopen loads it, and TearDown closes whatever the last load
// left open.
class RecordFile : public ::testing::Test {
 protected:
  std::string make(const Bytes& content) {
    write_bytes(path_, content);
    return path_;
  }
  void open() { open_like_a_run(state_, path_); }
  // Closes the current run and starts from a fresh RecordState, so nothing from the previous load
  // carries into the next one. The loops over cases depend on this.
  void reopen() {
    editor::close_record_file(state_);
    state_ = editor::RecordState{};
    open();
  }
  void TearDown() override { editor::close_record_file(state_); }

  ScratchDir dir_;
  // This works because dir_ is declared before path_, so the folder exists by the time path_ is
  // built from it.
  std::string path_ = dir_.file("art.ans");
  editor::RecordState state_;
};

// A 1000-byte file with no record: new_sauce is 1, every text field holds its default, and
// filesize comes from the file's length.
TEST_F(RecordFile, NoRecordGetsDefaultsAndTheFileSize) {
  make(filler(1000));
  open();
  EXPECT_EQ(state_.new_sauce, 1);
  EXPECT_STREQ(state_.fields.id, "NONE");
  EXPECT_STREQ(state_.fields.version, "00");
  EXPECT_STREQ(state_.fields.title, "Untitled");
  EXPECT_STREQ(state_.fields.author, "GRINDLE [EC/Vexa]");
  EXPECT_STREQ(state_.fields.group, "Ember Circle");
  EXPECT_STREQ(state_.fields.date, "19951101");
  EXPECT_STREQ(state_.fields.datatype, "1");
  EXPECT_STREQ(state_.fields.filetype, "1");
  EXPECT_EQ(state_.fields.filesize, 1000);
}

// The first write adds the 0x1A mark and then the 128-byte record, giving 1000 + 1 + 128 bytes.
// The id and version that were read as defaults now say SAUCE and 00.
TEST_F(RecordFile, FirstSauceIsAppendedBehindEndOfFileMark) {
  const Bytes content = filler(1000);
  make(content);
  open();
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes expected = tagged(content, sauce_bytes("Untitled", "GRINDLE [EC/Vexa]",
                                                     "Ember Circle", "19951101", 1000, 1, 1));
  EXPECT_EQ(read_bytes(path_), expected);
  EXPECT_STREQ(state_.fields.id, "SAUCE");
  EXPECT_STREQ(state_.fields.version, "00");
}

// A second SAUCE write replaces the first record instead of adding another one. The SYRUP write
// then takes that same place, so the file stays at content plus 129 bytes. SYRUP's group slot
// holds ten bytes, so "Ember Circle" is cut to "Ember Circ".
TEST_F(RecordFile, EveryWriteOfARunLandsInTheSamePlace) {
  const Bytes content = filler(700);
  make(content);
  open();
  ASSERT_TRUE(editor::write_sauce(state_));
  set(state_.fields.title, "Second");
  ASSERT_TRUE(editor::write_sauce(state_));
  EXPECT_EQ(read_bytes(path_), tagged(content, sauce_bytes("Second", "GRINDLE [EC/Vexa]",
                                                           "Ember Circle", "19951101", 700, 1, 1)));
  ASSERT_TRUE(editor::write_syrup(state_));
  const Bytes syrup = syrup_bytes("Second", "GRINDLE [EC/Vexa]", "Ember Circ", 1);
  EXPECT_EQ(read_bytes(path_), tagged(content, syrup));
  // The SYRUP write kept the version the SAUCE write had set.
  EXPECT_STREQ(state_.fields.id, "SYRUP");
  EXPECT_STREQ(state_.fields.version, "00");
}

// A record that is already there is found at open (new_sauce 0) and overwritten in place. The
// fields read from it stay as they were, except the title that was set. The read texts carry their
// blanks, and the SYRUP group slot cuts "Old group" plus its blanks to ten bytes, so the expected
// bytes match.
TEST_F(RecordFile, ExistingRecordIsOverwrittenInPlace) {
  const Bytes content = filler(2000);
  const Bytes old_record = sauce_bytes("Old title", "Old author", "Old group", "20200101", 2000,
                                       1, 1);
  make(tagged(content, old_record));
  open();
  EXPECT_EQ(state_.new_sauce, 0);
  set(state_.fields.title, "New title");
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes after = read_bytes(path_);
  EXPECT_EQ(after, tagged(content, sauce_bytes("New title", "Old author", "Old group",
                                               "20200101", 2000, 1, 1)));
  ASSERT_TRUE(editor::write_syrup(state_));
  EXPECT_EQ(read_bytes(path_), tagged(content, syrup_bytes("New title", "Old author",
                                                           "Old group", 1)));
}

// The 35-character title fills its slot with no blank after it. The control bytes in the author
// are stored as they are, and on reading the texts come back padded with blanks to the width of
// their slots. For example the author is 10 bytes plus 10 blanks, which makes 20. Because those
// blanks are read back, a second write of the same fields gives identical bytes.
TEST_F(RecordFile, WrittenRecordReadsBackAndRewritesByteForByte) {
  make(filler(3000));
  open();
  set(state_.fields.title, std::string(35, 'T'));
  set(state_.fields.author, "\x0A\x0D\x1A author");
  set(state_.fields.date, "1999");
  set(state_.fields.datatype, "200");
  set(state_.fields.filetype, "0");
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes written = read_bytes(path_);

  reopen();
  EXPECT_EQ(state_.new_sauce, 0);
  EXPECT_STREQ(state_.fields.title, std::string(35, 'T').c_str());  // no blank behind it
  EXPECT_EQ(state_.fields.author, "\x0A\x0D\x1A author" + std::string(10, ' '));
  EXPECT_STREQ(state_.fields.group, "Ember Circle        ");
  EXPECT_STREQ(state_.fields.date, "1999    ");
  EXPECT_STREQ(state_.fields.datatype, "200");
  EXPECT_STREQ(state_.fields.filetype, "0");
  EXPECT_EQ(state_.fields.filesize, 3000);
  ASSERT_TRUE(editor::write_sauce(state_));
  EXPECT_EQ(read_bytes(path_), written);

  ASSERT_TRUE(editor::write_syrup(state_));
  const Bytes syrup_written = read_bytes(path_);
  // Round trip for SYRUP: the record that was read back and written again matches the first SYRUP
  // write byte for byte.
  reopen();
  ASSERT_TRUE(editor::write_syrup(state_));
  EXPECT_EQ(read_bytes(path_), syrup_written);
}

TEST_F(RecordFile, SizeBytesThatLookLikeLineEndsAndEndOfFile) {
  make(filler(6669));  // 0x1A0D
  open();
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes record = last_record(read_bytes(path_));
  // 6669 is stored little-endian at bytes 90..93 as 0D 1A 00 00. The reader must still find the
  // record and the size, even though the size holds bytes that look like a line end and the
  // end-of-file mark.
  EXPECT_EQ(Bytes(record.begin() + 90, record.begin() + 94), (Bytes{0x0D, 0x1A, 0x00, 0x00}));
  reopen();
  EXPECT_EQ(state_.new_sauce, 0);
  EXPECT_EQ(state_.fields.filesize, 6669);
}

TEST_F(RecordFile, LargeSizeFillsAllFourBytes) {
  make(Bytes(0x123456, 'x'));
  open();
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes record = last_record(read_bytes(path_));
  // 0x123456 is stored low byte first as 56 34 12, with the top byte 00.
  EXPECT_EQ(Bytes(record.begin() + 90, record.begin() + 94), (Bytes{0x56, 0x34, 0x12, 0x00}));
  reopen();
  EXPECT_EQ(state_.fields.filesize, 0x123456);
}

TEST_F(RecordFile, TextsKeepTheirBlanksAndEndAtAZeroByte) {
  // sauce_bytes with empty texts leaves those slots blank. Byte 43 is then set to zero, so the
  // author text stops after "A", and the "B" and the blanks behind the zero are not read. The
  // title keeps its 25 trailing blanks, and the date comes back as eight blanks.
  Bytes record = sauce_bytes("Ten chars!", "", "", "", 5, 1, 1);
  record[42] = 'A';
  record[43] = 0;  // author ends here although blanks follow
  record[44] = 'B';
  make(tagged(filler(5), record));
  open();
  EXPECT_STREQ(state_.fields.title, ("Ten chars!" + std::string(25, ' ')).c_str());
  EXPECT_STREQ(state_.fields.author, "A");
  EXPECT_STREQ(state_.fields.date, "        ");
}

// The ID is matched without regard to case, and the id field keeps the bytes exactly as they were
// found. When no record is found, filesize is the whole file: 10 + 1 + 128 = 139. A SYRUP record
// leaves filesize at 0.
TEST_F(RecordFile, IdsAreFoundWithoutRegardToCaseAndKeepTheirCase) {
  struct IdCase {
    const char* name;
    Bytes record;
    int new_sauce;
    const char* id;
    int filesize;  // a SYRUP record has none, so it stays 0
  };
  const IdCase cases[] = {
      {"upper SAUCE", sauce_bytes("t", "a", "g", "d", 10, 1, 1), 0, "SAUCE", 10},
      {"lower sauce", sauce_bytes("t", "a", "g", "d", 10, 1, 1, "sauce"), 0, "sauce", 10},
      {"mixed SaUcE", sauce_bytes("t", "a", "g", "d", 10, 1, 1, "SaUcE"), 0, "SaUcE", 10},
      {"upper SYRUP", syrup_bytes("t", "a", "g", 1), 0, "SYRUP", 0},
      {"lower syrup", syrup_bytes("t", "a", "g", 1, "syrup"), 0, "syrup", 0},
      {"near miss SAUCF", sauce_bytes("t", "a", "g", "d", 10, 1, 1, "SAUCF"), 1, "NONE", 139},
      {"ID not at the record's start", sauce_bytes("t", "a", "g", "d", 10, 1, 1, " SAUC"), 1,
       "NONE", 139},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = tagged(filler(10), c.record);
    make(file);
    reopen();
    EXPECT_EQ(state_.new_sauce, c.new_sauce);
    EXPECT_STREQ(state_.fields.id, c.id);
    EXPECT_EQ(state_.fields.filesize, c.filesize);
  }
}

// "SAUCE00" at the start of a 100-byte file is not read as a record. The write appends the mark at
// index 100 and then the record, giving 100 + 1 + 128 = 229 bytes, with a size field of 100.
TEST_F(RecordFile, FileShorterThanARecordHasNone) {
  Bytes content = filler(100);
  std::memcpy(content.data(), "SAUCE00", 7);  // an ID at the start of a short file is no record
  make(content);
  open();
  EXPECT_EQ(state_.new_sauce, 1);
  EXPECT_EQ(state_.fields.filesize, 100);
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes after = read_bytes(path_);
  ASSERT_EQ(after.size(), 229u);
  EXPECT_EQ(after[100], 0x1A);
  EXPECT_EQ(size_field(last_record(after)), 100u);
}

// In an empty file the mark becomes byte 0 and the SYRUP record holds the default texts, with the
// group cut to ten bytes.
TEST_F(RecordFile, EmptyFileGetsItsFirstRecord) {
  make({});
  open();
  ASSERT_TRUE(editor::write_syrup(state_));
  EXPECT_EQ(read_bytes(path_), tagged({}, syrup_bytes("Untitled", "GRINDLE [EC/Vexa]",
                                                      "Ember Circ", 1)));
}

// The last 128 bytes hold no ID, so they are kept as content and the record goes behind them: 400
// + 129 = 529 bytes.
TEST_F(RecordFile, LastBytesWithoutAnIdStayAndTheRecordGoesBehindThem) {
  const Bytes content = filler(400);
  make(content);
  open();
  EXPECT_EQ(state_.new_sauce, 1);
  ASSERT_TRUE(editor::write_sauce(state_));
  const Bytes after = read_bytes(path_);
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 400), content);
  EXPECT_EQ(after.size(), 529u);
}

// From a SYRUP record the title comes back with blanks to 20 bytes and the group with blanks to
// 10. The fields a SYRUP record lacks come back empty, and filesize is 0. Writing these fields as
// SAUCE still puts 00 in the version slot, gives a blank date and size 0, and turns the empty
// filetype into byte 0.
TEST_F(RecordFile, SyrupFileWrittenBackAsSauce) {
  const Bytes content = filler(900);
  make(tagged(content, syrup_bytes("Syrup title", "Syrup author", "Syrup grp", 7)));
  open();
  EXPECT_EQ(state_.new_sauce, 0);
  EXPECT_STREQ(state_.fields.id, "SYRUP");
  EXPECT_STREQ(state_.fields.title, "Syrup title         ");
  EXPECT_STREQ(state_.fields.group, "Syrup grp ");
  EXPECT_STREQ(state_.fields.datatype, "7");
  EXPECT_STREQ(state_.fields.version, "");
  EXPECT_STREQ(state_.fields.date, "");
  EXPECT_STREQ(state_.fields.filetype, "");
  EXPECT_EQ(state_.fields.filesize, 0);
  ASSERT_TRUE(editor::write_sauce(state_));
  EXPECT_EQ(read_bytes(path_),
            tagged(content, sauce_bytes("Syrup title         ", "Syrup author        ",
                                        "Syrup grp ", "", 0, 7, 0)));
}

// SYRUP keeps the first 20 bytes of the title and the first 10 of the group. It stores only the
// datatype byte, so the filetype "99" leaves no trace.
TEST_F(RecordFile, SyrupCutsTitleAndGroupAndTakesOnlyTheDataType) {
  make(filler(50));
  open();
  set(state_.fields.title, "0123456789abcdefghijKLMNOPQRSTUVWXY");
  set(state_.fields.group, "GROUP67890group67890");
  set(state_.fields.datatype, "5");
  set(state_.fields.filetype, "99");
  ASSERT_TRUE(editor::write_syrup(state_));
  const Bytes record = last_record(read_bytes(path_));
  EXPECT_EQ(record, syrup_bytes("0123456789abcdefghij", "GRINDLE [EC/Vexa]", "GROUP67890", 5));
  reopen();
  EXPECT_STREQ(state_.fields.title, "0123456789abcdefghij");
  EXPECT_STREQ(state_.fields.group, "GROUP67890");
  EXPECT_STREQ(state_.fields.datatype, "5");
}

// Bytes 96..127 of a SAUCE record found at open are held by the run and written back by every
// SAUCE write. This is true even after a SYRUP write has covered them with its own layout. Each of
// those bytes is filled with its own index so that any shift would show.
TEST_F(RecordFile, OtherToolsBytesAfterTheTypesAreKeptByEverySauceWrite) {
  Bytes record = sauce_bytes("Title", "Author", "Group", "20010101", 64, 1, 1);
  for (std::size_t i = 96; i < 128; ++i) record[i] = static_cast<unsigned char>(i);
  const Bytes content = filler(64);
  make(tagged(content, record));
  open();
  ASSERT_TRUE(editor::write_sauce(state_));
  // Decoded texts carry their blanks, so the text slots come out as they went in.
  EXPECT_EQ(read_bytes(path_), tagged(content, record));

  // A SYRUP record has no room for them; the next SAUCE write of the run brings them back.
  set(state_.fields.title, "Changed");
  ASSERT_TRUE(editor::write_syrup(state_));
  EXPECT_EQ(last_record(read_bytes(path_)), syrup_bytes("Changed", "Author", "Group", 1));
  ASSERT_TRUE(editor::write_sauce(state_));
  Bytes changed = sauce_bytes("Changed", "Author              ", "Group               ",
                              "20010101", 64, 1, 1);
  std::copy(record.begin() + 96, record.end(), changed.begin() + 96);
  EXPECT_EQ(read_bytes(path_), tagged(content, changed));
}

// After a SYRUP record, or a 128-byte file with no ID, a SAUCE write fills bytes 96..106 with
// zeros and bytes 107..127 with blanks.
TEST_F(RecordFile, OnlyASauceRecordFoundAtOpenGivesItsBytesAfterTheTypes) {
  // A SYRUP record, or last bytes that are no record, leave zeros and blanks there.
  Bytes syrup = syrup_bytes("Title", "Author", "Group", 1);
  for (std::size_t i = 96; i < 128; ++i) syrup[i] = static_cast<unsigned char>(i);
  Bytes not_a_record = filler(128);
  const Bytes cases[] = {tagged(filler(64), syrup), not_a_record};
  for (const Bytes& file : cases) {
    make(file);
    reopen();
    ASSERT_TRUE(editor::write_sauce(state_));
    const Bytes record = last_record(read_bytes(path_));
    EXPECT_EQ(Bytes(record.begin() + 96, record.begin() + 107), Bytes(11, 0));
    EXPECT_EQ(Bytes(record.begin() + 107, record.end()), Bytes(21, ' '));
  }
}

// A type text is read as an optional leading blank or tab, an optional sign and decimal digits up
// to the first other character, and only the low eight bits of the result are kept. For example
// 300 - 256 = 44, "-1" becomes 255 and "12x" becomes 12. A text with no digits gives 0. SAUCE puts
// the values at bytes 94 and 95, SYRUP puts the datatype at byte 55.
TEST(TypeTexts, EncodeAsTheirLowEightBits) {
  struct TypeCase {
    const char* text;
    unsigned char byte;
  };
  const TypeCase cases[] = {
      {"1", 1},    {"200", 200}, {"255", 255}, {"256", 0},  {"300", 44}, {"-1", 255},
      {" 7", 7},   {"\t9", 9},   {"+5", 5},    {"12x", 12}, {"abc", 0},  {"", 0},
      {"-", 0},    {"-0", 0},    {"x12", 0},   {"007", 7},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    editor::RecordFields fields;
    set(fields.datatype, c.text);
    set(fields.filetype, c.text);
    unsigned char record[128];
    editor::build_sauce_record(fields, record);
    EXPECT_EQ(record[94], c.byte);
    EXPECT_EQ(record[95], c.byte);
    editor::build_syrup_record(fields, record);
    EXPECT_EQ(record[55], c.byte);
  }
}

TEST(TypeTexts, DecodeAsPlainDecimal) {
  const unsigned char bytes[] = {0, 7, 10, 99, 200, 255};
  const char* texts[] = {"0", "7", "10", "99", "200", "255"};
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    SCOPED_TRACE(texts[i]);
    // Only the ID and the two type bytes are set; every other byte is zero. Decoding writes each
    // type byte back as plain decimal text with no padding.
    unsigned char record[128] = {'S', 'A', 'U', 'C', 'E'};
    record[94] = bytes[i];
    record[95] = bytes[i];
    editor::RecordFields fields;
    editor::decode_sauce_record(record, fields);
    EXPECT_STREQ(fields.datatype, texts[i]);
    EXPECT_STREQ(fields.filetype, texts[i]);
  }
}

// Another program changes the file between the run's open (or its last write) and the next
// write: nothing is written, to the file the path names or to the one the run opened.
TEST_F(RecordFile, FileChangedByAnotherProgramIsNotWritten) {
  const Bytes content = filler(300);
  const Bytes with_record = tagged(content, sauce_bytes("t", "a", "g", "d", 300, 1, 1));
  // Adds count filler bytes to the end of the file. Adding 129 bytes gives exactly the length the
  // run's own first write would have produced.
  const auto append = [&](std::size_t count) {
    Bytes grown = read_bytes(path_);
    const Bytes more = filler(count);
    grown.insert(grown.end(), more.begin(), more.end());
    write_bytes(path_, grown);
  };
  // XOR with 0x55 changes every byte but keeps the size, so only the content differs.
  const auto rewrite_same_size = [&] {
    Bytes same = read_bytes(path_);
    for (unsigned char& b : same) b = static_cast<unsigned char>(b ^ 0x55);
    write_bytes(path_, same);
  };
  // After the rename the path names a new file with the same bytes, and the file the run opened is
  // no longer under that name.
  const auto replace_by_rename = [&] {
    write_bytes(path_ + ".new", read_bytes(path_));
    ASSERT_EQ(std::rename((path_ + ".new").c_str(), path_.c_str()), 0);
  };
  const auto set_modification_time = [&] {
    // UTIME_OMIT leaves the access time alone. Only the modification time is set, and the bytes
    // stay the same.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  };
  struct ChangeCase {
    const char* name;
    Bytes file;
    bool write_first;  // the run writes once before the change
    std::function<void()> change;
    bool replaced;     // the path names a new file; the one the run opened is left as it was
  };
  const ChangeCase cases[] = {
      {"append of 129 bytes to a file with no record", content, false, [&] { append(129); }, false},
      {"append of 1 byte", content, false, [&] { append(1); }, false},
      {"append of 129 bytes after the run's own append", content, true, [&] { append(129); }, false},
      {"same-size rewrite of a file with a record", with_record, false, rewrite_same_size, false},
      {"same-size rewrite after the run's own write", with_record, true, rewrite_same_size, false},
      {"replaced by a rename, same bytes", content, false, replace_by_rename, true},
      {"replaced by a rename after the run's own write", with_record, true, replace_by_rename, true},
      {"modification time set", with_record, false, set_modification_time, false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.file);
    reopen();
    if (c.write_first) {
      ASSERT_TRUE(editor::write_sauce(state_));
    }
    // The file the run opened, under a second name, to see that it is not written either.
    const std::string opened = path_ + ".opened";
    std::remove(opened.c_str());
    // The hard link keeps the file the run opened reachable even after a rename has moved the path
    // to a new file.
    ASSERT_EQ(::link(path_.c_str(), opened.c_str()), 0);
    const Bytes opened_bytes = read_bytes(opened);
    // Times are kept to the nanosecond, but some kernels step them only once per clock tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c.change();
    const Bytes changed = read_bytes(path_);
    // The title is changed so that any write that got through would show up in the bytes. Both
    // writes are refused, neither file changes, and the id stays as it was.
    const editor::RecordFields before = state_.fields;
    set(state_.fields.title, "Must not be written");
    EXPECT_FALSE(editor::write_sauce(state_));
    EXPECT_FALSE(editor::write_syrup(state_));
    EXPECT_EQ(read_bytes(path_), changed);
    // Without a rename both names refer to one file, so the second name holds the changed bytes as
    // well.
    EXPECT_EQ(read_bytes(opened), c.replaced ? opened_bytes : changed);
    EXPECT_STREQ(state_.fields.id, before.id);
    std::remove(opened.c_str());
  }
}

// Each of the run's own writes is accepted in turn. Every one of them lands on the first record's
// place, so the file grows by 129 bytes only once.
TEST_F(RecordFile, WritesAfterTheRunsOwnWritesAreAccepted) {
  make(filler(300));
  open();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    set(state_.fields.title, "Round " + std::to_string(i));
    ASSERT_TRUE(editor::write_sauce(state_));
    ASSERT_TRUE(editor::write_syrup(state_));
  }
  EXPECT_EQ(read_bytes(path_).size(), 300u + 129u);
}

// Blanks in front of a name are not trimmed: "   " plus the path is a different name and fails to
// open, while a file really named with leading blanks opens. For this 20-byte file with no record,
// read_record gives 1 and filesize 20.
TEST_F(RecordFile, LeadingBlanksArePartOfTheName) {
  make(filler(10));
  EXPECT_FALSE(editor::open_record_file(state_, ("   " + path_).c_str()));
  const std::string blank_name = dir_.file("   art.ans");
  write_bytes(blank_name, filler(20));
  ASSERT_TRUE(editor::open_record_file(state_, blank_name.c_str()));
  EXPECT_EQ(editor::read_record(state_), 1);
  EXPECT_EQ(state_.fields.filesize, 20);
}

}  // namespace

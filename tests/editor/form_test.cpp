// The form: what each key does to the selection, how the values are drawn over the form
// image, and whole scripted runs of edit_sauce over real files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/art/screens.h"
#include "editor/form.h"
#include "editor/record_fields.h"
#include "editor/record_file.h"
#include "tests/editor/form_test_support.h"
#include "tests/editor/records_test_support.h"
#include "tests/support/pty_terminal.h"

namespace {

using namespace form_test;
using editor::FormCommand;
using editor::form_step;

// sel runs 1 to 6 and wraps at both ends; the scan codes in the cases are named by their case
// labels. Only Esc, F1, F2, F3 and bytes that edit pick a command. A key with typed_as_character
// set edits even when its byte equals Tab's.
TEST(FormStep, KeysMoveTheSelectionAndPickACommand) {
  const struct {
    const char* name;
    int sel;
    std::uint8_t key, ext;
    bool typed_as_character;
    int want_sel;
    FormCommand want;
  } cases[] = {
      {"Up on title wraps to filetype", 1, 0, 72, false, 6, FormCommand::None},
      {"Up moves back one", 3, 0, 72, false, 2, FormCommand::None},
      {"Down on filetype wraps to title", 6, 0, 80, false, 1, FormCommand::None},
      {"Down moves on one", 2, 0, 80, false, 3, FormCommand::None},
      {"Tab on filetype wraps to title", 6, 9, 0, false, 1, FormCommand::None},
      {"Tab moves on one", 4, 9, 0, false, 5, FormCommand::None},
      {"F1 writes SAUCE", 2, 0, 59, false, 2, FormCommand::WriteSauce},
      {"F2 writes SYRUP", 5, 0, 60, false, 5, FormCommand::WriteSyrup},
      {"F3 shows the information page", 4, 0, 61, false, 4, FormCommand::ShowInfo},
      {"Esc leaves", 3, 27, 0, false, 3, FormCommand::Leave},
      {"a letter edits", 3, 'a', 0, false, 3, FormCommand::Edit},
      {"Enter edits", 1, 13, 0, false, 1, FormCommand::Edit},
      {"Backspace edits", 1, 8, 0, false, 1, FormCommand::Edit},
      {"Ctrl+C edits", 1, 3, 0, false, 1, FormCommand::Edit},
      {"255 edits", 6, 255, 0, false, 6, FormCommand::Edit},
      {"Shift+Tab does nothing", 2, 0, 15, false, 2, FormCommand::None},
      {"Left does nothing", 2, 0, 75, false, 2, FormCommand::None},
      {"F4 does nothing", 2, 0, 62, false, 2, FormCommand::None},
      {"a character without a byte does nothing", 2, 0, 0, false, 2, FormCommand::None},
      {"the glyph with Tab's code edits", 4, 9, 0, true, 4, FormCommand::Edit},
      {"a glyph with a letter's code edits", 4, 1, 0, true, 4, FormCommand::Edit},
  };
  // Each case is one independent call; form_step keeps no state between keys.
  for (const auto& tc : cases) {
    const editor::FormStep step = form_step(tc.sel, tc.key, tc.ext, tc.typed_as_character);
    EXPECT_EQ(step.sel, tc.want_sel) << tc.name;
    EXPECT_EQ(step.command, tc.want) << tc.name;
  }
}

// Known values for every field, with a size above 16 bits so its full decimal text is drawn.
editor::RecordFields sample_fields() {
  editor::RecordFields f;
  std::strcpy(f.id, "SAUCE");
  std::strcpy(f.version, "00");
  f.filesize = 70000;
  std::strcpy(f.title, "A title");
  std::strcpy(f.author, "Someone");
  std::strcpy(f.group, "A group");
  std::strcpy(f.date, "19951101");
  std::strcpy(f.datatype, "1");
  std::strcpy(f.filetype, "1");
  return f;
}

// Values start at column 15: id, version and size on rows 8 to 10, then selectable fields on rows
// 11+sel. So sel 3 puts group on row 14, the only one in 0x0F. The extra blank checked after each
// value shows update_screen clears the cell behind it. Row 8 column 2 checks that the form image
// is still drawn.
TEST(UpdateScreen, ValuesFromColumn15WithTheSelectedFieldInWhite) {
  console::ConsoleState c;
  const editor::RecordFields f = sample_fields();
  editor::update_screen(c, f, 3);
  const struct {
    int row;
    const char* text;
  } values[] = {{8, "SAUCE"},  {9, "00"},      {10, "70000"}, {12, "A title"}, {13, "Someone"},
                {14, "A group"}, {15, "19951101"}, {16, "1"},     {17, "1"}};
  for (auto v : values) {
    const int length = static_cast<int>(std::strlen(v.text));
    EXPECT_EQ(cells_text(c, 15, v.row, length + 1), std::string(v.text) + " ") << v.row;
    const std::uint8_t want = v.row == 14 ? 0x0F : 0x07;
    EXPECT_EQ(attr_at(c, 15, v.row), want) << v.row;
  }
  EXPECT_EQ(cells_text(c, 2, 8, 10), "Record ID:");
}

// filesize -1 has all 32 bits set, and it is printed as the unsigned value 4294967295, not as
// "-1".
TEST(UpdateScreen, SizeIsTheUnsignedValueOfAll32Bits) {
  console::ConsoleState c;
  editor::RecordFields f = sample_fields();
  f.filesize = -1;
  editor::update_screen(c, f, 1);
  EXPECT_EQ(cells_text(c, 15, 10, 11), "4294967295 ");
}

// Drawing "A" over "A title" must blank the six old characters; the second draw on the same
// console proves values are cleared, not just overwritten.
TEST(UpdateScreen, AShorterValueLeavesNoTrace) {
  console::ConsoleState c;
  editor::RecordFields f = sample_fields();
  editor::update_screen(c, f, 1);
  std::strcpy(f.title, "A");
  editor::update_screen(c, f, 1);
  EXPECT_EQ(cells_text(c, 15, 12, 7), "A      ");
}

// A run of the form over a real file, as main sets it up.
class FormRun : public ::testing::Test {
 protected:
  // The repeating a to z pattern makes any shifted or overwritten content byte show up in
  // comparisons with content_.
  void open(std::size_t size) {
    content_.assign(size, 'a');
    for (std::size_t i = 0; i < size; ++i) content_[i] = static_cast<char>('a' + i % 26);
    testsupport::write_file(path_, content_);
    records_test::open_like_a_run(state_, path_);
  }
  // run can be called more than once on the same state_, so one test can play several form
  // sessions against one opened file.
  void run() {
    con_.device = &dev_;
    editor::edit_sauce(con_, state_);
  }
  void TearDown() override { editor::close_record_file(state_); }
  std::string file() const { return testsupport::read_file(path_); }
  // Reads a drawn value from column 15 of the given row on the console's last screen.
  std::string value(int row, int length) const { return cells_text(con_, 15, row, length); }

  testsupport::TempDir dir_;
  std::string path_ = dir_.file("art.ans");
  std::string content_;
  editor::RecordState state_;
  console::ConsoleState con_;
  ScriptedDevice dev_;
};

// A file without a record opens on defaults: id "NONE", version "00", the real size 1000, date and
// types. Title is selected, and Esc leaves the file untouched.
TEST_F(FormRun, OpensOnTheDefaultsOfAFileWithoutARecord) {
  open(1000);
  dev_.add(kEsc);
  run();
  EXPECT_EQ(value(8, 5), "NONE ");
  EXPECT_EQ(value(9, 3), "00 ");
  EXPECT_EQ(value(10, 5), "1000 ");
  EXPECT_EQ(value(15, 9), "19951101 ");
  EXPECT_EQ(value(16, 2), "1 ");
  EXPECT_EQ(value(17, 2), "1 ");
  EXPECT_EQ(attr_at(con_, 15, 12), 0x0F);  // title selected
  EXPECT_EQ(file(), content_);              // Esc writes nothing
}

// F1 appends 0x1A and the 128-byte record behind the 300 content bytes, 429 in all. The second
// session's F2 replaces those same 129 bytes instead of appending again, and the form then shows
// the new id.
TEST_F(FormRun, F1AppendsBehindAnEndOfFileByteAndF2WritesInTheSamePlace) {
  open(300);
  dev_ = ScriptedDevice{kF1};
  run();
  std::string bytes = file();
  ASSERT_EQ(bytes.size(), 300u + 129u);
  EXPECT_EQ(bytes[300], '\x1a');
  EXPECT_EQ(bytes.substr(301, 7), "SAUCE00");
  EXPECT_EQ(value(8, 6), "SAUCE ");
  EXPECT_EQ(value(9, 3), "00 ");

  // A second run of the form on the same state: F2 lands on the same 129 bytes.
  dev_ = ScriptedDevice{kF2};
  run();
  bytes = file();
  ASSERT_EQ(bytes.size(), 300u + 129u);
  EXPECT_EQ(bytes.substr(0, 300), content_);
  EXPECT_EQ(bytes[300], '\x1a');
  EXPECT_EQ(bytes.substr(301, 5), "SYRUP");
  EXPECT_EQ(value(8, 6), "SYRUP ");
  EXPECT_EQ(value(9, 3), "00 ");
}

// Backspace typed on the form opens the editor with that key already applied: the last title
// character is removed, then '!' is appended.
TEST_F(FormRun, TypingOnTheFormStartsAnEditWithThatCharacter) {
  open(10);
  const std::string title = state_.fields.title;
  dev_ = ScriptedDevice{kBackspace, key('!'), kEnter};
  run();
  const std::string want = title.substr(0, title.size() - 1) + "!";
  EXPECT_EQ(std::string(state_.fields.title), want);
  // Redrawn after the edit: the selected value in white on black, no edit colours left.
  EXPECT_EQ(value(12, static_cast<int>(want.size()) + 1), want + " ");
  EXPECT_EQ(attr_at(con_, 15, 12), 0x0F);
  EXPECT_EQ(attr_at(con_, 15 + static_cast<int>(want.size()), 12), 0x07);
}

// The first Esc only ends the edit on author and restores its text. The next Down reaches the form
// and moves to group (row 14), and the last Esc leaves without writing.
TEST_F(FormRun, EscInTheEditorEndsOnlyTheEdit) {
  open(10);
  const std::string author = state_.fields.author;
  dev_ = ScriptedDevice{kDown, kBackspace, kBackspace, key('z'), kEsc, kDown, kEsc};
  run();
  EXPECT_EQ(std::string(state_.fields.author), author);
  EXPECT_EQ(dev_.keys_left(), 0u);
  EXPECT_EQ(attr_at(con_, 15, 14), 0x0F);  // the second Down reached the form: group
  EXPECT_EQ(file(), content_);
}

// Up wraps title to filetype, and a second Up reaches datatype (row 16). "1" is replaced by "xy".
// The record starts at offset 11 (10 content bytes plus 0x1A); its byte 94 holds the non-numeric
// datatype as 0 and byte 95 the filetype 1.
TEST_F(FormRun, LettersInATypeFieldAreTakenAndStoredAsZero) {
  open(10);
  dev_ = ScriptedDevice{kUp, kUp, kBackspace, key('x'), key('y'), kEnter, kF1};
  run();
  EXPECT_STREQ(state_.fields.datatype, "xy");
  EXPECT_EQ(value(16, 3), "xy ");
  const std::string bytes = file();
  ASSERT_EQ(bytes.size(), 10u + 129u);
  EXPECT_EQ(bytes[11 + 94], '\0');
  EXPECT_EQ(bytes[11 + 95], '\1');
}

// Three waits: F3 on the form, Up on the information page, Esc on the redrawn form. The fields are
// compared bytewise to show the page changed nothing, and the form comes back with title still
// selected.
TEST_F(FormRun, InformationPageIsDismissedByAnArrowWithoutEffect) {
  open(10);
  const editor::RecordFields before = state_.fields;
  dev_ = ScriptedDevice{kF3, kUp, kEsc};
  run();
  EXPECT_EQ(std::memcmp(&before, &state_.fields, sizeof before), 0);
  EXPECT_EQ(attr_at(con_, 15, 12), 0x0F);  // still on title
  EXPECT_EQ(dev_.keys_left(), 0u);
  // Waits: F3 on the form, Up on the information page, Esc on the form again.
  ASSERT_EQ(dev_.screens.size(), 3u);
  EXPECT_EQ(cells_text(dev_.screens[1], 1, 8, 6), "SAUCE:");
  EXPECT_EQ(cells_text(dev_.screens[2], 2, 8, 10), "Record ID:");
  EXPECT_EQ(cells_text(dev_.screens[2], 15, 8, 5), "NONE ");
}

// The file is grown behind the run's back after opening, so F1's write is refused. The device
// counts one bell, the id still reads "NONE", and the file keeps only the outside change.
TEST_F(FormRun, AFailedWriteRingsTheBellAndTheFormShowsTheRecordAsItWas) {
  open(200);
  // Someone else changes the file's length after it was read: the write is refused.
  testsupport::write_file(path_, content_ + "grown");
  dev_ = ScriptedDevice{kF1, kEsc};
  run();
  EXPECT_EQ(dev_.bells, 1);
  EXPECT_EQ(value(8, 5), "NONE ");
  EXPECT_EQ(file(), content_ + "grown");
}

}  // namespace

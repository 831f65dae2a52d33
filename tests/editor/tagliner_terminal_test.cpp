// The real tagliner in a pseudo-terminal, read through a terminal emulator: the form a user
// sees, the keys that move and edit, F1/F2 with the bytes they leave in the file, F3, Esc and
// the closing screen, the terminal's size, and input that ends early.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/editor/tagliner_screen.h"
#include "tests/support/pty_terminal.h"

namespace {

using testsupport::PtyOptions;
using testsupport::PtyTerminal;
using testsupport::ScreenCell;
using namespace tagliner_test;

// Each test writes path_ (art.ans in its own temp dir), runs tagliner on it inside a PtyTerminal,
// then checks the emulated screen and the file's bytes. content_ keeps what was written so that
// later checks can compare against it. The file has to be written before start, since one test
// shows that tagliner works from the state it found when it started.
class TaglinerTerminal : public ::testing::Test {
 protected:
  // The bytes repeat A to Z, so 28 bytes give "ABC…ZAB". This makes the art easy to tell apart
  // from a record appended after it.
  void make_file(std::size_t size) {
    content_.resize(size);
    for (std::size_t i = 0; i < size; ++i) content_[i] = static_cast<char>('A' + i % 26);
    testsupport::write_file(path_, content_);
  }
  void start(PtyOptions options = {}) {
    // Calling start again replaces the previous terminal. The options set the terminal's columns
    // and rows, or whether standard output is captured.
    term_ = std::make_unique<PtyTerminal>(std::vector<std::string>{TAGLINER_PATH, path_}, options);
  }
  void start_on_form(PtyOptions options = {}) {
    start(options);
    // The legend text appears only once the form is drawn. If the wait runs out, the screen is
    // printed to show what came instead.
    ASSERT_TRUE(term_->wait_for_text("[ESC] Exit")) << term_->screen_text();
  }
  // Sends keys, then waits until the screen says what the test expects.
  bool press(const std::string& keys, const std::function<bool()>& until) {
    term_->send(keys);
    // Returns false when the wait gives up, which is why the tests wrap each press in ASSERT_TRUE.
    return term_->wait_until(until);
  }
  // A lone Esc is told from a sequence by a short pause after it.
  void press_esc() {
    term_->send(kEsc);
    term_->pump(200, 120);
  }
  // Cuts `length` characters from the value column. For example, value(kSizeRow, 5) on a 6669-byte
  // file gives "6669 ", and the trailing blank shows that nothing follows the number.
  std::string value(int row, int length) const {
    return term_->row_text(row).substr(kValue, static_cast<std::size_t>(length));
  }
  bool highlighted(int row) const { return tagliner_test::highlighted(*term_, row); }
  int exit_status() {
    auto status = term_->wait_exit();
    // Gives -1 if there is no status or the run died by a signal, so a crash can never pass as
    // exit code 0.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  // The signal the run died of, or -1.
  int signal_status() {
    auto status = term_->wait_exit();
    return status && WIFSIGNALED(*status) ? WTERMSIG(*status) : -1;
  }
  std::string file() const { return testsupport::read_file(path_); }

  // dir_ is declared before path_, so it is built before path_'s initializer calls dir_.file. It
  // is also destroyed after term_, so the run's terminal goes away before the directory does.
  testsupport::TempDir dir_;
  std::string path_ = dir_.file("art.ans");
  std::string content_;
  std::unique_ptr<PtyTerminal> term_;
};

// A file with no record shows the defaults. Its size row shows the whole file length, which here
// is 6669.
TEST_F(TaglinerTerminal, FormOfAFileWithoutARecordShowsDefaultsAndTheFileSize) {
  make_file(6669);
  start_on_form();
  EXPECT_EQ(value(kIdRow, 5), "NONE ");
  EXPECT_EQ(value(kIdRow + 1, 3), "00 ");
  EXPECT_EQ(value(kSizeRow, 5), "6669 ");
  EXPECT_EQ(value(kDateRow, 9), "19951101 ");
  EXPECT_EQ(value(kDateRow + 1, 2), "1 ");
  EXPECT_EQ(value(kFiletypeRow, 2), "1 ");
  EXPECT_EQ(term_->row_text(kIdRow).substr(0, 11), " Record ID:");
  EXPECT_EQ(term_->cell(1, kIdRow).fg, 8);
  EXPECT_EQ(term_->row_text(18),
            "[UP/DN] Field  [F1] Write SAUCE  [F2] Write Syrup  [F3] Information   [ESC] Exit");
  // The three cells sample the legend's three colours: bracket, key name, and description.
  EXPECT_EQ(term_->cell(0, 18).fg, 8);   // [
  EXPECT_EQ(term_->cell(1, 18).fg, 15);  // UP/DN
  EXPECT_EQ(term_->cell(9, 18).fg, 7);   // Field
  // Row 17 is a rule of U+2500 across all 80 columns.
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(term_->cell(column, 17).ch, U'\u2500') << column;
    EXPECT_EQ(term_->cell(column, 17).fg, 8) << column;
  }
  EXPECT_TRUE(highlighted(kTitleRow));
  EXPECT_FALSE(highlighted(kAuthorRow));
  // The title starts highlighted, and the cursor is hidden because no edit is open.
  EXPECT_FALSE(term_->cursor_visible());
}

TEST_F(TaglinerTerminal, UpDownAndTabMoveTheHighlightAndWrap) {
  make_file(100);
  start_on_form();
  // Up from the first field (title) wraps to the last (filetype), and Down from filetype wraps
  // back to title.
  ASSERT_TRUE(press(kUp, [&] { return highlighted(kFiletypeRow); })) << "Up on title";
  EXPECT_FALSE(highlighted(kTitleRow));
  ASSERT_TRUE(press(kDown, [&] { return highlighted(kTitleRow); })) << "Down on filetype";
  ASSERT_TRUE(press(kDown, [&] { return highlighted(kAuthorRow); })) << "Down on title";
  // Four Tabs from author land on filetype, the same path four Downs would take, so Tab steps
  // forward like Down.
  ASSERT_TRUE(press("\t\t\t\t", [&] { return highlighted(kFiletypeRow); })) << "Tab x4";
  ASSERT_TRUE(press("\t", [&] { return highlighted(kTitleRow); })) << "Tab on filetype";
  // This predicate is always true, so the pump that follows is what gives a stray redraw time to
  // appear before the check.
  ASSERT_TRUE(press(kLeft, [] { return true; }));
  term_->pump(200, 100);
  EXPECT_TRUE(highlighted(kTitleRow)) << "Left changes nothing";
}

TEST_F(TaglinerTerminal, TypingBackspaceAndEscInAField) {
  make_file(100);
  start_on_form();
  ASSERT_TRUE(press(kDown, [&] { return highlighted(kAuthorRow); }));
  const std::string author = term_->row_text(kAuthorRow).substr(kValue, 20);
  const std::size_t length = author.find_last_not_of(' ') + 1;
  // The author text must have at least 3 characters, so that removing one still leaves text to
  // check.
  ASSERT_GT(length, 2u);

  // Backspace opens the editor on the field and removes the last character.
  ASSERT_TRUE(press(kBackspace, [&] { return term_->cursor_visible(); }));
  term_->pump(200, 100);
  // This is the column of the cell freed by Backspace. For example, with the author "Abc" (length
  // 3), end = 14 + 3 - 1 = 16: the 'c' is gone and the cursor sits there.
  const int end = kValue + static_cast<int>(length) - 1;
  EXPECT_EQ(term_->cursor(), std::make_pair(end, kAuthorRow));
  ScreenCell first = term_->cell(kValue, kAuthorRow);
  // An open edit is white on background 7, while a highlight alone has background 0, as checked
  // after Esc below.
  EXPECT_EQ(first.fg, 15);
  EXPECT_EQ(first.bg, 7);
  EXPECT_EQ(term_->cell(end, kAuthorRow).ch, U' ');
  EXPECT_EQ(term_->cell(end, kAuthorRow).bg, 7) << "the blank behind the text";

  // "xy" fills the freed cell and the next one, leaving the cursor at end + 2.
  ASSERT_TRUE(press("xy", [&] { return term_->cursor().first == end + 2; }));
  EXPECT_EQ(term_->row_text(kAuthorRow).substr(static_cast<std::size_t>(end), 2), "xy");

  // Esc ends only the edit and brings back the text of entry.
  press_esc();
  ASSERT_TRUE(term_->wait_until([&] { return !term_->cursor_visible(); }));
  // The text on entry is the one before Backspace, so both the removed character and "xy" are
  // gone.
  EXPECT_EQ(term_->row_text(kAuthorRow).substr(kValue, 20), author);
  EXPECT_TRUE(highlighted(kAuthorRow));
  EXPECT_EQ(term_->cell(kValue, kAuthorRow).bg, 0);

  // Enter keeps what was typed.
  ASSERT_TRUE(press("Q\r", [&] { return !term_->cursor_visible() &&
                                         term_->row_text(kAuthorRow).substr(kValue + length, 1) == "Q"; }))
      << term_->screen_text();
}

TEST_F(TaglinerTerminal, AFullFieldTakesNoMoreAndTheCursorStaysBehindIt) {
  make_file(100);
  start_on_form();
  // Three Downs from title reach the date.
  ASSERT_TRUE(press(std::string(kDown) + kDown + kDown, [&] { return highlighted(kDateRow); }));
  ASSERT_TRUE(press("9", [&] { return term_->cursor_visible(); }));
  term_->pump(200, 100);
  // The date already fills its 8 characters, so typing 9 opens the editor but adds nothing. The
  // cursor then sits one past the last digit, at kValue + 8.
  EXPECT_EQ(value(kDateRow, 9), "19951101 ");
  EXPECT_EQ(term_->cursor(), std::make_pair(kValue + 8, kDateRow));
}

TEST_F(TaglinerTerminal, F1AppendsASauceRecordAndF2RewritesTheSamePlace) {
  make_file(6669);
  start_on_form();
  ASSERT_TRUE(press(kF1, [&] { return value(kIdRow, 5) == "SAUCE"; })) << term_->screen_text();
  std::string bytes = file();
  // 129 bytes are added: one 0x1A byte, then a 128-byte record. The art before them is unchanged.
  ASSERT_EQ(bytes.size(), 6669u + 129u);
  EXPECT_EQ(bytes.substr(0, 6669), content_);
  EXPECT_EQ(bytes[6669], '\x1a');
  const std::string sauce = bytes.substr(6670);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(82, 8), "19951101");
  EXPECT_EQ(sauce.substr(90, 6), std::string("\x0d\x1a\x00\x00\x01\x01", 6));
  EXPECT_EQ(sauce.substr(96, 11), std::string(11, '\0'));
  // The record runs from offset 107 to its end at 128, which is 21 bytes.
  EXPECT_EQ(sauce.substr(107), std::string(21, ' '));

  // F2 writes over the same 128 bytes. The size stays 6669 + 129, and 0x1A stays at offset 6669.
  ASSERT_TRUE(press(kF2, [&] { return value(kIdRow, 5) == "SYRUP"; }));
  EXPECT_EQ(value(kIdRow + 1, 2), "00");
  bytes = file();
  ASSERT_EQ(bytes.size(), 6669u + 129u);
  EXPECT_EQ(bytes[6669], '\x1a');
  const std::string syrup = bytes.substr(6670);
  EXPECT_EQ(syrup.substr(0, 5), "SYRUP");
  EXPECT_EQ(syrup[55], '\x01');
  // Offsets 56 to 127 are the record's last 72 bytes.
  EXPECT_EQ(syrup.substr(56), std::string(72, ' '));

  press_esc();
  EXPECT_EQ(exit_status(), 0);
  // Esc alone adds nothing to the file.
  EXPECT_EQ(file().size(), 6669u + 129u);
}

TEST_F(TaglinerTerminal, TheBundledSampleOpensOnItsRecordAndIsWrittenBackUnchanged) {
  content_ = testsupport::read_file(SAMPLE_PATH);
  testsupport::write_file(path_, content_);
  // An old time stamp shows that the write below really happened.
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(path_, old_time);
  start_on_form();
  EXPECT_EQ(value(kIdRow, 6), "SAUCE ");
  EXPECT_EQ(value(kTitleRow, 23), "Sample Art for TagLiner");
  // A file that carries a record shows a size 129 less than its length.
  EXPECT_EQ(value(kSizeRow, 5), std::to_string(content_.size() - 129) + " ");
  ASSERT_TRUE(press(kF1, [&] { return std::filesystem::last_write_time(path_) != old_time; }));
  press_esc();
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(file(), content_);
}

TEST_F(TaglinerTerminal, AFailedWriteRingsTheBellAndLeavesTheRecordAsItWas) {
  make_file(300);
  start_on_form();
  // Someone else makes the file longer: writing at the place found at start is refused.
  testsupport::write_file(path_, content_ + "more");
  // Exactly one bell is expected. The pump then leaves time for any redraw that should not happen.
  ASSERT_TRUE(press(kF1, [&] { return term_->bell_count() == 1; })) << term_->screen_text();
  term_->pump(200, 50);
  EXPECT_EQ(value(kIdRow, 5), "NONE ");
  EXPECT_EQ(file(), content_ + "more");
}

TEST_F(TaglinerTerminal, F3ShowsTheInformationPageUntilAKeyThatDoesNothingElse) {
  make_file(100);
  start_on_form();
  ASSERT_TRUE(press(kF3, [&] { return term_->contains("Universal Comment Extensions"); }));
  EXPECT_EQ(term_->row_text(7).substr(0, 6), "SAUCE:");
  EXPECT_EQ(term_->cell(0, 7).fg, 15);
  EXPECT_EQ(term_->row_text(18).substr(0, 7), "[UP/DN]");
  // Up is the key that closes the page.
  ASSERT_TRUE(press(kUp, [&] { return term_->contains("Record ID:"); }));
  term_->pump(200, 100);
  EXPECT_TRUE(highlighted(kTitleRow)) << "the arrow that closed the page did not move";
  EXPECT_FALSE(term_->contains("Universal Comment Extensions"));
}

// The run exits with status 0 and leaves the closing text. The cursor is visible at column 0, row
// 23, and the listed rows are blank across all 80 columns.
TEST_F(TaglinerTerminal, EscLeavesOnTheClosingScreenWithTheCursorOnRow24) {
  make_file(100);
  start_on_form();
  press_esc();
  EXPECT_EQ(exit_status(), 0);
  term_->pump(200, 50);
  EXPECT_TRUE(term_->contains("a SAUCE and SYRUP record tagger")) << term_->screen_text();
  EXPECT_FALSE(term_->contains("Record ID:"));
  EXPECT_EQ(term_->cursor(), std::make_pair(0, 23));
  EXPECT_TRUE(term_->cursor_visible());
  for (int row : {0, 1, 2, 22, 23, 24}) EXPECT_EQ(term_->row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(file(), content_);  // nothing written
  // The normal screen all along, so the picture stays in the terminal's history.
  EXPECT_EQ(term_->output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(term_->output().find("\x1b[?47h"), std::string::npos);
}

TEST_F(TaglinerTerminal, UnicodeTypedIsStoredAsItsCodePage437Byte) {
  make_file(100);
  start_on_form();
  // Clear the title, then type e-acute (0x82 in code page 437) and a euro sign (none there).
  std::string keys;
  // 40 Backspaces exceed the 35-character title slot, so the title is empty whatever it held.
  for (int i = 0; i < 40; ++i) keys += kBackspace;
  keys += "\xc3\xa9\xe2\x82\xac!\r";
  // The euro sign has no code, so it is dropped. What remains on screen is é followed by '!'.
  ASSERT_TRUE(press(keys, [&] { return !term_->cursor_visible() && value(kTitleRow, 3) == "\xc3\xa9!"; }))
      << term_->screen_text();
  ASSERT_TRUE(press(kF1, [&] { return value(kIdRow, 5) == "SAUCE"; }));
  const std::string bytes = file();
  ASSERT_EQ(bytes.size(), 100u + 129u);
  // Offset 101 + 7 is the title slot: 0x1A sits at 100, then the 7-byte "SAUCE00". The slot holds
  // 0x82, '!', and then blanks.
  EXPECT_EQ(bytes.substr(101 + 7, 3), "\x82! ");
}

TEST_F(TaglinerTerminal, ALargerTerminalShowsTheFormInItsTopLeftCorner) {
  make_file(100);
  start_on_form({.columns = 100, .rows = 30});
  EXPECT_EQ(term_->row_text(kIdRow).substr(0, 11), " Record ID:");
  // Columns 70 to 99 hold the end of the legend followed by 20 blanks, so nothing is drawn past
  // column 80.
  EXPECT_EQ(term_->row_text(18).substr(70, 30), "[ESC] Exit" + std::string(20, ' '));
}

TEST_F(TaglinerTerminal, ASmallTerminalSaysSoAndTheFormComesWhenItGrows) {
  make_file(100);
  // At 60x20 tagliner shows a message naming 80x24 instead of the form.
  start({.columns = 60, .rows = 20});
  ASSERT_TRUE(term_->wait_for_text("80x24")) << term_->screen_text();
  EXPECT_FALSE(term_->contains("Record ID:"));
  // A key typed meanwhile is kept for the form.
  term_->send(kDown);
  term_->pump(200, 100);
  term_->resize(80, 25);
  // The Down sent while the terminal was too small takes effect on the form, so author is
  // highlighted after the resize to 80x25.
  ASSERT_TRUE(term_->wait_until([&] { return term_->contains("Record ID:") && highlighted(kAuthorRow); }))
      << term_->screen_text();
  EXPECT_FALSE(term_->contains("80x24"));
}

TEST_F(TaglinerTerminal, AHangUpEndsTheRunAndKeepsWhatWasWritten) {
  make_file(100);
  start_on_form();
  ASSERT_TRUE(press(kF1, [&] { return value(kIdRow, 5) == "SAUCE"; }));
  ASSERT_TRUE(press("abc", [&] { return term_->cursor_visible(); }));
  // The hang-up comes while the "abc" edit is open. The run dies by SIGHUP, the record F1 wrote
  // stays, and "abc" never reaches the file.
  term_->hang_up();
  EXPECT_EQ(signal_status(), SIGHUP);
  const std::string bytes = file();
  ASSERT_EQ(bytes.size(), 100u + 129u);
  EXPECT_EQ(bytes.substr(101, 5), "SAUCE");
  EXPECT_EQ(bytes.substr(101 + 7, 35).find("abc"), std::string::npos) << "the edit was not written";
}

TEST_F(TaglinerTerminal, ATermSignalEndsTheRunNormallyThenByTheSignal) {
  make_file(100);
  start_on_form();
  // The closing screen and the visible cursor are checked after the run has died by SIGTERM. This
  // shows the screen was restored before the signal took effect.
  term_->signal(SIGTERM);
  EXPECT_EQ(signal_status(), SIGTERM);
  term_->pump(200, 50);
  EXPECT_TRUE(term_->contains("a SAUCE and SYRUP record tagger")) << term_->screen_text();
  EXPECT_TRUE(term_->cursor_visible());
}

TEST_F(TaglinerTerminal, RedirectedStandardOutputGetsNoScreen) {
  make_file(100);
  start_on_form({.capture_stdout = true});
  press_esc();
  EXPECT_EQ(exit_status(), 0);
  // With standard output captured apart from the terminal, it receives no bytes, even though the
  // run draws and exits normally.
  EXPECT_EQ(term_->stdout_data(), "");
}

}  // namespace

// Drawing the answer line and the key legend, read back through a terminal emulator.
#include "tone/answer_line/answer_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tone/answer_line/key_legend.h"
#include "tests/support/emulated_screen.h"
#include "tests/tone/capture_sink.h"

namespace {

using platform::PcKey;
namespace scan = platform::scan;
using testsupport::EmulatedScreen;

// A window on an emulated terminal, with the answer begun after a prompt.
struct Screen {
  // The terminal emulator that every byte reaches; tests read its rows and cursor back, 1-based.
  EmulatedScreen vt;
  tone::CaptureSink sink;
  tone::ScreenWindow console{sink};
  tone::LineState line;
  tone::AnswerView view;
  // Tests clear this before a step, so its size afterwards is what that step alone sent.
  std::string bytes;  // everything sent to the terminal

  // The sink feeds each write both to the emulator and to `bytes`, so what is shown and what was
  // sent come from one stream. The prompt is printed before the line and the view begin, so the
  // answer starts in the cell where the prompt left the cursor.
  Screen(int columns, int rows, int start_row, std::string_view prompt) : vt(columns, rows) {
    sink.to = [this](std::string_view b) {
      vt.feed(b);
      bytes += b;
    };
    console.start({columns, rows}, std::pair{1, start_row});
    console.print_text(prompt);
    tone::start_line(line);
    tone::begin_view(view, console);
  }
  // Keys typed one by one, each shown as the editor shows it.
  void type(const std::vector<PcKey>& keys) {
    // The false passed to feed_key means no more keys are waiting, so every key is drawn at once.
    for (PcKey k : keys) tone::show_step(view, console, line, tone::feed_key(line, k, false));
  }
  void type(std::string_view text) {
    // The cast to uint8_t keeps bytes above 127 from becoming negative codes; scan code 0 marks a
    // plain character.
    for (char ch : text) type({PcKey{static_cast<std::uint8_t>(ch), 0}});
  }
};

// Keys without a character carry 0 and only a scan code; Esc and Backspace carry both.
const PcKey kHome{0, scan::kHome}, kEnd{0, scan::kEnd}, kLeft{0, scan::kLeft},
    kIns{0, scan::kIns}, kEsc{platform::ch::kEsc, scan::kEsc},
    kBackspace{platform::ch::kBackspace, scan::kBackspace},
    kCtrlEnd{0, scan::kCtrlEnd};

TEST(LineView, AnswerFollowsThePromptAndTheCursorFollowsTheIndex) {
  Screen s(80, 25, 3, "Tone? ");
  s.type("440");
  // "Tone? " takes columns 1 to 6, so "440" fills 7 to 9 and the cursor stands at 10; Home moves
  // it to 7, the answer's first cell.
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "Tone? 440");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{10, 3}));
  s.type({kHome});
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{7, 3}));
}

TEST(LineView, ShorterLinesBlankTheCellsNoLongerUsed) {
  struct Case {
    const char* name;
    std::vector<PcKey> keys;
    std::string row;
    int cursor_column;
  };
  // Each case starts from "abcdef" after "> ", cursor at column 9. The Insert case: two Lefts put
  // the cursor on 'e' (column 7), Ins turns on inserting, and 'x' goes before 'e', leaving the
  // cursor at 8. Cells the shorter line leaves must be blanked, or the old characters would still
  // show in the row.
  const std::vector<Case> cases = {
      {"Backspace", {kBackspace}, "> abcde", 8},
      {"Backspace at the start", {kHome, kBackspace}, "> bcdef", 3},
      {"Ctrl+End", {kHome, kCtrlEnd}, ">", 3},
      {"Esc", {kEsc}, ">", 3},
      {"Insert", {kLeft, kLeft, kIns, PcKey{'x', 0}}, "> abcdxef", 8},
  };
  // A fresh screen for each case, so no case starts from another's state.
  for (const Case& c : cases) {
    Screen s(80, 25, 1, "> ");
    s.type("abcdef");
    s.type(c.keys);
    EXPECT_EQ(s.vt.trimmed_row_1based(1), c.row) << c.name;
    EXPECT_EQ(s.vt.cursor_1based(), (std::pair{c.cursor_column, 1})) << c.name;
  }
}

TEST(LineView, LongAnswerWrapsAtTheRightEdge) {
  // With a 5-column prompt in 10 columns, row 1 takes "abcde" and row 2 the other 7, leaving the
  // cursor at column 8.
  Screen s(10, 6, 1, "12345");
  s.type("abcdefghijkl");
  EXPECT_EQ(s.vt.trimmed_row_1based(1), "12345abcde");
  EXPECT_EQ(s.vt.trimmed_row_1based(2), "fghijkl");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{8, 2}));
  // Deleting across the row boundary redraws the second row's start.
  s.type({kHome, PcKey{0, scan::kDel}});
  EXPECT_EQ(s.vt.trimmed_row_1based(1), "12345bcdef");
  EXPECT_EQ(s.vt.trimmed_row_1based(2), "ghijkl");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{6, 1}));
}

TEST(LineView, AnswerOnTheLastRowScrollsTheWindowButNotTheBottomRow) {
  // Rows 4 and below are the window's last row and the bottom row; the 10-column legend is just
  // "1", since a 10-column field for "2" would need 16 columns.
  Screen s(10, 5, 4, "?");
  tone::draw_key_legend(s.console, true);  // something on the bottom row to keep
  // "?" plus 13 characters is 14 cells: row 4 holds 10, and "jklm" needs another row, so the
  // window scrolls once and the first row moves up to row 3, while row 5 stays.
  s.type("abcdefghijklm");
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "?abcdefghi");
  EXPECT_EQ(s.vt.trimmed_row_1based(4), "jklm");
  EXPECT_EQ(s.vt.trimmed_row_1based(5), "1");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{5, 4}));
  // Moving back to the start after the scroll finds the answer where it now stands.
  s.type({kHome});
  // The answer's start moved from (2,4) to (2,3) with the scroll; Home must find it there.
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{2, 3}));
  s.type("X");
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "?Xbcdefghi");
}

TEST(LineView, CursorAfterAFullLastRowIsScrolledIn) {
  Screen s(10, 5, 4, "?");
  // "?" plus 9 fills all 10 cells of row 4; the cursor past the last cell is scrolled onto column
  // 1 of a new row 4, the full row now on row 3.
  s.type("abcdefghi");  // fills row 4 to the last column
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "?abcdefghi");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{1, 4}));
  // The line end after the answer goes to the row just below it, not one further.
  tone::cursor_after_answer(s.view, s.console, s.line.length);
  s.console.new_line();
  EXPECT_EQ(s.console.row(), 4);
  EXPECT_EQ(s.vt.trimmed_row_1based(4), "");
}

TEST(LineView, AnswerLongerThanTheWindowKeepsDrawingItsVisiblePart) {
  // Rows 1 to 3 form the window. 48 characters take 4 full rows plus 8 cells, more than the
  // window, so the start has scrolled away and row 3 shows the last 8.
  Screen s(10, 4, 3, "");
  s.type(std::string(45, 'a') + "bcd");
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "aaaaabcd");
  s.type({kEnd, kBackspace});
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "aaaaabc");
  s.type({kHome, PcKey{0, scan::kDel}});  // its start is off the screen: only the rows shown move
  EXPECT_EQ(s.vt.trimmed_row_1based(3), "aaaabc");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{1, 1}));
}

TEST(LineView, FilledLineOf255WrapsOverFourRows) {
  Screen s(80, 25, 10, "Tone? ");
  std::string answer;
  // Repeating digits let each row's expected slice be checked by its position in the answer.
  for (int i = 0; i < 255; ++i) answer += static_cast<char>('0' + i % 10);
  // 6 + 255 is 261 cells: 74 on row 10, 80 on rows 11 and 12, 21 on row 13. The extra 'x' does not
  // show, since the line is full, and the cursor stands at 22.
  s.type(answer + "x");
  EXPECT_EQ(s.vt.trimmed_row_1based(10), "Tone? " + answer.substr(0, 74));
  EXPECT_EQ(s.vt.trimmed_row_1based(11), answer.substr(74, 80));
  EXPECT_EQ(s.vt.trimmed_row_1based(12), answer.substr(154, 80));
  EXPECT_EQ(s.vt.trimmed_row_1based(13), answer.substr(234));
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{22, 13}));
}

TEST(LineView, CursorShapeFollowsTheMode) {
  Screen s(80, 25, 1, "");
  tone::show_cursor_shape(s.view, s.console, tone::shape_for_mode(false));
  // ESC [ n q is the DECSCUSR cursor-style sequence: 4 is a steady underline, 2 a steady block.
  EXPECT_NE(s.bytes.find("\x1b[4 q"), std::string::npos) << "underline while replacing";
  s.bytes.clear();
  s.type({kIns});
  EXPECT_NE(s.bytes.find("\x1b[2 q"), std::string::npos) << "the fuller shape while inserting";
  s.bytes.clear();
  s.type("ab");
  // Searching for " q" catches any shape sequence at all.
  EXPECT_EQ(s.bytes.find(" q"), std::string::npos) << "no shape sent when the mode stays";
}

TEST(LineView, BytesSentForAKeyDoNotGrowWithTheLine) {
  // A fresh screen per length; at 200 the answer already wraps to a third row, yet one more key
  // must cost the same bytes as at 20, so only what changed is sent.
  auto bytes_for_one_more = [](std::size_t length) {
    Screen s(80, 25, 1, "Tone? ");
    s.type(std::string(length, 'a'));
    s.bytes.clear();
    s.type("b");
    return s.bytes.size();
  };
  EXPECT_EQ(bytes_for_one_more(20), bytes_for_one_more(200));
}

TEST(LineView, PastedCharactersAreDrawnSixteenAtATime) {
  Screen s(80, 25, 1, "Tone? ");
  const std::string pasted(200, '7');
  unsigned drawn = 0;  // steps that sent anything to the terminal
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const PcKey key{static_cast<std::uint8_t>(pasted[i]), 0};
    const std::size_t before = s.bytes.size();
    // True for every character but the last says more keys are waiting; then the view draws once
    // every 16 characters and at the last, 200 giving (200 + 15) / 16 = 13 drawing steps.
    tone::show_step(s.view, s.console, s.line, tone::feed_key(s.line, key, i + 1 < pasted.size()));
    if (s.bytes.size() != before) ++drawn;
  }
  EXPECT_EQ(drawn, (200u + 15) / 16);
  EXPECT_EQ(s.vt.trimmed_row_1based(1), "Tone? " + pasted.substr(0, 74));
  // 206 cells: 74 on row 1, 80 on row 2, 46 on row 3, cursor at 47.
  EXPECT_EQ(s.vt.trimmed_row_1based(3), pasted.substr(154));
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{47, 3}));
}

TEST(KeyLegend, OneFieldForEveryEightColumns) {
  // Ten fields, each number left-aligned in 8 columns.
  std::string eighty;
  for (int k = 1; k <= 10; ++k) {
    std::string field = std::to_string(k);
    eighty += field + std::string(8 - field.size(), ' ');
  }
  EXPECT_EQ(tone::key_legend_text(80), eighty);
  // Columns short of a whole field are blanks: 20 gives two fields and 4 spaces, and 7 gives no
  // field at all.
  EXPECT_EQ(tone::key_legend_text(20), "1       2           ");
  EXPECT_EQ(tone::key_legend_text(7), "       ");
}

TEST(KeyLegend, ShownAndHiddenOnTheBottomRowWithTheCursorKept) {
  // After "Tone? 44" the cursor is at (9,5); drawing or blanking row 25 must put it back there, so
  // the next key lands right after.
  Screen s(80, 25, 5, "Tone? ");
  s.type("44");
  tone::draw_key_legend(s.console, true);
  EXPECT_EQ(s.vt.trimmed_row_1based(25),
            "1       2       3       4       5       6       7       8       9       10");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{9, 5}));
  s.type("0");
  EXPECT_EQ(s.vt.trimmed_row_1based(5), "Tone? 440");
  tone::draw_key_legend(s.console, false);
  EXPECT_EQ(s.vt.trimmed_row_1based(25), "");
  EXPECT_EQ(s.vt.cursor_1based(), (std::pair{10, 5}));
}

}  // namespace

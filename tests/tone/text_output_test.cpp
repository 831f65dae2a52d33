// The text output: exact bytes on a stream, and on a screen as a terminal emulator shows them
// (the text window, wrapping, scrolling, the untouched bottom row, the cursor).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/emulated_screen.h"
#include "tests/tone/capture_sink.h"
#include "tone/screen_window.h"
#include "tone/text_stream.h"

namespace tone {
namespace {

using testsupport::EmulatedScreen;

// ---- stream ----

struct StreamConsole {
  std::string out;
  CaptureSink sink{[this](std::string_view bytes) { out += bytes; }};
  TextStream console{sink};
};

TEST(StreamConsole, LinesEndInCrLfAndTextIsUtf8) {
  StreamConsole s;
  s.console.print_line(" ");
  s.console.print_line("hF\xFAQuB\xFAoRB");
  s.console.print_line("");
  s.console.print_text("a\nb");
  s.console.new_line();
  EXPECT_EQ(s.out, " \r\nhF\xC2\xB7QuB\xC2\xB7oRB\r\n\r\na\r\nb\r\n");
}

TEST(StreamConsole, ColumnCountsBytesSinceTheLastLineEnd) {
  StreamConsole s;
  const std::string seventy(70, 'a');
  s.console.print_text(seventy);
  s.console.print_line(std::string(11, 'b'));  // 11 > 80 - 71 + 1: a line end first
  s.console.print_text(seventy);
  s.console.print_line(std::string(10, 'c'));  // fits exactly
  const std::string long_line(100, 'd');
  s.console.print_line(long_line);  // at column 1: no line end first, and no wrap
  EXPECT_EQ(s.out, seventy + "\r\n" + std::string(11, 'b') + "\r\n" + seventy +
                       std::string(10, 'c') + "\r\n" + long_line + "\r\n");
}

// ---- screen ----

struct ScreenConsole {
  EmulatedScreen view;
  CaptureSink sink{[this](std::string_view bytes) { view.feed(bytes); }};
  ScreenWindow console{sink};
  ScreenConsole(int columns = 80, int rows = 25) : view(columns, rows) {}
  // The emulator's cursor where the console says its cursor is.
  void expect_cursor_synced(const char* where) {
    const std::pair<int, int> expected{std::min(console.column(), console.columns()),
                                       console.row()};
    EXPECT_EQ(view.cursor_1based(), expected) << where << "\n" << view.screen_text();
  }
};

TEST(ScreenConsole, StartsAtTheCursorBelowTheShellPrompt) {
  ScreenConsole s;
  s.view.feed("$ ls\r\nfile\r\n$ px-beep\r\n");  // the cursor is now in column 1 of row 4
  s.console.start({80, 25}, std::pair{1, 4});
  EXPECT_FALSE(s.view.cursor_visible());
  s.console.print_line(" ");
  s.console.print_line("hF\xFAQuB\xFAoRB");
  EXPECT_EQ(s.view.trimmed_row_1based(3), "$ px-beep");
  EXPECT_EQ(s.view.trimmed_row_1based(5), "hF·QuB·oRB");
  EXPECT_EQ(s.console.row(), 6);
  s.expect_cursor_synced("after two lines");
}

TEST(ScreenConsole, OnTheBottomRowTheWindowScrollsOnceAndTheBottomRowStays) {
  ScreenConsole s;
  for (int r = 1; r <= 25; ++r) s.view.feed("row " + std::to_string(r) + (r < 25 ? "\r\n" : ""));
  s.console.start({80, 25}, std::pair{7, 25});
  EXPECT_EQ(s.view.trimmed_row_1based(1), "row 2");
  EXPECT_EQ(s.view.trimmed_row_1based(23), "row 24");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "");
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
  s.console.print_text("first");
  EXPECT_EQ(s.view.trimmed_row_1based(23), "row 24");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "      first") << "starts in the column the shell left";
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
  s.expect_cursor_synced("after the first text");
  s.console.new_line();  // on the window's last row: the window scrolls, the bottom row stays
  EXPECT_EQ(s.view.trimmed_row_1based(23), "      first");
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
}

TEST(ScreenConsole, WithoutAnAnswerFromTheTerminalItStartsAsOnTheBottomRow) {
  ScreenConsole s;
  s.console.start({80, 25}, std::nullopt);
  EXPECT_EQ(s.console.row(), 24);
  EXPECT_EQ(s.console.column(), 1);
}

TEST(ScreenConsole, TextScrollsRowsAboveTheBottomRowOnly) {
  ScreenConsole s;
  s.view.feed("\x1b[25;1Hlegend row");
  s.console.start({80, 25}, std::pair{1, 1});
  for (int i = 1; i <= 30; ++i) s.console.print_line("line " + std::to_string(i));
  EXPECT_EQ(s.view.trimmed_row_1based(25), "legend row") << s.view.screen_text();
  EXPECT_EQ(s.view.trimmed_row_1based(24), "") << "the new last row of the window is blank";
  EXPECT_EQ(s.view.trimmed_row_1based(23), "line 30");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "line 8");
  EXPECT_EQ(s.console.scrolls(), 7u);
  s.expect_cursor_synced("after scrolling");
}

TEST(ScreenConsole, ALineThatDoesNotFitStartsOnANewRowAndLongOnesWrap) {
  ScreenConsole s;
  s.console.start({80, 25}, std::pair{1, 1});
  s.console.print_text(std::string(74, '.'));  // cursor in column 75: 6 columns left
  s.console.print_line("sixsix");              // fits exactly
  s.console.print_text(std::string(74, '.'));
  s.console.print_line("seven!!");  // does not: a new row first
  EXPECT_EQ(s.view.trimmed_row_1based(1), std::string(74, '.') + "sixsix");
  EXPECT_EQ(s.view.trimmed_row_1based(2), std::string(74, '.'));
  EXPECT_EQ(s.view.trimmed_row_1based(3), "seven!!");
  const std::string hundred = std::string(80, 'x') + std::string(20, 'y');
  s.console.print_line(hundred);  // at column 1: wraps at the right edge
  EXPECT_EQ(s.view.trimmed_row_1based(4), std::string(80, 'x'));
  EXPECT_EQ(s.view.trimmed_row_1based(5), std::string(20, 'y'));
  EXPECT_EQ(s.console.row(), 6);
  // A row filled to its last cell leaves the cursor after it; the next byte wraps.
  s.console.print_text(std::string(80, 'z'));
  EXPECT_EQ(s.console.column(), 81);
  EXPECT_EQ(s.console.row(), 6);
  s.expect_cursor_synced("after a full row");
  s.console.print_text("w");
  EXPECT_EQ(s.view.trimmed_row_1based(7), "w");
}

TEST(ScreenConsole, CarriageReturnAndLineFeedInTextAreLineEnds) {
  ScreenConsole s;
  s.console.start({80, 25}, std::pair{1, 1});
  s.console.print_text("a\rb\nc");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "a");
  EXPECT_EQ(s.view.trimmed_row_1based(2), "b");
  EXPECT_EQ(s.view.trimmed_row_1based(3), "c");
}

TEST(ScreenConsole, ControlBytesShowAsGlyphs) {
  ScreenConsole s;
  s.console.start({80, 25}, std::pair{1, 1});
  s.console.print_text("\x01\x07\x1b");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "☺•←");
}

TEST(ScreenConsole, FinishGivesTheTerminalBackWithTheCursorWhereOutputLeftIt) {
  ScreenConsole s;
  s.view.feed("\x1b[25;1Hbottom");
  s.console.start({80, 25}, std::pair{1, 23});
  s.console.print_line("last");
  ASSERT_EQ(s.console.row(), 24);
  s.console.finish();
  EXPECT_TRUE(s.view.cursor_visible());
  EXPECT_EQ(s.view.cursor_1based(), (std::pair{1, 24}));
  // The whole screen scrolls again: two line feeds from row 24 move the bottom row up.
  s.view.feed("\n\n");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "bottom") << s.view.screen_text();
}

TEST(ScreenConsole, AnswerCursorShowsOnlyWhileAsked) {
  ScreenConsole s;
  s.console.start({80, 25}, std::pair{1, 1});
  s.console.show_cursor(platform::CursorShape::Underline);
  EXPECT_TRUE(s.view.cursor_visible());
  s.console.show_cursor(platform::CursorShape::Hidden);
  EXPECT_FALSE(s.view.cursor_visible());
}

TEST(ScreenConsole, ResizeKeepsTheCursorInsideTheNewWindow) {
  ScreenConsole s(80, 25);
  s.console.start({80, 25}, std::pair{1, 24});
  s.console.resize({60, 10});
  EXPECT_EQ(s.console.row(), 9);
  EXPECT_EQ(s.console.columns(), 60);
}

}  // namespace
}  // namespace tone

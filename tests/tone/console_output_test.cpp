// The console text output: exact bytes on a stream, and on a screen as a terminal emulator
// shows them (the text window, wrapping, scrolling, the untouched bottom row, the cursor).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/emulated_screen.h"
#include "tests/tone/capture_sink.h"
#include "tone/console_output.h"

namespace tone {
namespace {

using testsupport::EmulatedScreen;

// ---- stream ----

struct StreamConsole {
  std::string out;
  CaptureSink sink{[this](std::string_view bytes) { out += bytes; }};
  Console console;
  StreamConsole() {
    console.sink = &sink;
    start_stream(console);
  }
};

TEST(StreamConsole, LinesEndInCrLfAndTextIsUtf8) {
  StreamConsole s;
  print_line(s.console, " ");
  print_line(s.console, "hF\xFAQuB\xFAoRB");
  print_line(s.console, "");
  print_text(s.console, "a\nb");
  new_line(s.console);
  EXPECT_EQ(s.out, " \r\nhF\xC2\xB7QuB\xC2\xB7oRB\r\n\r\na\r\nb\r\n");
}

TEST(StreamConsole, ColumnCountsBytesSinceTheLastLineEnd) {
  StreamConsole s;
  const std::string seventy(70, 'a');
  print_text(s.console, seventy);
  print_line(s.console, std::string(11, 'b'));  // 11 > 80 - 71 + 1: a line end first
  print_text(s.console, seventy);
  print_line(s.console, std::string(10, 'c'));  // fits exactly
  const std::string long_line(100, 'd');
  print_line(s.console, long_line);  // at column 1: no line end first, and no wrap
  EXPECT_EQ(s.out, seventy + "\r\n" + std::string(11, 'b') + "\r\n" + seventy +
                       std::string(10, 'c') + "\r\n" + long_line + "\r\n");
}

// ---- screen ----

struct ScreenConsole {
  EmulatedScreen view;
  CaptureSink sink{[this](std::string_view bytes) { view.feed(bytes); }};
  Console console;
  ScreenConsole(int columns = 80, int rows = 25) : view(columns, rows) {
    console.sink = &sink;
  }
  // The emulator's cursor where the console says its cursor is.
  void expect_cursor_synced(const char* where) {
    const std::pair<int, int> expected{std::min(console.column, console.columns), console.row};
    EXPECT_EQ(view.cursor_1based(), expected) << where << "\n" << view.screen_text();
  }
};

TEST(ScreenConsole, StartsAtTheCursorBelowTheShellPrompt) {
  ScreenConsole s;
  s.view.feed("$ ls\r\nfile\r\n$ px-beep\r\n");  // the cursor is now in column 1 of row 4
  start_screen(s.console, {80, 25}, std::pair{1, 4});
  EXPECT_FALSE(s.view.cursor_visible());
  print_line(s.console, " ");
  print_line(s.console, "hF\xFAQuB\xFAoRB");
  EXPECT_EQ(s.view.trimmed_row_1based(3), "$ px-beep");
  EXPECT_EQ(s.view.trimmed_row_1based(5), "hF·QuB·oRB");
  EXPECT_EQ(s.console.row, 6);
  s.expect_cursor_synced("after two lines");
}

TEST(ScreenConsole, OnTheBottomRowTheWindowScrollsOnceAndTheBottomRowStays) {
  ScreenConsole s;
  for (int r = 1; r <= 25; ++r) s.view.feed("row " + std::to_string(r) + (r < 25 ? "\r\n" : ""));
  start_screen(s.console, {80, 25}, std::pair{7, 25});
  EXPECT_EQ(s.view.trimmed_row_1based(1), "row 2");
  EXPECT_EQ(s.view.trimmed_row_1based(23), "row 24");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "");
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
  print_text(s.console, "first");
  EXPECT_EQ(s.view.trimmed_row_1based(23), "row 24");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "      first") << "starts in the column the shell left";
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
  s.expect_cursor_synced("after the first text");
  new_line(s.console);  // on the window's last row: the window scrolls, the bottom row stays
  EXPECT_EQ(s.view.trimmed_row_1based(23), "      first");
  EXPECT_EQ(s.view.trimmed_row_1based(25), "row 25");
}

TEST(ScreenConsole, WithoutAnAnswerFromTheTerminalItStartsAsOnTheBottomRow) {
  ScreenConsole s;
  start_screen(s.console, {80, 25}, std::nullopt);
  EXPECT_EQ(s.console.row, 24);
  EXPECT_EQ(s.console.column, 1);
}

TEST(ScreenConsole, TextScrollsRowsAboveTheBottomRowOnly) {
  ScreenConsole s;
  s.view.feed("\x1b[25;1Hlegend row");
  start_screen(s.console, {80, 25}, std::pair{1, 1});
  for (int i = 1; i <= 30; ++i) print_line(s.console, "line " + std::to_string(i));
  EXPECT_EQ(s.view.trimmed_row_1based(25), "legend row") << s.view.screen_text();
  EXPECT_EQ(s.view.trimmed_row_1based(24), "") << "the new last row of the window is blank";
  EXPECT_EQ(s.view.trimmed_row_1based(23), "line 30");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "line 8");
  EXPECT_EQ(s.console.scrolls, 7u);
  s.expect_cursor_synced("after scrolling");
}

TEST(ScreenConsole, ALineThatDoesNotFitStartsOnANewRowAndLongOnesWrap) {
  ScreenConsole s;
  start_screen(s.console, {80, 25}, std::pair{1, 1});
  print_text(s.console, std::string(74, '.'));  // cursor in column 75: 6 columns left
  print_line(s.console, "sixsix");              // fits exactly
  print_text(s.console, std::string(74, '.'));
  print_line(s.console, "seven!!");  // does not: a new row first
  EXPECT_EQ(s.view.trimmed_row_1based(1), std::string(74, '.') + "sixsix");
  EXPECT_EQ(s.view.trimmed_row_1based(2), std::string(74, '.'));
  EXPECT_EQ(s.view.trimmed_row_1based(3), "seven!!");
  const std::string hundred = std::string(80, 'x') + std::string(20, 'y');
  print_line(s.console, hundred);  // at column 1: wraps at the right edge
  EXPECT_EQ(s.view.trimmed_row_1based(4), std::string(80, 'x'));
  EXPECT_EQ(s.view.trimmed_row_1based(5), std::string(20, 'y'));
  EXPECT_EQ(s.console.row, 6);
  // A row filled to its last cell leaves the cursor after it; the next byte wraps.
  print_text(s.console, std::string(80, 'z'));
  EXPECT_EQ(s.console.column, 81);
  EXPECT_EQ(s.console.row, 6);
  s.expect_cursor_synced("after a full row");
  print_text(s.console, "w");
  EXPECT_EQ(s.view.trimmed_row_1based(7), "w");
}

TEST(ScreenConsole, CarriageReturnAndLineFeedInTextAreLineEnds) {
  ScreenConsole s;
  start_screen(s.console, {80, 25}, std::pair{1, 1});
  print_text(s.console, "a\rb\nc");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "a");
  EXPECT_EQ(s.view.trimmed_row_1based(2), "b");
  EXPECT_EQ(s.view.trimmed_row_1based(3), "c");
}

TEST(ScreenConsole, ControlBytesShowAsGlyphs) {
  ScreenConsole s;
  start_screen(s.console, {80, 25}, std::pair{1, 1});
  print_text(s.console, "\x01\x07\x1b");
  EXPECT_EQ(s.view.trimmed_row_1based(1), "☺•←");
}

TEST(ScreenConsole, FinishGivesTheTerminalBackWithTheCursorWhereOutputLeftIt) {
  ScreenConsole s;
  s.view.feed("\x1b[25;1Hbottom");
  start_screen(s.console, {80, 25}, std::pair{1, 23});
  print_line(s.console, "last");
  ASSERT_EQ(s.console.row, 24);
  finish_screen(s.console);
  EXPECT_TRUE(s.view.cursor_visible());
  EXPECT_EQ(s.view.cursor_1based(), (std::pair{1, 24}));
  // The whole screen scrolls again: two line feeds from row 24 move the bottom row up.
  s.view.feed("\n\n");
  EXPECT_EQ(s.view.trimmed_row_1based(24), "bottom") << s.view.screen_text();
}

TEST(ScreenConsole, AnswerCursorShowsOnlyWhileAsked) {
  ScreenConsole s;
  start_screen(s.console, {80, 25}, std::pair{1, 1});
  show_cursor(s.console, platform::CursorShape::Underline);
  EXPECT_TRUE(s.view.cursor_visible());
  show_cursor(s.console, platform::CursorShape::Hidden);
  EXPECT_FALSE(s.view.cursor_visible());
}

TEST(ScreenConsole, ResizeKeepsTheCursorInsideTheNewWindow) {
  ScreenConsole s(80, 25);
  start_screen(s.console, {80, 25}, std::pair{1, 24});
  resize_screen(s.console, {60, 10});
  EXPECT_EQ(s.console.row, 9);
  EXPECT_EQ(s.console.columns, 60);
}

}  // namespace
}  // namespace tone

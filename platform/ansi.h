// The few terminal control sequences (ECMA-48 / DEC VT, as xterm, the Linux console and rxvt
// understand them) that screen writers need, so none of them is spelled out by hand elsewhere.
// Positions here are the terminal's own: 1-based column and row.
#pragma once

#include <string>
#include <string_view>

namespace platform::ansi {

inline constexpr std::string_view kResetAttributes = "\x1b[0m";            // SGR 0
inline constexpr std::string_view kShowCursor = "\x1b[?25h";                // DECTCEM set
inline constexpr std::string_view kHideCursor = "\x1b[?25l";                // DECTCEM reset
inline constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";         // DECSCUSR 0
inline constexpr std::string_view kSaveCursor = "\x1b" "7";                 // DECSC
inline constexpr std::string_view kRestoreCursor = "\x1b" "8";              // DECRC
inline constexpr std::string_view kClearScreen = "\x1b[2J";                 // ED 2, cursor stays
inline constexpr std::string_view kCursorPositionQuery = "\x1b[6n";         // DSR 6: CSI r;c R
// DECSTBM with no parameters: the whole screen scrolls again. Like every DECSTBM it sends the
// cursor home, so it is wrapped in save and restore to leave the cursor where it was.
inline constexpr std::string_view kResetScrollRegionKeepCursor = "\x1b" "7\x1b[r\x1b" "8";

// CUP: the cursor to a 1-based column and row (the shortest form for column 1 or home).
std::string move_cursor(int column, int row);
// DECSTBM: only rows top..bottom (1-based, inclusive) scroll; line feed at `bottom` and SU
// scroll that region alone. The cursor goes to column 1, row 1 (the terminal does this).
std::string set_scroll_region(int top, int bottom);
// SU: the scroll region moves up `lines` rows; new rows at its bottom are blank in the
// current background colour. The cursor stays.
std::string scroll_up(int lines);
// CUU, CUD, CUF, CUB: relative moves that stop at the screen's (or region's) edge and never
// scroll. A count below 1 gives nothing.
std::string cursor_up(int count);
std::string cursor_down(int count);
std::string cursor_forward(int count);
std::string cursor_back(int count);

}  // namespace platform::ansi

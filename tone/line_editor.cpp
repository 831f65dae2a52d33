#include "tone/line_editor.h"

#include <algorithm>
#include <string>

#include "platform/terminal.h"
#include "tone/key_legend.h"
#include "tone/line_view.h"
#include "tone/program_end.h"
#include "tone/program_error.h"

namespace tone {

namespace {

using platform::InputEvent;
using platform::PcKey;

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::string_view kBell = "\a";
// A zero byte is what Ctrl+2 (Ctrl+@) types: the key that has no character and scan code 3.
constexpr PcKey kCtrl2{0, 3};

// ---- the keys ----

// A redirected input's byte as a key of the table. The table tells a key without a character
// by its zero character, and a zero byte is Ctrl+2's, not Ctrl+Break's.
PcKey key_for_byte(std::uint8_t byte) { return byte == 0 ? kCtrl2 : PcKey{byte, 0}; }

// ---- showing the answer ----

struct Answer {
  LineState& line;
  AnswerView view;
};

void beep(ProgramState& s) {
  Console* screen = s.answer_screen();
  if (!screen) return;  // no bell in a redirected output
  if (s.wait_silent) s.wait_silent();
  send_raw(*screen, kBell);
}

void show(ProgramState& s, Answer& a, const LineEffects& e) {
  for (int i = 0; i < e.beeps; ++i) beep(s);
  Console* screen = s.answer_screen();
  if (!screen) return;
  if (e.text_changed() || e.cursor_moved) {
    draw_answer(*screen, a.view, a.line.text(), e.changed_from, a.line.cursor);
  }
  if (e.mode_changed) {
    show_cursor(*screen, a.line.insert_mode ? platform::CursorShape::HalfBlock
                                            : platform::CursorShape::Underline);
  }
}

// The line has ended (Enter, a break or the end of the input): a redirected standard output
// gets the answer as it stands.
void echo_to_stream(ProgramState& s, const LineState& line) {
  if (s.text.kind == ConsoleKind::Stream) print_text(s.text, line.text());
}

void hide_cursor(ProgramState& s) {
  if (Console* screen = s.answer_screen()) show_cursor(*screen, platform::CursorShape::Hidden);
}

[[noreturn]] void stop_at_break(ProgramState& s, Answer& a) {
  if (Console* screen = s.answer_screen()) {
    draw_answer(*screen, a.view, a.line.text(), kUnchanged, a.line.length);
  }
  echo_to_stream(s, a.line);
  throw BreakRequest{};
}

[[noreturn]] void stop_at_end_of_input(ProgramState& s, Answer& a) {
  echo_to_stream(s, a.line);
  if (s.input_redirected) throw ProgramError(kErrInputPastEnd);
  throw StopRequest{0};  // the terminal has gone
}

// One key: true when the line is accepted.
bool take_key(ProgramState& s, Answer& a, PcKey key) {
  LineEffects effects;
  switch (classify_input_byte(key.ch, s.after_carriage_return)) {
    case InputByte::Swallow: return false;
    case InputByte::LineEnd: return true;
    case InputByte::Key: effects = apply_key(a.line, key_for_byte(key.ch)); break;
  }
  show(s, a, effects);
  if (effects.outcome == LineOutcome::Break) stop_at_break(s, a);
  return effects.outcome == LineOutcome::Accepted;
}

// ---- the terminal's keys: the whole key table ----

// The answer typed at the terminal, and where it is shown (no screen: the answer is only
// echoed to a redirected standard output when its line ends).
struct TerminalAnswer {
  LineState& line;
  Console* screen;
  LineView view;
};

void toggle_key_legend(ProgramState& s, Console* screen) {
  s.key_legend_shown = !s.key_legend_shown;
  if (screen) draw_key_legend(*screen, s.key_legend_shown);
}

// The screen first, then the beeps: a beep may wait for a sounding tone to end.
void show_step_on_terminal(ProgramState& s, TerminalAnswer& a, const LineEffects& e) {
  if (a.screen) show_step(a.view, *a.screen, a.line, e);
  for (int i = 0; i < e.legend_toggles; ++i) toggle_key_legend(s, a.screen);
  for (int i = 0; i < e.beeps; ++i) beep(s);
}

// The line has ended: the cursor goes after the answer, where a line end or "*Break*"
// follows it, and is hidden again.
void leave_answer(ProgramState& s, TerminalAnswer& a) {
  if (a.screen) {
    cursor_after_answer(a.view, *a.screen, a.line.length);
    show_cursor_shape(a.view, *a.screen, platform::CursorShape::Hidden);
  }
  echo_to_stream(s, a.line);
}

// Keys typed at the terminal. Characters that arrive while further keys already wait (a paste,
// fast typing during a redraw) are gathered and put in with one redraw.
void edit_line_from_keys(ProgramState& s, LineState& line) {
  TerminalAnswer a{line, s.answer_screen(), {}};
  if (a.screen) {
    // A prompt that filled its row to the last cell has the answer begin on the next row.
    settle_cursor(*a.screen);
    begin_view(a.view, *a.screen);
    show_cursor_shape(a.view, *a.screen, shape_for_mode(line.insert_mode));
  }
  for (;;) {
    PcKey key;
    switch (s.keys->read_key(&key)) {
      case InputEvent::Key: {
        const LineEffects effects = feed_key(line, key, s.keys->key_waiting());
        show_step_on_terminal(s, a, effects);
        if (effects.outcome == LineOutcome::Editing) break;
        leave_answer(s, a);
        // The break report empties the type-ahead and writes "*Break*" at the cursor.
        if (effects.outcome == LineOutcome::Break) throw BreakRequest{};
        if (s.answer_on_terminal) new_line(s.answer_terminal);
        return;
      }
      case InputEvent::End:  // the terminal has gone
        leave_answer(s, a);
        throw StopRequest{0};
      case InputEvent::Signal:
        throw StopRequest{platform::TerminalSession::pending_signal()};
      case InputEvent::Resize:
        if (a.screen && s.terminal) {
          resize_screen(*a.screen, s.terminal->size());
          if (s.key_legend_shown) draw_key_legend(*a.screen, true);
        }
        break;
      case InputEvent::Timeout:
        break;
    }
  }
}

}  // namespace

InputByte classify_input_byte(std::uint8_t byte, bool& after_carriage_return) {
  const bool swallow = byte == kLineFeed && after_carriage_return;
  after_carriage_return = byte == kCarriageReturn;
  if (swallow) return InputByte::Swallow;
  if (byte == kCarriageReturn || byte == kLineFeed) return InputByte::LineEnd;
  return InputByte::Key;
}

AnswerView begin_answer(const Console& c) {
  AnswerView v;
  v.start_column = c.column;
  v.start_row = c.row;
  v.scrolls_at_start = c.scrolls;
  return v;
}

std::pair<int, int> answer_place(const Console& c, const AnswerView& v, std::size_t index) {
  const long top = v.start_row - static_cast<long>(c.scrolls - v.scrolls_at_start);
  const long offset = v.start_column - 1 + static_cast<long>(index);
  int column = static_cast<int>(offset % c.columns) + 1;
  long row = top + offset / c.columns;
  const int last_row = c.rows - 1;
  if (row > last_row && column == 1 && index > 0) {
    column = c.columns + 1;
    --row;
  }
  return {column, static_cast<int>(std::clamp<long>(row, 1, last_row))};
}

void draw_answer(Console& c, AnswerView& v, std::string_view text, std::size_t changed_from,
                 std::size_t cursor) {
  if (changed_from != kUnchanged) {
    const std::size_t from = std::min(changed_from, std::max(text.size(), v.shown));
    const auto [column, row] = answer_place(c, v, from);
    move_cursor(c, column, row);
    if (from < text.size()) print_text(c, text.substr(from));
    const std::size_t blank_from = std::max(from, text.size());
    if (v.shown > blank_from) print_text(c, std::string(v.shown - blank_from, ' '));
    v.shown = text.size();
  }
  const auto [column, row] = answer_place(c, v, cursor);
  move_cursor(c, column, row);
}

void edit_line(ProgramState& s, LineState& line) {
  start_line(line);
  if (!s.input_redirected) {
    edit_line_from_keys(s, line);
    return;
  }
  Console* screen = s.answer_screen();
  // A prompt that filled its row to the last cell has the answer begin on the next row.
  if (screen) settle_cursor(*screen);
  Answer a{line, screen ? begin_answer(*screen) : AnswerView{}};
  if (screen) show_cursor(*screen, platform::CursorShape::Underline);
  for (;;) {
    PcKey key;
    switch (s.keys->read_key(&key)) {
      case InputEvent::Key:
        if (take_key(s, a, key)) {
          hide_cursor(s);
          echo_to_stream(s, a.line);
          if (s.answer_on_terminal) new_line(s.answer_terminal);
          return;
        }
        break;
      case InputEvent::End:
        stop_at_end_of_input(s, a);
      case InputEvent::Signal:
        throw StopRequest{platform::TerminalSession::pending_signal()};
      case InputEvent::Resize:
        if (screen && s.terminal) resize_screen(*screen, s.terminal->size());
        break;
      case InputEvent::Timeout:
        break;
    }
  }
}

}  // namespace tone

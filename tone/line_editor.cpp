#include "tone/line_editor.h"

#include "platform/key_input.h"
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
constexpr PcKey kEnter{kCarriageReturn, 0};
// A zero byte is what Ctrl+2 (Ctrl+@) types: the key that has no character and scan code 3.
constexpr PcKey kCtrl2{0, 3};

// ---- showing the answer ----

// The answer, and where it is shown (no screen: it is only echoed to a redirected standard
// output when its line ends).
struct Answer {
  LineState& line;
  Console* screen;
  LineView view;
};

void beep(ProgramState& s) {
  Console* screen = s.answer_screen();
  if (!screen) return;  // no bell in a redirected output
  if (s.wait_silent) s.wait_silent();
  send_raw(*screen, kBell);
}

void toggle_key_legend(ProgramState& s, Console* screen) {
  s.key_legend_shown = !s.key_legend_shown;
  if (screen) draw_key_legend(*screen, s.key_legend_shown);
}

// The screen first, then the beeps: a beep may wait for a sounding tone to end.
void show_step_on_screen(ProgramState& s, Answer& a, const LineEffects& e) {
  if (a.screen) show_step(a.view, *a.screen, a.line, e);
  for (int i = 0; i < e.legend_toggles; ++i) toggle_key_legend(s, a.screen);
  for (int i = 0; i < e.beeps; ++i) beep(s);
}

// The line has ended (Enter, a break, the end of the input): the cursor goes after the answer,
// where a line end, "*Break*" or a report follows it, and is hidden again; a redirected
// standard output gets the answer as it stands.
void leave_answer(ProgramState& s, Answer& a) {
  if (a.screen) {
    cursor_after_answer(a.view, *a.screen, a.line.length);
    show_cursor_shape(a.view, *a.screen, platform::CursorShape::Hidden);
  }
  if (s.text.kind == ConsoleKind::Stream) print_text(s.text, a.line.text());
}

// ---- the keys ----

// A redirected input's byte as a key of the table. The table tells a key without a character
// by its zero character, and a zero byte is Ctrl+2's, not Ctrl+Break's.
PcKey key_for_byte(std::uint8_t byte) { return byte == 0 ? kCtrl2 : PcKey{byte, 0}; }

// One byte of a redirected input: a line end, the LF of a CR LF, or a key of the table.
LineEffects byte_step(ProgramState& s, LineState& line, PcKey key) {
  switch (classify_input_byte(key.ch, s.after_carriage_return)) {
    case InputByte::Swallow: return {};
    case InputByte::LineEnd: return apply_key(line, kEnter);
    case InputByte::Key: break;
  }
  return apply_key(line, key_for_byte(key.ch));
}

// One key typed at the terminal. Characters that arrive while further keys already wait (a
// paste, fast typing during a redraw) are gathered and put in with one redraw.
LineEffects terminal_step(ProgramState& s, LineState& line, PcKey key) {
  return feed_key(line, key, s.keys->key_waiting());
}

}  // namespace

InputByte classify_input_byte(std::uint8_t byte, bool& after_carriage_return) {
  const bool swallow = byte == kLineFeed && after_carriage_return;
  after_carriage_return = byte == kCarriageReturn;
  if (swallow) return InputByte::Swallow;
  if (byte == kCarriageReturn || byte == kLineFeed) return InputByte::LineEnd;
  return InputByte::Key;
}

void edit_line(ProgramState& s, LineState& line) {
  start_line(line);
  Answer a{line, s.answer_screen(), {}};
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
        const LineEffects effects =
            s.input_redirected ? byte_step(s, line, key) : terminal_step(s, line, key);
        show_step_on_screen(s, a, effects);
        if (effects.outcome == LineOutcome::Editing) break;
        leave_answer(s, a);
        // The break report empties the type-ahead and writes "*Break*" at the cursor.
        if (effects.outcome == LineOutcome::Break) throw BreakRequest{};
        if (s.answer_on_terminal()) new_line(s.answer_terminal);
        return;
      }
      case InputEvent::End:
        leave_answer(s, a);
        if (s.input_redirected) throw ProgramError(kErrInputPastEnd);
        throw StopRequest{0};  // the terminal has gone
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

}  // namespace tone

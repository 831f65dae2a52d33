#include "tone/answer_line/answer_input.h"

#include <span>

#include "tone/answer_line/answer_view.h"
#include "tone/answer_line/key_legend.h"
#include "tone/program_error.h"

namespace tone {

namespace {

using platform::InputEvent;
using platform::PcKey;
namespace ch = platform::ch;
namespace scan = platform::scan;

constexpr std::string_view kBell = "\a";
constexpr PcKey kEnter{ch::kCarriageReturn, 0};
// A zero byte is what Ctrl+2 (Ctrl+@) types: the key that has no character and scan code 3.
constexpr PcKey kCtrl2{0, scan::kCtrl2};

// ---- showing the answer ----

// The answer, and how it is drawn on the window (when there is one).
struct Answer {
  LineState& line;
  AnswerView view;
};

void beep(AnswerLine& a) {
  if (!a.screen.window) return;  // no bell in a redirected output
  a.beeper.wait_silent();
  a.screen.window->send_raw(kBell);
}

void toggle_key_legend(AnswerLine& a) {
  a.memory.key_legend_shown = !a.memory.key_legend_shown;
  if (a.screen.window) draw_key_legend(*a.screen.window, a.memory.key_legend_shown);
}

// The screen first, then the beeps: a beep may wait for a sounding tone to end.
void show_step_on_screen(AnswerLine& a, Answer& answer, const LineEffects& e) {
  if (a.screen.window) show_step(answer.view, *a.screen.window, answer.line, e);
  for (int i = 0; i < e.legend_toggles; ++i) toggle_key_legend(a);
  for (int i = 0; i < e.beeps; ++i) beep(a);
}

// The line has ended (Enter, a break, the end of the input): the cursor goes after the answer,
// where a line end, "*Break*" or a report follows it, and is hidden again; a redirected
// standard output gets the answer as it stands.
void leave_answer(AnswerLine& a, Answer& answer) {
  if (a.screen.window) {
    cursor_after_answer(answer.view, *a.screen.window, answer.line.length);
    show_cursor_shape(answer.view, *a.screen.window, platform::CursorShape::Hidden);
  }
  if (a.screen.echo) a.screen.echo->print_glyphs(answer.line.text());
}

// ---- the keys ----

// A redirected input's byte as a key of the table. The table tells a key without a character
// by its zero character, and a zero byte is Ctrl+2's, not Ctrl+Break's.
PcKey key_for_byte(std::uint8_t byte) { return byte == 0 ? kCtrl2 : PcKey{byte, 0}; }

// A character that came as UTF-8: into the answer, whatever key shares its code.
LineEffects character_step(LineState& line, PcKey key) {
  LineEffects effects = flush_batch(line);
  effects.merge(put_characters(line, std::span(&key.ch, 1)));
  return effects;
}

// One byte of a redirected input: a line end, the LF of a CR LF, or a key of the table.
LineEffects byte_step(LineMemory& memory, LineState& line, PcKey key) {
  if (key.typed_as_character()) {
    memory.after_carriage_return = false;
    return character_step(line, key);
  }
  switch (classify_input_byte(key.ch, memory.after_carriage_return)) {
    case InputByte::Swallow: return {};
    case InputByte::LineEnd: return apply_key(line, kEnter);
    case InputByte::Key: break;
  }
  return apply_key(line, key_for_byte(key.ch));
}

// One key typed at the terminal. Characters that arrive while further keys already wait (a
// paste, fast typing during a redraw) are gathered and put in with one redraw.
LineEffects terminal_step(platform::KeyInput& keys, LineState& line, PcKey key) {
  if (key.typed_as_character()) return character_step(line, key);
  return feed_key(line, key, keys.key_waiting());
}

// The program has the terminal again after a stop: the window starts afresh on the row the
// cursor is on now, with the prompt, the answer so far, the cursor in its place and shape and
// the legend as it was.
void repaint(AnswerLine& a, Answer& answer, std::string_view prompt) {
  ScreenWindow& window = *a.screen.window;
  const auto where = a.screen.ask_cursor ? a.screen.ask_cursor() : std::nullopt;
  window.start(a.screen.terminal->size(),
               where ? std::optional{std::pair{1, where->second}} : std::nullopt);
  if (!a.screen.apart_from_text) window.print_text(prompt);
  window.settle_cursor();
  answer.view = {};
  begin_view(answer.view, window);
  LineEffects all;
  all.changed_from = 0;
  all.cursor_moved = true;
  all.mode_changed = true;
  show_step(answer.view, window, answer.line, all);
  if (a.memory.key_legend_shown) draw_key_legend(window, true);
}

}  // namespace

InputByte classify_input_byte(std::uint8_t byte, bool& after_carriage_return) {
  const bool swallow = byte == ch::kLineFeed && after_carriage_return;
  after_carriage_return = byte == ch::kCarriageReturn;
  if (swallow) return InputByte::Swallow;
  if (byte == ch::kCarriageReturn || byte == ch::kLineFeed) return InputByte::LineEnd;
  return InputByte::Key;
}

void edit_line(AnswerLine& a, LineState& line, std::string_view prompt) {
  const bool bytes = a.keys.mode() == platform::KeyInput::Decode::Bytes;
  start_line(line);
  Answer answer{line, {}};
  if (a.screen.window) {
    // A prompt that filled its row to the last cell has the answer begin on the next row.
    a.screen.window->settle_cursor();
    begin_view(answer.view, *a.screen.window);
    show_cursor_shape(answer.view, *a.screen.window, shape_for_mode(line.insert_mode));
  }
  for (;;) {
    PcKey key;
    switch (a.keys.read_key(&key)) {
      case InputEvent::Key: {
        const LineEffects effects =
            bytes ? byte_step(a.memory, line, key) : terminal_step(a.keys, line, key);
        show_step_on_screen(a, answer, effects);
        if (effects.outcome == LineOutcome::Editing) break;
        leave_answer(a, answer);
        // The break report empties the type-ahead and writes "*Break*" at the cursor.
        if (effects.outcome == LineOutcome::Break) throw BreakRequest{};
        if (a.screen.apart_from_text) a.screen.window->new_line();
        return;
      }
      case InputEvent::End:
        leave_answer(a, answer);
        if (bytes) throw ProgramError(kErrInputPastEnd);
        throw StopRequest{0};  // the terminal has gone
      case InputEvent::Signal:
        throw StopRequest{platform::TerminalSession::pending_signal()};
      case InputEvent::Repaint:
        if (a.screen.window && a.screen.terminal) repaint(a, answer, prompt);
        break;
      case InputEvent::Resize:
        if (a.screen.window && a.screen.terminal) {
          a.screen.window->resize(a.screen.terminal->size());
          if (a.memory.key_legend_shown) draw_key_legend(*a.screen.window, true);
        }
        break;
      case InputEvent::Timeout:
        break;
    }
  }
}

}  // namespace tone

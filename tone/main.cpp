// px-beep: prints its banner, asks for a frequency and plays it for 18.2 system ticks, again
// and again, until the answer is 0. "px-beep /?" prints a short help instead.
#include <signal.h>

#include <optional>

#include "platform/standard_descriptors.h"
#include "platform/terminal.h"
#include "tone/answer_line/answer_input.h"
#include "tone/beeper.h"
#include "tone/command_tail.h"
#include "tone/number_input.h"
#include "tone/program_end.h"
#include "tone/program_error.h"
#include "tone/speaker.h"
#include "tone/terminal_setup.h"
#include "tone/text_output.h"
#include "tone/texts.h"

namespace tone {
namespace {

using platform::TerminalSession;

// The tone's length in system clock ticks, as a single-precision number (0x4191999A).
constexpr float kToneDuration = 18.2f;
// Answers up to this are no tone; 0 ends the program before this test.
constexpr std::int16_t kHighestRefused = 36;

// The speaker once it has started, as the answer line and the end see it: before that there is
// no tone to wait for or to cut off.
class StartedSpeaker final : public Beeper {
 public:
  Speaker& start() { return speaker_.emplace(); }
  void wait_silent() override {
    if (speaker_) speaker_->wait_silent();
  }
  void silence() override {
    if (speaker_) speaker_->end();
  }

 private:
  std::optional<Speaker> speaker_;
};

void print_banner(TextOutput& text) {
  text.print_line(texts::kOpeningLine);
  text.print_line(texts::kTagLine);
  text.print_line(texts::kEmptyLine);
}

// Asks for tones and plays them until the answer is 0. `step` follows where the run is, for the
// location an error report names.
void prompt_loop(TextOutput& text, AnswerLine& answer, Speaker& speaker, ProgramStep& step) {
  for (const std::string_view line : texts::kBanner) text.print_line(line);
  text.print_line(texts::kEmptyLine);
  for (;;) {
    step = ProgramStep::Prompt;
    std::int16_t tone = 0;
    ask_number(text, answer, texts::kTonePrompt, kOneIntegerInput, tone);
    // Nobody reads the answers' results any more: end as a program does on a broken pipe.
    if (text.closed()) throw StopRequest{SIGPIPE};
    if (tone == 0) return;
    if (tone <= kHighestRefused) {
      text.print_line(texts::kInvalidTone);
      continue;
    }
    step = ProgramStep::Play;
    speaker.play(tone, kToneDuration);
    // play() may have waited for the tone before; a signal meanwhile ends the run here.
    if (const int sig = TerminalSession::pending_signal()) throw StopRequest{sig};
  }
}

int run(const std::string& tail) {
  TerminalSetup terminal;
  StartedSpeaker speaker;
  ProgramStep step = ProgramStep::StartUp;
  std::uint16_t error_state = 0;  // 0, an error's code (0x1000 + number), or the break's code
  int stop_signal = 0;
  int status = 0;
  try {
    Speaker& started = speaker.start();
    terminal.start_windows();
    print_banner(terminal.text());
    if (tail == texts::kHelpTail) {
      for (const std::string_view line : texts::kHelp) terminal.text().print_line(line);
    } else {
      AnswerLine answer{terminal.keys(), terminal.answer_screen(), speaker, {}};
      prompt_loop(terminal.text(), answer, started, step);
    }
  } catch (const ProgramError& e) {
    // A reported error is no success, whether the program could not start, a request was
    // refused or the answers ran out before a 0: a script must be able to tell.
    status = 1;
    error_state = report_error(terminal.text(), step, e.number);
  } catch (const BreakRequest&) {
    error_state = report_break(terminal.text(), terminal.keys());
  } catch (const StopRequest& stop) {
    stop_signal = stop.signal;
  }
  end_program(speaker, error_state, terminal.user_at_terminal(), terminal.text(), terminal.keys());
  terminal.give_back();
  if (stop_signal != 0) TerminalSession::die_by_signal(stop_signal);
  return status;
}

}  // namespace
}  // namespace tone

int main(int argc, char** argv) {
  platform::fill_closed_standard_descriptors();
  return tone::run(tone::command_tail(argc, argv));
}

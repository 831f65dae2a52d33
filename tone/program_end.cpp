#include "tone/program_end.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "tone/texts.h"

namespace tone {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
// The pause before the key wait, so that a key still held from the break does not end it.
constexpr std::chrono::milliseconds kKeyWaitPause{200};

// The program's code segment and, per step, the place just after the call that performs it.
constexpr std::uint16_t kCodeSegment = 0x0D3C;
constexpr std::uint16_t kStartUpReturn = 0x0012;  // the tone engine's start-up
constexpr std::uint16_t kPromptReturn = 0x00A7;   // the prompt that reads the answer
constexpr std::uint16_t kPlayReturn = 0x00E3;     // the call that plays the tone

std::string hex4(std::uint16_t v) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v));
  return buf;
}

void key_wait(TextOutput& text, platform::KeyInput& keys) {
  std::string ask(kLineBreak);
  ask += texts::message(texts::kHitAnyKeyCode);
  text.send_raw(ask);
  std::this_thread::sleep_for(kKeyWaitPause);
  keys.flush();
  platform::PcKey key;
  for (;;) {
    const platform::InputEvent e = keys.read_key(&key);
    if (e == platform::InputEvent::Key || e == platform::InputEvent::End ||
        e == platform::InputEvent::Signal) {
      break;
    }
  }
  text.send_raw(kLineBreak);
}

}  // namespace

CodeLocation step_location(ProgramStep step) {
  switch (step) {
    case ProgramStep::StartUp: return {kCodeSegment, kStartUpReturn};
    case ProgramStep::Prompt: return {kCodeSegment, kPromptReturn};
    case ProgramStep::Play: return {kCodeSegment, kPlayReturn};
  }
  return {};
}

std::string error_report(int error_number, ProgramStep step) {
  const auto code = static_cast<std::uint16_t>(texts::kErrorCodeBase + error_number);
  const CodeLocation at = step_location(step);
  std::string report(kLineBreak);
  report += texts::message(code);
  report += texts::message(texts::kInCode);
  report += texts::message(texts::kModuleCode);
  report += texts::kModuleName;
  report += texts::message(texts::kAtAddressCode);
  report += hex4(at.segment) + ":" + hex4(at.offset);
  report += kLineBreak;
  return report;
}

std::uint16_t report_error(TextOutput& text, ProgramStep step, int error_number) {
  text.settle_cursor();
  text.send_raw(error_report(error_number, step));
  return static_cast<std::uint16_t>(texts::kErrorCodeBase + error_number);
}

std::uint16_t report_break(TextOutput& text, platform::KeyInput& keys) {
  // Keys typed ahead of the break go nowhere, not to the shell. (A redirected input keeps its
  // bytes: flush drops only a terminal's keys.)
  keys.flush();
  text.settle_cursor();
  text.send_raw(texts::message(texts::kBreakCode));
  return texts::kBreakCode;
}

void end_program(Beeper& speaker, std::uint16_t error_state, bool user_at_terminal, TextOutput& text,
                 platform::KeyInput& keys) {
  speaker.silence();
  if (error_state != 0 && user_at_terminal) key_wait(text, keys);
}

}  // namespace tone

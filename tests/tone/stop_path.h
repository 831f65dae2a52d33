// A stop and a continue, and the program's requests, as the sound output's clock thread meets
// them. The stop path: every thread of the process stands
// still (here the clock's thread waits for the machine, which the test holds) while the terminal's
// silence hook runs, first thing of a restore; then they all run again.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/exit_guard.h"
#include "tone/pc_hardware.h"
#include "tone/sound_output.h"
#include "tone/tone_engine.h"

namespace tone_test {

// `while_stopped` sees the machine as the stop found it.
template <typename WhileStopped>
void stop_and_continue(tone::PcHardware& hw, WhileStopped while_stopped) {
  tone::InterruptsOff stopped(hw);
  while_stopped();
  platform::exit_guard::restore();
}

inline void stop_and_continue(tone::PcHardware& hw) {
  stop_and_continue(hw, [] {});
}

// One request of the program's: waits for room, queues the tone and starts it.
inline void request_tone(tone::SoundOutput& output, tone::ToneEngine& engine,
                         std::int16_t frequency, float duration) {
  tone::SoundOutput::Request request(output);
  tone::play_tone(engine, frequency, duration, output);
}

// Waits until the clock's thread has started the requested tone (its first interrupt has come).
inline void wait_until_sounding(const tone::ToneEngine& engine) {
  while (engine.remaining_periods == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Two requests that go in together, before the clock moves on: the second is queued behind the
// first whatever the clock does meanwhile (an unpaced device could have played a first tone
// whole before a later request).
inline void request_two_tones(tone::SoundOutput& output, tone::PcHardware& hw,
                              tone::ToneEngine& engine, std::int16_t first, std::int16_t second,
                              float duration) {
  tone::SoundOutput::Request request(output);
  tone::InterruptsOff off(hw);
  tone::play_tone(engine, first, duration, output);
  tone::play_tone(engine, second, duration, output);
}

}  // namespace tone_test

// The stop path as the sound output's clock thread meets it: every thread of the process stands
// still (here the clock's thread waits for the machine, which the test holds) while the terminal's
// silence hook runs, first thing of a restore; then they all run again.
#pragma once

#include "platform/exit_guard.h"
#include "tone/pc_hardware.h"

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

}  // namespace tone_test

// Tones played from idle through the modelled machine and the real engine, and rendered
// band-limited as the sound output does: from the timer's first interrupt (where the output
// starts its clock) until the wave rests, then a millisecond and a half of silence.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/tone/wave_analysis.h"

namespace tone_test {

// Each frequency is one tone of the program's length (600 fast periods), queued at once.
Samples play_and_render(const std::vector<std::int16_t>& frequencies, unsigned rate_hz = 48000);

}  // namespace tone_test

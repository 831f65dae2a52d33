// Measuring a rendered tone the way a listener's instruments would: edges as half-amplitude
// crossings (a band-limited wave has no exact +-amplitude steps), pitch from zero crossings, and
// the spectrum's energy outside the tone's true harmonics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tone_test {

using Samples = std::vector<std::int16_t>;

// Positions (in samples, interpolated between the two samples around it) where the wave passes
// `level` going up (`rising`) or down.
std::vector<double> crossings(const Samples& s, double level, bool rising);

// From the first to the last crossing of half the amplitude, either way: the instants at which
// the tone switched on and off. Empty (begin == end == 0) for a wave that never gets there.
struct Sound {
  double begin = 0.0;
  double end = 0.0;
};
Sound sound_of(const Samples& s, double amplitude);

// The longest run of samples within +-`below` between positions `from` and `to`: a gap in a
// tone shows here, its zero crossings last a sample or two.
std::size_t longest_quiet_run(const Samples& s, double below, std::size_t from, std::size_t to);

// Pitch in Hz from the rising zero crossings between positions `from` and `to`.
double pitch_hz(const Samples& s, double from, double to, unsigned rate_hz);

// The energy from 20 Hz to 20 kHz outside the harmonics of 1193182 / divisor (every multiple,
// +-15 Hz), relative to the energy on them, in dB; Hann window over the whole of `s`.
double out_of_harmonic_db(const Samples& s, unsigned divisor, unsigned rate_hz);
// The strongest component from 20 Hz to 20 kHz, in dB relative to a full-scale sine.
double audible_level_dbfs(const Samples& s, unsigned rate_hz);

}  // namespace tone_test

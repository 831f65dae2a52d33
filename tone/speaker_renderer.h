// The speaker's wave as samples, band-limited. The wave holds a level and jumps at exact instants
// (input clocks of the timer); each jump adds a precomputed band-limited step at its sub-sample
// position, so the harmonics above the output's Nyquist frequency are filtered away instead of
// folding back as inharmonic whistles. The step is that of the timer's output integrated over
// each sample interval and passed through a windowed-sinc low-pass: it reaches kStepReach
// samples to either side of the jump and crosses half its height at the jump's instant, so
// lengths and joins measured from half-amplitude crossings keep their exact clocks.
//
// Samples come out kStepReach samples behind the jumps they follow: before taking samples the
// caller reports every jump up to clock_needed_for() (its machine runs that far ahead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tone {

// The speaker's levels: the wave swings between +-this (before band-limiting); 0 is silence.
inline constexpr std::int16_t kSpeakerAmplitude = 8000;
// Samples to either side of a jump that its band-limited step reaches: 0.33 ms at 48 kHz.
inline constexpr int kStepReach = 16;

// Input clocks from the start of a run of samples to the start of sample `k` (exact: no drift).
std::uint64_t clock_of_sample(std::uint64_t k, unsigned rate_hz);

class SpeakerRenderer {
 public:
  explicit SpeakerRenderer(unsigned rate_hz);

  unsigned rate_hz() const { return rate_hz_; }

  // Places input clock `clock` kStepReach samples after the next sample to be taken, so that a
  // jump right there is rendered whole. Call it when the wave rests (frames_until_rest() == 0)
  // and the machine starts sounding again.
  void restart(std::uint64_t clock);
  // The wave is at `level` from input clock `clock` on (clocks never go back).
  void level_at(std::uint64_t clock, std::int16_t level);
  // The input clock up to which every jump must have been reported before take(frames).
  std::uint64_t clock_needed_for(std::size_t frames) const;
  // The next `frames` samples.
  void take(std::int16_t* samples, std::size_t frames);
  // The input clock the next sample to be taken shows (a jump there is centred on it).
  std::uint64_t clock_of_next_sample() const;
  // Samples still to take until the output is the resting level itself.
  std::size_t frames_until_rest() const;
  // Forgets what has not been taken (it was dropped with the device's queue): silence from here.
  void silence();

 private:
  unsigned rate_hz_;
  std::uint64_t origin_clock_ = 0;   // input clock of the sample position origin_sample_
  std::uint64_t origin_sample_ = 0;
  std::uint64_t taken_ = 0;          // index of the next sample to take
  std::int32_t level_ = 0;           // the level after the last reported jump
  std::int32_t held_ = 0;            // the unfiltered level at sample taken_
  std::uint64_t rest_from_ = 0;      // first sample past the last jump's step
  // Both indexed from taken_: what the steps add to the held level near their jumps, and the
  // jumps of the held level itself.
  std::vector<float> ripple_;
  std::vector<std::int32_t> jumps_;
};

enum class SpeakerLevel;
struct PcHardware;

// The level the wave holds for each state of the speaker: +-amplitude, 0 when silent.
std::int16_t sample_value(SpeakerLevel level);

// Moves the machine on towards input clock `until` from one edge of the speaker's wave to the
// next, telling `renderer` (when given) the speaker's level at each change. Stops early right
// after one timer interrupt and answers true then, as run_until_interrupt does. The caller holds
// the machine's interrupt_flag.
bool run_speaker_until_interrupt(PcHardware& hw, std::uint64_t until, SpeakerRenderer* renderer);

}  // namespace tone

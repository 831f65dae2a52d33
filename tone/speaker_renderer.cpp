#include "tone/speaker_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tone/pc_hardware.h"

namespace tone {

namespace {

// The low-pass: a sinc cut off at 0.49 of the sample rate under a Kaiser window (beta 9, side
// lobes near -90 dB). Its stop band begins near 0.58 of the rate, so what it lets fold back lands
// above 20 kHz; with the one-sample integration the tones measure -72 to -85 dB outside their
// harmonics from 37 Hz to 12 kHz.
constexpr double kCutoff = 0.49;  // of the sample rate
constexpr double kKaiserBeta = 9.0;
// The step is tabulated at this many sub-sample positions (and interpolated between them),
// computed from the low-pass on a grid this much finer than a sample.
constexpr int kPhases = 128;
constexpr int kGrid = 32;
constexpr int kTaps = 2 * kStepReach;

// The modified Bessel function of the first kind, order 0 (the Kaiser window's shape).
double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; term > 1e-12 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// What a jump of 1 adds to the held level, by sub-sample position and tap: row p is a jump at
// p / kPhases past a sample, tap j the sample j - kStepReach + 1 after that sample.
using StepTable = std::array<std::array<float, kTaps>, kPhases + 1>;

StepTable make_step_table() {
  constexpr int points = kTaps * kGrid + 1;  // the grid runs over [-kStepReach, kStepReach]
  const auto time_at = [](int i) { return static_cast<double>(i) / kGrid - kStepReach; };
  // The low-pass's own step response, by the trapezoid rule; it ends half a sample inside the
  // grid so that the integration over a sample fits too.
  const double half_width = kStepReach - 0.5;
  std::vector<double> lowpass_step(points, 0.0);
  double previous = 0.0;
  for (int i = 0; i < points; ++i) {
    const double t = time_at(i);
    double value = 0.0;
    if (std::abs(t) < half_width) {
      const double x = 2.0 * kCutoff * t;
      const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = t / half_width;
      value = 2.0 * kCutoff * sinc * bessel_i0(kKaiserBeta * std::sqrt(1.0 - w * w)) /
              bessel_i0(kKaiserBeta);
    }
    lowpass_step[i] = (i == 0 ? 0.0 : lowpass_step[i - 1]) + (previous + value) / (2.0 * kGrid);
    previous = value;
  }
  // Integrated over the sample interval centred on each point.
  const auto lowpass_at = [&](int i) {
    return lowpass_step[static_cast<std::size_t>(std::clamp(i, 0, points - 1))];
  };
  std::vector<double> step(points);
  for (int i = 0; i < points; ++i) {
    double sum = (lowpass_at(i - kGrid / 2) + lowpass_at(i + kGrid / 2)) / 2.0;
    for (int k = -kGrid / 2 + 1; k < kGrid / 2; ++k) sum += lowpass_at(i + k);
    step[i] = sum / kGrid;
  }
  const double total = step.back();
  const auto step_at = [&](double t) {
    const double at = (t + kStepReach) * kGrid;
    const int i = std::clamp(static_cast<int>(std::floor(at)), 0, points - 2);
    const double f = at - i;
    return (step[i] * (1.0 - f) + step[i + 1] * f) / total;
  };
  StepTable table{};
  for (int p = 0; p <= kPhases; ++p) {
    for (int j = 0; j < kTaps; ++j) {
      const double t = j - kStepReach + 1 - static_cast<double>(p) / kPhases;
      // The held level takes the jump from the first sample after it (tap kStepReach on).
      table[p][j] = static_cast<float>(step_at(t) - (j >= kStepReach ? 1.0 : 0.0));
    }
  }
  return table;
}

const StepTable& step_table() {
  static const StepTable table = make_step_table();
  return table;
}

}  // namespace

std::int16_t sample_value(SpeakerLevel level) {
  switch (level) {
    case SpeakerLevel::high:
      return kSpeakerAmplitude;
    case SpeakerLevel::low:
      return -kSpeakerAmplitude;
    case SpeakerLevel::silent:
      break;
  }
  return 0;
}

bool run_speaker_until_interrupt(PcHardware& hw, std::uint64_t until,
                                 SpeakerRenderer* renderer) {
  for (;;) {
    std::uint64_t stop = until;
    if (renderer != nullptr) {
      const SpeakerLevel level = speaker_level(hw);
      renderer->level_at(hw.now, sample_value(level));
      // A sounding speaker's channel 2 runs: its output changes when the half-cycle ends.
      if (level != SpeakerLevel::silent) stop = std::min(until, hw.now + hw.pit[2].half_left);
    }
    if (run_until_interrupt(hw, stop)) return true;
    if (hw.now >= until) {
      if (renderer != nullptr) renderer->level_at(hw.now, sample_value(speaker_level(hw)));
      return false;
    }
  }
}

std::uint64_t clock_of_sample(std::uint64_t k, unsigned rate_hz) {
  // Whole seconds apart so the product stays far from overflow however long a run lasts.
  return k / rate_hz * kPitClockHz + k % rate_hz * kPitClockHz / rate_hz;
}

SpeakerRenderer::SpeakerRenderer(unsigned rate_hz) : rate_hz_(rate_hz) { step_table(); }

void SpeakerRenderer::restart(std::uint64_t clock) {
  origin_clock_ = clock;
  origin_sample_ = taken_ + kStepReach;
}

void SpeakerRenderer::level_at(std::uint64_t clock, std::int16_t level) {
  const std::int32_t jump = level - level_;
  if (jump == 0) return;
  level_ = level;
  // The jump's position in samples, exactly: whole samples and a fraction of one.
  const std::uint64_t scaled = (clock > origin_clock_ ? clock - origin_clock_ : 0) * rate_hz_;
  const std::uint64_t sample = origin_sample_ + scaled / kPitClockHz;
  const double phase = static_cast<double>(scaled % kPitClockHz) * kPhases / kPitClockHz;
  const int row = std::min(static_cast<int>(phase), kPhases - 1);
  const float within = static_cast<float>(phase - row);
  const std::array<float, kTaps>& before = step_table()[row];
  const std::array<float, kTaps>& after = step_table()[row + 1];

  // Samples from `first` on; a jump reported late loses the part of its step already taken.
  const auto first = static_cast<std::int64_t>(sample + 1) - kStepReach -
                     static_cast<std::int64_t>(taken_);
  const std::size_t end = static_cast<std::size_t>(first + kTaps);
  if (ripple_.size() < end) {
    ripple_.resize(end, 0.0f);
    jumps_.resize(end, 0);
  }
  for (int j = 0; j < kTaps; ++j) {
    if (first + j < 0) continue;
    ripple_[static_cast<std::size_t>(first + j)] +=
        static_cast<float>(jump) * (before[j] + within * (after[j] - before[j]));
  }
  const std::int64_t held_from = first + kStepReach;
  if (held_from <= 0) {
    held_ += jump;
  } else {
    jumps_[static_cast<std::size_t>(held_from)] += jump;
  }
  rest_from_ = std::max(rest_from_, sample + 1 + kStepReach);
}

std::uint64_t SpeakerRenderer::clock_needed_for(std::size_t frames) const {
  const std::uint64_t through = taken_ + frames + kStepReach;
  if (through <= origin_sample_) return origin_clock_;
  return origin_clock_ + clock_of_sample(through - origin_sample_, rate_hz_);
}

void SpeakerRenderer::take(std::int16_t* samples, std::size_t frames) {
  if (ripple_.size() < frames) {
    ripple_.resize(frames, 0.0f);
    jumps_.resize(frames, 0);
  }
  for (std::size_t i = 0; i < frames; ++i) {
    held_ += jumps_[i];
    const long value = std::lrint(static_cast<float>(held_) + ripple_[i]);
    samples[i] = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
  }
  ripple_.erase(ripple_.begin(), ripple_.begin() + static_cast<std::ptrdiff_t>(frames));
  jumps_.erase(jumps_.begin(), jumps_.begin() + static_cast<std::ptrdiff_t>(frames));
  taken_ += frames;
}

std::uint64_t SpeakerRenderer::clock_of_next_sample() const {
  if (taken_ >= origin_sample_) return origin_clock_ + clock_of_sample(taken_ - origin_sample_, rate_hz_);
  const std::uint64_t before = clock_of_sample(origin_sample_ - taken_, rate_hz_);
  return origin_clock_ > before ? origin_clock_ - before : 0;
}

std::size_t SpeakerRenderer::frames_until_rest() const {
  return rest_from_ > taken_ ? static_cast<std::size_t>(rest_from_ - taken_) : 0;
}

void SpeakerRenderer::silence() {
  ripple_.clear();
  jumps_.clear();
  level_ = 0;
  held_ = 0;
  rest_from_ = taken_;
}

}  // namespace tone

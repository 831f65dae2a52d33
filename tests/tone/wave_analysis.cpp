/*
 * Implements the measurements declared in the header over 16-bit samples. The time-domain measures
 * build on crossings, which finds each crossing position by linear interpolation; sound_of and
 * pitch_hz filter or combine its results. The two spectral measures share spectrum, a
 * Hann-windowed, zero-padded radix-2 FFT, and count only bins strictly between 20 Hz and 20 kHz.
 * No state is kept between calls.
 */
#include "tests/tone/wave_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tone_test {

namespace {

// A divisor passed to out_of_harmonic_db divides this clock to give the tone's fundamental: a
// divisor of 1193 gives about 1000.15 Hz.
constexpr double kPitClockHz = 1193182.0;

// The power spectrum of `s` under a Hann window, zero-padded to a power of two; bin k is
// k * rate / size Hz. Also gives the window's sum, for the full-scale reference.
struct Spectrum {
  std::vector<double> power;
  double bin_hz = 0.0;
  double window_sum = 0.0;
};

Spectrum spectrum(const Samples& s, unsigned rate_hz) {
  // n becomes the smallest power of two not below the sample count (1000 samples give 1024); the
  // padding in x stays zero.
  std::size_t n = 1;
  while (n < s.size()) n *= 2;
  std::vector<std::complex<double>> x(n);
  Spectrum out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Hann weight, 0 at the first and last sample and 1 in the middle; the summed weights set the
    // full-scale reference in audible_level_dbfs.
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                          static_cast<double>(s.size() - 1));
    x[i] = w * s[i];
    out.window_sum += w;
  }
  // Iterative radix-2 FFT.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    // Bit-reversal permutation: j is i with its bits reversed, advanced by a carry from the top
    // bit down; swapping only when i < j exchanges each pair once.
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len *= 2) {
    // Butterflies of doubling length; step is e^(-2πi/len), and w walks through its powers across
    // each half-block.
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / len);
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k];
        const std::complex<double> b = x[i + k + len / 2] * w;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
  // Only bins 0 to n/2 are kept, since a real input's upper bins mirror them.
  out.power.resize(n / 2 + 1);
  for (std::size_t k = 0; k <= n / 2; ++k) out.power[k] = std::norm(x[k]);
  // At 48000 Hz with n = 1024 each bin spans 46.875 Hz.
  out.bin_hz = static_cast<double>(rate_hz) / static_cast<double>(n);
  return out;
}

bool audible(double hz) { return hz > 20.0 && hz < 20000.0; }

}  // namespace

std::vector<double> crossings(const Samples& s, double level, bool rising) {
  std::vector<double> at;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const double a = s[i - 1] - level;
    const double b = s[i] - level;
    if (rising ? (a < 0 && b >= 0) : (a > 0 && b <= 0)) {
      // Linear interpolation between the two samples: with a = -1 and b = 3 the crossing lies a
      // quarter of the way, at i - 1 + 0.25.
      at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
  }
  return at;
}

Sound sound_of(const Samples& s, double amplitude) {
  std::vector<double> all;
  // Crossings up and down through both +amplitude/2 and -amplitude/2 are pooled, so the earliest
  // and latest of all four sets bound the tone.
  for (const double level : {amplitude / 2, -amplitude / 2}) {
    for (const bool rising : {true, false}) {
      const std::vector<double> c = crossings(s, level, rising);
      all.insert(all.end(), c.begin(), c.end());
    }
  }
  if (all.empty()) return {};
  const auto [first, last] = std::minmax_element(all.begin(), all.end());
  return {*first, *last};
}

std::size_t longest_quiet_run(const Samples& s, double below, std::size_t from, std::size_t to) {
  std::size_t longest = 0;
  std::size_t run = 0;
  // The range is clipped to the samples, and a run still going at the end counts up to there.
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
    run = std::abs(static_cast<double>(s[i])) < below ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

double pitch_hz(const Samples& s, double from, double to, unsigned rate_hz) {
  std::vector<double> ups = crossings(s, 0.0, true);
  std::erase_if(ups, [&](double at) { return at < from || at > to; });
  if (ups.size() < 2) return 0.0;
  // Whole periods between the first and last kept crossing: 5 crossings spanning 400 samples at
  // 48000 Hz give 4 * 48000 / 400 = 480 Hz.
  return static_cast<double>(ups.size() - 1) * rate_hz / (ups.back() - ups.front());
}

double out_of_harmonic_db(const Samples& s, unsigned divisor, unsigned rate_hz) {
  const Spectrum sp = spectrum(s, rate_hz);
  const double pitch = kPitClockHz / divisor;
  double on = 0.0;
  double off = 0.0;
  for (std::size_t k = 0; k < sp.power.size(); ++k) {
    const double hz = static_cast<double>(k) * sp.bin_hz;
    if (!audible(hz)) continue;
    // Multiple of the pitch closest to this bin, never below the fundamental itself.
    const double nearest = std::max(1.0, std::round(hz / pitch)) * pitch;
    // A multiple at or above half the sample rate is not counted as a harmonic, so its energy goes
    // to off.
    const bool harmonic = nearest < rate_hz / 2.0 && std::abs(hz - nearest) < 15.0;
    (harmonic ? on : off) += sp.power[k];
  }
  // off is floored at 1e-30 so a clean tone yields a large negative figure rather than log of
  // zero.
  return 10.0 * std::log10(std::max(off, 1e-30) / on);
}

double audible_level_dbfs(const Samples& s, unsigned rate_hz) {
  const Spectrum sp = spectrum(s, rate_hz);
  double strongest = 1e-30;
  for (std::size_t k = 0; k < sp.power.size(); ++k) {
    if (audible(static_cast<double>(k) * sp.bin_hz)) strongest = std::max(strongest, sp.power[k]);
  }
  // A full-scale sine of amplitude 32767 has magnitude 32767 * window_sum / 2 in its peak bin;
  // squaring matches the power spectrum.
  const double full_scale = std::pow(32767.0 * sp.window_sum / 2.0, 2.0);
  return 10.0 * std::log10(strongest / full_scale);
}

}  // namespace tone_test

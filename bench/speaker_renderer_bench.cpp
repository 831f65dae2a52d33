// The band-limited speaker renderer: what it costs per second of sound, and how clean each pitch
// comes out (energy outside the tone's true harmonics, 20 Hz to 20 kHz; the audible level).
//
//   speaker_renderer_bench
//
// The machine and the engine play one tone of the program's length (600 fast periods) from
// idle, and the renderer turns it into 48 kHz samples in 960-frame periods, as the sound output
// does. Targets: out-of-harmonic energy under -60 dB from 37 Hz to 12 kHz; 33144 Hz at least
// 40 dB below 440 Hz; the cost far under sox's whole-run CPU per second of sound (about 15 ms).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/tone/rendered_tones.h"
#include "tests/tone/wave_analysis.h"
#include "tone/pc_hardware.h"
#include "tone/tone_engine.h"

namespace {

constexpr unsigned kRate = 48000;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
  std::printf("renderer cost (machine, engine and band-limited steps), 30 tones = 30.9 s of sound\n");
  for (const std::int16_t frequency : {440, 3000, 12000, 32767}) {
    const double before = cpu_seconds();
    const tone_test::Samples s =
        tone_test::play_and_render(std::vector<std::int16_t>(30, frequency), kRate);
    const double cpu = cpu_seconds() - before;
    const double seconds = static_cast<double>(s.size()) / kRate;
    std::printf("  %5d Hz: %6.3f ms CPU per second of sound\n", frequency, 1e3 * cpu / seconds);
  }
  std::printf("\nspectrum of one tone of 600 fast periods\n");
  std::printf("%8s %8s %12s %18s %14s\n", "asked Hz", "divisor", "pitch Hz", "out-of-harmonic",
              "level");
  for (const std::int16_t frequency :
       {37, 100, 440, 1000, 2000, 3000, 5000, 8000, 10000, 12000, 16000, 32767}) {
    const std::uint16_t divisor = *tone::tone_divisor(frequency);
    const tone_test::Samples s = tone_test::play_and_render({frequency}, kRate);
    const double pitch = tone::kPitClockHz / static_cast<double>(divisor);
    const double level = tone_test::audible_level_dbfs(s, kRate);
    if (pitch < 20000) {
      std::printf("%8d %8u %12.2f %15.1f dB %9.1f dBFS\n", frequency, divisor, pitch,
                  tone_test::out_of_harmonic_db(s, divisor, kRate), level);
    } else {
      std::printf("%8d %8u %12.2f %18s %9.1f dBFS (inaudible: no harmonic below 20 kHz)\n",
                  frequency, divisor, pitch, "n/a", level);
    }
  }
  return 0;
}

// What a sounding tone costs and how soon a play reaches the sound device.
//
//   tone_engine_bench [PULSE_SOCKET]
//
// 1. CPU while a 1.03 s tone sounds on the system clock (no sound device), and while two sound
//    with the second request waiting for the first: target under 2 % of one core.
// 2. CPU per second of sound on a device that takes frames as fast as they come (ALSA "default"
//    routed to a file and the null device): the cost of rendering, which a paced device spreads
//    over real time.
// 3. Play to the first sounding sample in the file that device writes, from idle.
// 4. With a PulseAudio socket (e.g. unix:/tmp/rig/native), 1 on a device paced like a card.
// Enter to the first audible sample on a paced device, side by side with sox and a minimal ALSA
// program, is measured by the sound rig's perf_tone.py (see the notes in the README).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tone/alsa_config.h"
#include "tone/sound_output.h"
#include "tone/speaker.h"
#include "tone/tone_engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Whether the raw capture holds a sample other than 0 past byte `from`.
bool has_sound_after(const fs::path& capture, std::uintmax_t from) {
  std::ifstream in(capture, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  char pair[2];
  while (in.read(pair, 2)) {
    if (pair[0] != 0 || pair[1] != 0) return true;
  }
  return false;
}

void cpu_while_sounding(const char* what, int tones) {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
  const double cpu_before = cpu_seconds();
  const Clock::time_point wall_before = Clock::now();
  for (int i = 0; i < tones; ++i) speaker.play(static_cast<std::int16_t>(440 + 440 * i), 18.2f);
  speaker.wait_silent();
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
  const double cpu = cpu_seconds() - cpu_before;
  std::printf("%-50s %6.2f %% of one core (%.1f ms CPU over %.3f s)\n", what,
              100.0 * cpu / wall, cpu * 1e3, wall);
}

void cpu_per_second_of_sound() {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
  const double cpu_before = cpu_seconds();
  for (int i = 0; i < 5; ++i) speaker.play(440, 18.2f);
  speaker.wait_silent();
  const double cpu = cpu_seconds() - cpu_before;
  const double sound = 5 * 600.0 * 2048 / tone::kPitClockHz;
  std::printf("%-50s %6.2f ms CPU per second of sound\n", "rendering (unpaced device)",
              1e3 * cpu / sound);
}

// Play to the first sounding sample in the file the device writes: the real path, from the
// request through the clock's start at the timer's first interrupt to the device.
void play_to_first_sound(const char* what, const fs::path& capture, int plays) {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
  std::vector<double> ms;
  for (int i = 0; i < plays; ++i) {
    speaker.wait_silent();
    const std::uintmax_t before = fs::file_size(capture);
    const Clock::time_point asked = Clock::now();
    speaker.play(1000, 0.1f);  // 3 fast periods
    for (;;) {
      if (has_sound_after(capture, before)) break;
      if (Clock::now() - asked > std::chrono::seconds(1)) break;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
  }
  speaker.end();
  std::sort(ms.begin(), ms.end());
  std::printf("%-50s median %.3f ms, worst %.3f ms over %d plays\n", what, ms[ms.size() / 2],
              ms.back(), plays);
}

}  // namespace

int main(int argc, char** argv) {
  using tone_test::AlsaConfig;
  {
    const AlsaConfig no_device(tone_test::kNoCard);
    cpu_while_sounding("CPU while a tone sounds (system clock)", 1);
    cpu_while_sounding("CPU, three tones, requests waiting (system clock)", 3);
  }
  {
    const fs::path capture =
        fs::temp_directory_path() / ("tone-bench-" + std::to_string(getpid()) + ".raw");
    const AlsaConfig unpaced("  type file\n  slave.pcm \"null\"\n  file \"" + capture.string() +
                             "\"\n  format \"raw\"\n  truncate true\n");
    cpu_per_second_of_sound();
    play_to_first_sound("play to first sound in the file (unpaced device)", capture, 50);
    fs::remove(capture);
  }
  if (argc > 1) {
    const AlsaConfig pulse("  type pulse\n  server \"" + std::string(argv[1]) + "\"\n");
    cpu_while_sounding("CPU while a tone sounds (PulseAudio)", 1);
    cpu_while_sounding("CPU, three tones, requests waiting (PulseAudio)", 3);
  }
  return 0;
}

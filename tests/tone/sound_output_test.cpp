// The engine's clock and sound through the real ALSA library: ALSA's "default" device is routed
// to a file by a configuration this test writes (or made to fail, for the path without a device).
#include "tone/sound_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tone/alsa_config.h"
#include "tone/program_error.h"
#include "tone/speaker.h"

namespace {

namespace fs = std::filesystem;
using tone::PcHardware;
using tone::SoundOutput;
using tone::ToneEngine;

// Frames in 600 fast periods at 48 kHz: 600 x 2048 / 1193182 x 48000 = 49432.8.
constexpr double kToneFrames = 600.0 * 2048 * 48000 / 1193182;

using tone_test::AlsaConfig;

// "default" writes every frame played to a file and passes it on to the null device, which
// takes frames as fast as they come: the clock runs as fast as the thread renders.
class CaptureRig : public AlsaConfig {
 public:
  CaptureRig() : AlsaConfig(config_for(capture_path())) {}
  ~CaptureRig() {
    std::error_code ignored;
    fs::remove(capture_path(), ignored);
  }
  std::vector<std::int16_t> samples() const {
    std::ifstream in(capture_path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return out;
  }

 private:
  static fs::path capture_path() {
    return fs::temp_directory_path() / ("tone-capture-" + std::to_string(::getpid()) + ".raw");
  }
  static std::string config_for(const fs::path& capture) {
    return "  type file\n  slave.pcm \"null\"\n  file \"" + capture.string() +
           "\"\n  format \"raw\"\n  truncate true\n  perm 0644\n";
  }
};

// No such card: snd_pcm_open fails as on a machine without sound.
class NoDevice : public AlsaConfig {
 public:
  NoDevice() : AlsaConfig(tone_test::kNoCard) {}
};

struct Segment {
  std::size_t begin, end;  // end exclusive
};

// The one stretch of sound in a capture; fails the test when there is a silent gap in it.
Segment sound_of(const std::vector<std::int16_t>& s) {
  std::size_t begin = 0;
  while (begin < s.size() && s[begin] == 0) ++begin;
  std::size_t end = s.size();
  while (end > begin && s[end - 1] == 0) --end;
  for (std::size_t i = begin; i < end; ++i) {
    if (s[i] == 0) {
      ADD_FAILURE() << "silent sample at " << i << " inside the sound [" << begin << ", " << end
                    << ")";
      break;
    }
  }
  return {begin, end};
}

std::vector<std::size_t> rising_edges(const std::vector<std::int16_t>& s, Segment seg) {
  std::vector<std::size_t> edges;
  for (std::size_t i = seg.begin + 1; i < seg.end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) edges.push_back(i);
  }
  return edges;
}

double pitch_hz(const std::vector<std::size_t>& edges, std::size_t first, std::size_t last) {
  return static_cast<double>(last - first) * 48000.0 /
         static_cast<double>(edges[last] - edges[first]);
}

std::unique_ptr<std::uint8_t[]> new_block() {
  return std::make_unique<std::uint8_t[]>(tone::kBlockBytes);
}

TEST(SoundOutputCapture, TwoTonesJoinWithoutAGapAndLastTheirPeriodsToTheSample) {
  CaptureRig rig;
  PcHardware hw;
  ToneEngine engine{hw};
  tone::tone_startup(engine, new_block());
  {
    SoundOutput output(hw, engine);
    ASSERT_TRUE(output.has_device());
    {
      // Both requests go in before the clock moves on: the null device does not pace the
      // clock, so a request made later might find the first tone long played.
      SoundOutput::Request request(output);
      tone::InterruptsOff off(hw);
      tone::play_tone(engine, 440, 18.2f, output);
      tone::play_tone(engine, 1000, 18.2f, output);
    }
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
  }
  const std::vector<std::int16_t> s = rig.samples();
  const Segment sound = sound_of(s);
  EXPECT_NEAR(static_cast<double>(sound.end - sound.begin), 2 * kToneFrames, 1.0);

  const std::vector<std::size_t> edges = rising_edges(s, sound);
  ASSERT_GT(edges.size(), 100u);
  // Where the periods change from 440 Hz (109 frames) to 1000 Hz (48 frames).
  std::size_t switch_edge = 1;
  while (switch_edge < edges.size() && edges[switch_edge] - edges[switch_edge - 1] > 80) {
    ++switch_edge;
  }
  ASSERT_LT(switch_edge, edges.size());
  EXPECT_NEAR(pitch_hz(edges, 0, switch_edge - 2), 1193182.0 / 2711, 0.2);
  EXPECT_NEAR(pitch_hz(edges, switch_edge, edges.size() - 1), 1193182.0 / 1193, 0.5);
  // The second tone's count starts 600 periods after the first one's; channel 2 takes the new
  // divisor at the end of the 440 Hz half-cycle in progress (at most 1356 clocks, 54.5 frames).
  const double first_short_edge = static_cast<double>(edges[switch_edge] - sound.begin);
  EXPECT_GE(first_short_edge, kToneFrames - 1);
  EXPECT_LE(first_short_edge, kToneFrames + 1 + 54.5 + 48);
}

TEST(SoundOutputCapture, SpeakerPlaysOneToneOf600Periods) {
  CaptureRig rig;
  {
    tone::Speaker speaker;
    speaker.play(440, 18.2f);
    // The file rig does not pace playback, so the whole tone may already be rendered here:
    // whether it still sounds right after play() is up to the scheduler.
    speaker.wait_silent();
    speaker.end();
  }
  const std::vector<std::int16_t> s = rig.samples();
  const Segment sound = sound_of(s);
  EXPECT_NEAR(static_cast<double>(sound.end - sound.begin), kToneFrames, 1.0);
  const std::vector<std::size_t> edges = rising_edges(s, sound);
  ASSERT_GT(edges.size(), 400u);
  EXPECT_NEAR(pitch_hz(edges, 0, edges.size() - 1), 1193182.0 / 2711, 0.2);
  EXPECT_EQ(s[sound.begin], tone::kSpeakerAmplitude) << "the wave starts on its high half";
}

TEST(SoundOutputSystemClock, ToneKeepsItsLengthWithoutADevice) {
  NoDevice no_device;
  tone::Speaker speaker;
  const auto asked = std::chrono::steady_clock::now();
  // n = 88: 132 fast periods, 226.6 ms; long enough that a busy machine's scheduling cannot
  // end it before the check right after play().
  speaker.play(1000, 4.0f);
  speaker.wait_silent();
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_GE(took, std::chrono::microseconds(132 * 2048 * 1'000'000LL / 1193182));
}

TEST(SoundOutputSystemClock, WaitingRequestGoesInBeforeTheSoundingToneEnds) {
  NoDevice no_device;
  PcHardware hw;
  ToneEngine engine{hw};
  tone::tone_startup(engine, new_block());
  SoundOutput output(hw, engine);
  ASSERT_FALSE(output.has_device());
  // Two tones go in at once (the first has not begun, so nothing is busy yet); the third request
  // waits until the first tone has one period left, with one entry waiting.
  for (const std::int16_t frequency : {440, 880}) {
    SoundOutput::Request request(output);
    tone::play_tone(engine, frequency, 1.0f, output);
  }
  {
    SoundOutput::Request request(output);
    tone::play_tone(engine, 1000, 1.0f, output);
    // The clock holds at the interrupt that let this request go on until the request is over.
    EXPECT_EQ(engine.timer_hooked, 1);
    EXPECT_EQ(engine.remaining_periods, 1);
    EXPECT_EQ(engine.pending_tones, 2);
    EXPECT_EQ(hw.pit[2].count, 2711u);
  }
  output.wait_silent();
  EXPECT_EQ(engine.timer_hooked, 0);
  tone::tone_end(engine);
  output.shutdown();
}

// Half of an 18.2-tick tone (1 s): a wait for silence that ends before this did not wait for
// such a tone. The margin is wide, so that a busy machine cannot blur the two cases.
constexpr auto kHalfTone = std::chrono::milliseconds(500);

// How long wait_silent() takes from now.
std::chrono::steady_clock::duration wait_for_silence(tone::Speaker& speaker) {
  const auto from = std::chrono::steady_clock::now();
  speaker.wait_silent();
  return std::chrono::steady_clock::now() - from;
}

TEST(SoundOutputSystemClock, ZeroDurationAndTheEndSilenceAtOnce) {
  NoDevice no_device;
  tone::Speaker speaker;
  speaker.play(440, 18.2f);
  speaker.play(440, 0.0f);
  EXPECT_LT(wait_for_silence(speaker), kHalfTone) << "the zero duration cut the tone off";
  speaker.play(440, 18.2f);
  speaker.end();
  EXPECT_LT(wait_for_silence(speaker), kHalfTone) << "the end cut the tone off";
  speaker.end();
}

TEST(SoundOutputSystemClock, RefusedRequestsAreIllegalFunctionCalls) {
  NoDevice no_device;
  tone::Speaker speaker;
  struct Case {
    const char* name;
    std::int16_t frequency;
    float duration;
  };
  for (const Case c : {Case{"negative zero duration", 440, -0.0f},
                       Case{"duration rounding to 65536", 440, 65535.5f},
                       Case{"frequency 36", 36, 18.2f}, Case{"negative frequency", -440, 18.2f}}) {
    try {
      speaker.play(c.frequency, c.duration);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const tone::ProgramError& error) {
      EXPECT_EQ(error.number, tone::kErrIllegalFunctionCall) << c.name;
    }
    EXPECT_LT(wait_for_silence(speaker), kHalfTone) << c.name << " started a tone";
  }
}

TEST(SampleClock, SamplesMapToInputClocksWithoutDrift) {
  EXPECT_EQ(tone::clock_of_sample(0, 48000), 0u);
  EXPECT_EQ(tone::clock_of_sample(1, 48000), 24u);  // 24.86 clocks a sample
  EXPECT_EQ(tone::clock_of_sample(48000, 48000), 1193182u);
  EXPECT_EQ(tone::clock_of_sample(48000ull * 3600 * 24 * 365, 48000),
            1193182ull * 3600 * 24 * 365);
  EXPECT_EQ(tone::clocks_in(std::chrono::seconds(3600)), 1193182ull * 3600);
  EXPECT_EQ(tone::clocks_in(std::chrono::milliseconds(5)), 5965u);
}

}  // namespace

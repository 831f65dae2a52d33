// The engine's clock and sound through the real ALSA library: ALSA's "default" device is routed
// to a file by a configuration this test writes (or made to fail, for the path without a device).
#include "tone/sound_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/tone/alsa_config.h"
#include "tests/tone/wave_analysis.h"
#include "tests/tone/started_engine.h"
#include "tests/tone/stop_path.h"
#include "tone/program_error.h"
#include "tone/speaker.h"

namespace {

namespace fs = std::filesystem;
using tone::SoundOutput;
using tone::ToneEngine;

// Frames in 600 fast periods at 48 kHz: 600 x 2048 / 1193182 x 48000 = 49432.8.
constexpr double kToneFrames = 600.0 * 2048 * 48000 / 1193182;

using tone_test::AlsaConfig;
using tone_test::Samples;

// "default" writes every frame played to a file and passes it on to the null device, which
// takes frames as fast as they come: the clock runs as fast as the thread renders.
class CaptureRig : public AlsaConfig {
 public:
  CaptureRig() : AlsaConfig(config_for(capture_path())) {}
  ~CaptureRig() {
    std::error_code ignored;
    fs::remove(capture_path(), ignored);
  }
  static fs::path path() { return capture_path(); }
  Samples samples() const {
    std::ifstream in(capture_path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples out(bytes.size() / 2);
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

constexpr double kAmplitude = tone::kSpeakerAmplitude;

// The sound's extent from its half-amplitude crossings; fails the test when the wave rests near
// 0 for more than two samples inside it (a gap) or does not rest at exactly 0 a millisecond
// outside it.
tone_test::Sound sound_without_gaps(const Samples& s) {
  const tone_test::Sound sound = tone_test::sound_of(s, kAmplitude);
  EXPECT_LE(tone_test::longest_quiet_run(s, kAmplitude / 4, static_cast<std::size_t>(sound.begin) + 2,
                                         static_cast<std::size_t>(sound.end) - 2),
            2u)
      << "a gap inside the sound [" << sound.begin << ", " << sound.end << ")";
  const auto quiet = [](std::int16_t v) { return v == 0; };
  const auto before = static_cast<std::ptrdiff_t>(std::max(sound.begin - 48, 0.0));
  const auto after = std::min(static_cast<std::ptrdiff_t>(sound.end + 48),
                              static_cast<std::ptrdiff_t>(s.size()));
  EXPECT_TRUE(std::all_of(s.begin(), s.begin() + before, quiet)) << "sound before the tone";
  EXPECT_TRUE(std::all_of(s.begin() + after, s.end(), quiet)) << "sound after the tone";
  return sound;
}

// The output on a started engine, with "default" routed to the file (Capture) or to no card
// (SystemClock).
class SoundOutputCapture : public ::testing::Test, protected tone_test::StartedEngine {
 protected:
  CaptureRig rig;
};

class SoundOutputSystemClock : public ::testing::Test, protected tone_test::StartedEngine {
 protected:
  NoDevice no_device;
};

TEST_F(SoundOutputCapture, TwoTonesJoinWithoutAGapAndLastTheirPeriodsToTheSample) {
  {
    SoundOutput output(hw, engine);
    ASSERT_TRUE(output.has_device());
    tone_test::request_two_tones(output, hw, engine, 440, 1000, 18.2f);
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
  }
  const Samples s = rig.samples();
  const tone_test::Sound sound = sound_without_gaps(s);
  EXPECT_NEAR(sound.end - sound.begin, 2 * kToneFrames, 1.0);
  // The second tone's count starts 600 periods after the first one's; channel 2 takes the new
  // divisor at the end of the 440 Hz half-cycle in progress (at most 1356 clocks, 54.5 frames).
  const double join = sound.begin + kToneFrames;
  EXPECT_NEAR(tone_test::pitch_hz(s, sound.begin + 100, join - 100, 48000), 1193182.0 / 2711, 0.02);
  EXPECT_NEAR(tone_test::pitch_hz(s, join + 100, sound.end - 100, 48000), 1193182.0 / 1193, 0.05);
}

TEST_F(SoundOutputCapture, SpeakerPlaysOneToneOf600Periods) {
  {
    tone::Speaker speaker(tone::SpeakerPlaces::none());
    speaker.play(440, 18.2f);
    // The file rig does not pace playback, so the whole tone may already be rendered here:
    // whether it still sounds right after play() is up to the scheduler.
    speaker.wait_silent();
    speaker.end();
  }
  const Samples s = rig.samples();
  const tone_test::Sound sound = sound_without_gaps(s);
  EXPECT_NEAR(sound.end - sound.begin, kToneFrames, 1.0);
  EXPECT_NEAR(tone_test::pitch_hz(s, sound.begin, sound.end, 48000), 1193182.0 / 2711, 0.02);
  // The tone starts from idle on an empty device: the first sample is the step's first ripple,
  // the timer's first interrupt comes right after it (no silence is queued in front).
  EXPECT_NEAR(sound.begin, tone::kStepReach, 0.1);
  EXPECT_GT(s[static_cast<std::size_t>(sound.begin) + 2], 0) << "the wave starts on its high half";
}

// The longest tone there is (65535 fast periods, 112 s): only a cut ends it within a test.
constexpr float kLongestDuration = 3000.0f;
constexpr double kFramesPerPeriod = 2048.0 * 48000 / 1193182;
// 2 ticks: n = 44, 66 fast periods.
constexpr double kShortToneFrames = 66 * kFramesPerPeriod;

// Where a run of at least `length` samples within +-A/4 begins, from `from` on: a tone's own
// zero crossings last a sample or two.
std::size_t first_quiet_run(const Samples& s, std::size_t from, std::size_t length) {
  std::size_t run = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    run = std::abs(s[i]) < kAmplitude / 4 ? run + 1 : 0;
    if (run == length) return i + 1 - length;
  }
  return s.size();
}

// The device's first period of the tone has been written once the clock renders the second
// (the machine moves on a period before it is written): a period is 17.5 fast periods.
void until_a_period_is_written(const ToneEngine& engine) {
  while (engine.remaining_periods == 0 || engine.remaining_periods > tone::kLongestCount - 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(SoundOutputCapture, AToneSoundingAtAStopIsNotTakenUpAfterTheContinue) {
  int periods_before_stop = 0;
  {
    SoundOutput output(hw, engine);
    ASSERT_TRUE(output.has_device());
    tone_test::request_tone(output, engine, 440, kLongestDuration);
    until_a_period_is_written(engine);
    tone_test::stop_and_continue(
        hw, [&] { periods_before_stop = tone::kLongestCount - engine.remaining_periods; });
    output.wait_silent();
    EXPECT_EQ(engine.timer_hooked, 0) << "the engine is idle: the tone was cut, queue and all";
    // A stop while idle cuts nothing: the next tone plays whole.
    tone_test::stop_and_continue(hw);
    tone_test::request_tone(output, engine, 1000, 2.0f);
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
  }
  ASSERT_LT(periods_before_stop, 10000) << "the clock outran the test";
  const Samples s = rig.samples();
  // The cut tone, then the next one on a device emptied by the cut: it begins with the step's
  // reach of near silence.
  const tone_test::Sound first = tone_test::sound_of(s, kAmplitude);
  const std::size_t cut_at =
      first_quiet_run(s, static_cast<std::size_t>(first.begin) + 1, tone::kStepReach / 2);
  ASSERT_LT(cut_at, s.size());
  // Nothing of the clock's run after the stop was written: at most the fast period the stop
  // came in.
  EXPECT_LE(cut_at - first.begin, (periods_before_stop + 1) * kFramesPerPeriod);
  // The cut ends the wave anywhere in its cycle (a drop from the low half to silence looks like
  // a rising edge): the pitch is taken from the whole cycles before it.
  EXPECT_NEAR(tone_test::pitch_hz(s, first.begin, static_cast<double>(cut_at) - 48000.0 / 440, 48000),
              1193182.0 / 2711, 0.5);
  const Samples after(s.begin() + static_cast<std::ptrdiff_t>(cut_at), s.end());
  const tone_test::Sound next = sound_without_gaps(after);
  EXPECT_NEAR(next.end - next.begin, kShortToneFrames, 1.0);
  EXPECT_NEAR(tone_test::pitch_hz(after, next.begin, next.end, 48000), 1193182.0 / 1193, 0.05);
}

// The same with a real SIGTSTP, in a child whose exit guard stops it as the programs' does:
// its own process group, so the stop is not dropped as it is for an orphaned one.
TEST_F(SoundOutputCapture, ARealStopAndContinueCutTheSoundingTone) {
  int sounding[2];
  ASSERT_EQ(::pipe(sounding), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);
    ::close(sounding[0]);
    platform::exit_guard::arm(-1, nullptr, nullptr, -1);
    SoundOutput output(hw, engine);
    tone_test::request_tone(output, engine, 440, kLongestDuration);
    until_a_period_is_written(engine);
    ::close(sounding[1]);
    output.wait_silent();  // stopped, continued: the tone is cut
    const bool idle = engine.timer_hooked == 0;
    tone_test::request_tone(output, engine, 1000, 2.0f);
    output.wait_silent();
    tone::tone_end(engine);
    output.shutdown();
    ::_exit(idle && output.has_device() ? 0 : 1);
  }
  ::close(sounding[1]);
  char byte;
  ASSERT_EQ(::read(sounding[0], &byte, 1), 0);
  ::close(sounding[0]);
  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  const auto held_at_stop = static_cast<double>(fs::file_size(rig.path())) / 2;
  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "engine idle after the continue";
  const Samples s = rig.samples();
  const tone_test::Sound first = tone_test::sound_of(s, kAmplitude);
  const std::size_t cut_at =
      first_quiet_run(s, static_cast<std::size_t>(first.begin) + 1, tone::kStepReach / 2);
  ASSERT_LT(cut_at, s.size());
  // The device was emptied before the process stopped: nothing of the tone came after.
  EXPECT_LE(static_cast<double>(cut_at), held_at_stop)
      << "the tone went on after the stop";
  const Samples after(s.begin() + static_cast<std::ptrdiff_t>(cut_at), s.end());
  const tone_test::Sound next = sound_without_gaps(after);
  EXPECT_NEAR(next.end - next.begin, kShortToneFrames, 1.0);
}

// A request that waits for the sounding tone when the program is stopped goes on after the
// continue with a tone of its own, whole; the tone that sounded and the one queued behind it
// are gone.
TEST_F(SoundOutputSystemClock, ARequestWaitingAtAStopPlaysItsOwnToneAfterTheContinue) {
  SoundOutput output(hw, engine);
  ASSERT_FALSE(output.has_device());
  tone_test::request_two_tones(output, hw, engine, 440, 880, kLongestDuration);
  tone_test::wait_until_sounding(engine);
  // From here a request waits until the first tone is all but over, 112 s on.
  std::uint8_t queued_after_wait = 0;
  std::chrono::steady_clock::time_point waited;
  std::thread waiter([&] {
    SoundOutput::Request request(output);
    tone::play_tone(engine, 1000, 4.0f, output);
    queued_after_wait = engine.bytes_in_use;
    waited = std::chrono::steady_clock::now();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  tone_test::stop_and_continue(hw);
  waiter.join();
  EXPECT_LE(queued_after_wait, tone::kEntryBytes) << "its own entry at most";
  output.wait_silent();
  // n = 88: 132 fast periods, 226.6 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - waited,
            std::chrono::microseconds(132 * 2048 * 1'000'000LL / 1193182))
      << "the waiting request's tone sounded whole";
  EXPECT_EQ(engine.timer_hooked, 0);
  tone::tone_end(engine);
  output.shutdown();
}

TEST_F(SoundOutputSystemClock, ToneKeepsItsLengthWithoutADevice) {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
  const auto asked = std::chrono::steady_clock::now();
  // n = 88: 132 fast periods, 226.6 ms; long enough that a busy machine's scheduling cannot
  // end it before the check right after play().
  speaker.play(1000, 4.0f);
  speaker.wait_silent();
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_GE(took, std::chrono::microseconds(132 * 2048 * 1'000'000LL / 1193182));
}

TEST_F(SoundOutputSystemClock, WaitingRequestGoesInBeforeTheSoundingToneEnds) {
  SoundOutput output(hw, engine);
  ASSERT_FALSE(output.has_device());
  // Two tones go in at once: with interrupts off the clock cannot start the first one in
  // between, so nothing is busy yet. The third request waits until the first tone has one
  // period left, with one entry waiting.
  tone_test::request_two_tones(output, hw, engine, 440, 880, 1.0f);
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

TEST_F(SoundOutputSystemClock, ZeroDurationAndTheEndSilenceAtOnce) {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
  speaker.play(440, 18.2f);
  speaker.play(440, 0.0f);
  EXPECT_LT(wait_for_silence(speaker), kHalfTone) << "the zero duration cut the tone off";
  speaker.play(440, 18.2f);
  speaker.end();
  EXPECT_LT(wait_for_silence(speaker), kHalfTone) << "the end cut the tone off";
  speaker.end();
}

TEST_F(SoundOutputSystemClock, RefusedRequestsAreIllegalFunctionCalls) {
  tone::Speaker speaker(tone::SpeakerPlaces::none());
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

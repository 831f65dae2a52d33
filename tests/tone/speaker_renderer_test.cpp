// The band-limited rendering of the speaker, driven by the modelled machine and the real engine:
// how clean each pitch is, how long a tone lasts in frames, its pitch from zero crossings, the
// join of two tones, and the instants of the on and off edges.
#include "tone/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/tone/rendered_tones.h"
#include "tests/tone/wave_analysis.h"
#include "tone/pc_hardware.h"
#include "tone/tone_engine.h"

namespace {

using tone::kSpeakerAmplitude;
using tone::kStepReach;
using tone::SpeakerRenderer;
using tone_test::play_and_render;
using tone_test::Samples;

constexpr unsigned kRate = 48000;
// 600 fast periods, the program's tone: 600 x 2048 / 1193182 x 48000 = 49432.8 frames.
constexpr double kToneFrames = 600.0 * 2048 * kRate / tone::kPitClockHz;
constexpr double kAmplitude = kSpeakerAmplitude;

std::uint16_t divisor_of(std::int16_t frequency) { return *tone::tone_divisor(frequency); }

TEST(SpeakerRenderer, EachPitchIsCleanAndLastsItsFramesAtItsPitch) {
  std::printf("%8s %8s %12s %12s %16s\n", "asked Hz", "divisor", "pitch Hz", "frames",
              "out-of-harmonic");
  for (const std::int16_t frequency : {37, 100, 440, 1000, 3000, 5000, 8000, 12000}) {
    const std::uint16_t divisor = divisor_of(frequency);
    const double pitch = tone::kPitClockHz / static_cast<double>(divisor);
    const Samples s = play_and_render({frequency});
    const tone_test::Sound sound = tone_test::sound_of(s, kAmplitude);
    const double frames = sound.end - sound.begin;
    const double measured = tone_test::pitch_hz(s, sound.begin + 100, sound.end - 100, kRate);
    const double noise = tone_test::out_of_harmonic_db(s, divisor, kRate);
    std::printf("%8d %8u %12.3f %12.2f %13.1f dB\n", frequency, divisor, measured, frames, noise);
    EXPECT_LT(noise, -60.0) << frequency << " Hz";
    EXPECT_NEAR(sound.begin, kStepReach, 0.1) << frequency << " Hz: begins at the interrupt";
    EXPECT_NEAR(frames, kToneFrames, 1.0) << frequency << " Hz";
    EXPECT_NEAR(measured, pitch, pitch * 2e-5) << frequency << " Hz";
    EXPECT_LE(tone_test::longest_quiet_run(s, kAmplitude / 4,
                                           static_cast<std::size_t>(sound.begin) + 2,
                                           static_cast<std::size_t>(sound.end) - 2),
              2u)
        << frequency << " Hz: no gap inside the tone";
  }
}

TEST(SpeakerRenderer, AnUltrasonicPitchIsNotHeard) {
  // 32767 Hz asked gives 33144 Hz: above hearing from a real speaker, so from this one too.
  const double ultrasonic = tone_test::audible_level_dbfs(play_and_render({32767}), kRate);
  const double a440 = tone_test::audible_level_dbfs(play_and_render({440}), kRate);
  std::printf("33144 Hz at %.1f dBFS, 440 Hz at %.1f dBFS\n", ultrasonic, a440);
  EXPECT_LT(ultrasonic, a440 - 40.0);
}

TEST(SpeakerRenderer, TwoTonesJoinWithoutAGapAndChangePitchAtTheHalfCyclesEnd) {
  const Samples s = play_and_render({440, 1000});
  const tone_test::Sound sound = tone_test::sound_of(s, kAmplitude);
  EXPECT_NEAR(sound.end - sound.begin, 2 * kToneFrames, 1.0);
  EXPECT_LE(tone_test::longest_quiet_run(s, kAmplitude / 4, static_cast<std::size_t>(sound.begin) + 2,
                                         static_cast<std::size_t>(sound.end) - 2),
            2u);
  // The second tone's count is written 600 periods after the first one's; channel 2 takes it at
  // the end of the 440 Hz half-cycle in progress (at most 1356 clocks, 54.5 frames later), so
  // the first period shorter than 440 Hz's ends within one 1000 Hz period (48 frames) after.
  const double join = sound.begin + kToneFrames;
  EXPECT_NEAR(tone_test::pitch_hz(s, sound.begin + 100, join - 100, kRate), 1193182.0 / 2711, 0.02);
  EXPECT_NEAR(tone_test::pitch_hz(s, join + 100, sound.end - 100, kRate), 1193182.0 / 1193, 0.05);
  const std::vector<double> ups = tone_test::crossings(s, 0.0, true);
  for (std::size_t i = 1; i < ups.size(); ++i) {
    if (ups[i] > sound.begin + 100 && ups[i] - ups[i - 1] < 80) {
      EXPECT_GE(ups[i], join - 1) << "the first short period ends after the join";
      EXPECT_LE(ups[i], join + 54.5 + 48 + 1);
      break;
    }
  }
}

TEST(SpeakerRenderer, EdgesCrossHalfAmplitudeAtTheirInstantAndSilenceIsExact) {
  // An on edge at every input clock of one sample's span, and an off edge 1000 clocks later:
  // the crossings fall on the instants, and a sample past the off edge's reach the wave is 0.
  for (std::uint64_t at = 0; at < 25; ++at) {
    SpeakerRenderer renderer(kRate);
    renderer.restart(0);
    renderer.level_at(at, kSpeakerAmplitude);
    renderer.level_at(at + 1000, 0);
    Samples s(200);
    renderer.take(s.data(), s.size());
    const double on = kStepReach + static_cast<double>(at) * kRate / tone::kPitClockHz;
    const double off = kStepReach + static_cast<double>(at + 1000) * kRate / tone::kPitClockHz;
    const std::vector<double> up = tone_test::crossings(s, kAmplitude / 2, true);
    const std::vector<double> down = tone_test::crossings(s, kAmplitude / 2, false);
    ASSERT_EQ(up.size(), 1u) << "clock " << at;
    ASSERT_EQ(down.size(), 1u) << "clock " << at;
    EXPECT_NEAR(up[0], on, 0.1) << "clock " << at;
    EXPECT_NEAR(down[0], off, 0.1) << "clock " << at;
    const auto quiet_from = static_cast<std::size_t>(off) + kStepReach + 1;
    EXPECT_TRUE(std::all_of(s.begin() + static_cast<std::ptrdiff_t>(quiet_from), s.end(),
                            [](std::int16_t v) { return v == 0; }))
        << "clock " << at;
  }
}

TEST(SpeakerRenderer, ALateOrDroppedWaveLeavesSilence) {
  SpeakerRenderer renderer(kRate);
  renderer.restart(0);
  renderer.level_at(100, kSpeakerAmplitude);
  Samples s(64);
  renderer.take(s.data(), s.size());
  EXPECT_GT(s.back(), 7000);
  EXPECT_EQ(renderer.frames_until_rest(), 0u);
  // What the device dropped is forgotten: silence from the next sample.
  renderer.silence();
  renderer.take(s.data(), s.size());
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; }));
}

}  // namespace

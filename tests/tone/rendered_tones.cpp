/*
 * Queues every frequency on a freshly started engine over the modelled machine before starting it.
 * It then runs the machine to the timer's first interrupt and begins the renderer's clock there.
 * After that it alternates between advancing the speaker model and taking chunks of frames, until
 * the engine has unhooked its timer and the wave has rested.
 */
#include "tests/tone/rendered_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tone/pc_hardware.h"
#include "tone/speaker_renderer.h"
#include "tone/tone_engine.h"

namespace tone_test {

namespace {

// 960 frames are 20 ms at the default 48 kHz.
constexpr std::size_t kChunk = 960;
constexpr std::uint16_t kProgramsN = 400;  // 18.2 ticks x 22, rounded: 600 fast periods

}  // namespace

Samples play_and_render(const std::vector<std::int16_t>& frequencies, unsigned rate_hz) {
  tone::PcHardware hw;
  tone::ToneEngine engine{hw};
  tone::tone_startup(engine, std::make_unique<std::uint8_t[]>(tone::kBlockBytes));
  for (const std::int16_t f : frequencies) {
    // A refused tone is only recorded as a failure, so the remaining tones are still queued and
    // rendered.
    if (tone::tone_append(engine, tone::kToneKind, f, kProgramsN) != tone::AppendResult::done) {
      ADD_FAILURE() << "the ring took no tone of " << f << " Hz";
    }
  }
  tone::tone_start(engine);
  tone::run_until_interrupt(hw, hw.now + tone::kPitFullCount + tone::kClocksPerFastPeriod);
  tone::SpeakerRenderer renderer(rate_hz);
  renderer.restart(hw.now);
  Samples out;
  for (;;) {
    // The call repeats while it returns true, so the machine steps through each interrupt up to
    // the clock the next chunk needs.
    while (tone::run_speaker_until_interrupt(hw, renderer.clock_needed_for(kChunk), &renderer)) {
    }
    const bool idle = engine.timer_hooked == 0;
    // Once idle, the take stops 72 frames (1.5 ms at 48 kHz) past the rest, capped at a chunk; for
    // example, 100 frames to rest gives 172, and the loop ends once none remain.
    const std::size_t frames = idle ? std::min(kChunk, renderer.frames_until_rest() + 72) : kChunk;
    const std::size_t at = out.size();
    out.resize(at + frames);
    renderer.take(out.data() + at, frames);
    if (idle && renderer.frames_until_rest() == 0) break;
  }
  tone::tone_end(engine);
  return out;
}

}  // namespace tone_test

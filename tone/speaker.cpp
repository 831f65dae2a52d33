#include "tone/speaker.h"

#include <chrono>
#include <ctime>
#include <new>
#include <optional>
#include <stdexcept>

#include "tone/pc_hardware.h"
#include "tone/sound_output.h"
#include "tone/tone_engine.h"

namespace tone {

namespace {

// The time of day the system keeps, in timer input clocks: the machine boots with it, so the
// timer's phase at the first play is as arbitrary as on a PC that has been running.
std::uint64_t clocks_since_midnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds_now = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds_now, &local);
  const std::chrono::seconds of_day(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  return clocks_in(of_day + (now - std::chrono::system_clock::from_time_t(seconds_now)));
}

PcHardware& booted(PcHardware& hw) {
  set_time_of_day(hw, clocks_since_midnight());
  return hw;
}

}  // namespace

struct Speaker::Impl {
  PcHardware hw;
  ToneEngine engine{booted(hw)};
  std::optional<SoundOutput> output;
  bool ended = false;
};

Speaker::Speaker(const SpeakerPlaces& places) : impl_(std::make_unique<Impl>()) {
  // The queue's block, as DOS would hand it out: a failure is the program's error 7.
  tone_startup(impl_->engine,
               std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kBlockBytes]));
  impl_->output.emplace(impl_->hw, impl_->engine,
                        KernelSpeaker::find(places, system_speaker_calls()));
}

Speaker::~Speaker() { end(); }

void Speaker::play(std::int16_t frequency, float duration) {
  if (impl_->ended) throw std::logic_error("tone played after the speaker's end");
  SoundOutput& output = *impl_->output;
  SoundOutput::Request request(output);
  play_tone(impl_->engine, frequency, duration, output);
  // A zero duration has just switched the speaker off; what the device still holds must go
  // too. (A negative zero never gets here: it is refused.)
  if (duration == 0.0f) output.cut();
}

void Speaker::wait_silent() {
  if (!impl_->ended) impl_->output->wait_silent();
}

void Speaker::end() {
  if (impl_->ended) return;
  impl_->ended = true;
  tone_end(impl_->engine);
  impl_->output->cut();
  impl_->output->shutdown();
}

}  // namespace tone

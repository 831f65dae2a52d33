#include "tone/speaker.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "tone/pc_hardware.h"
#include "tone/sound_output.h"
#include "tone/tone_engine.h"

namespace tone {

struct Speaker::Impl {
  PcHardware hw;
  ToneEngine engine{hw};
  std::optional<SoundOutput> output;
  bool ended = false;
};

Speaker::Speaker() : impl_(std::make_unique<Impl>()) {
  // The queue's block, as DOS would hand it out: a failure is the program's error 7.
  tone_startup(impl_->engine,
               std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kBlockBytes]));
  impl_->output.emplace(impl_->hw, impl_->engine);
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

bool Speaker::sounding() const { return impl_->engine.timer_hooked != 0; }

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

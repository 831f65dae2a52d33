// The program's view of the tone engine: the emulated timer and speaker, sounding on the
// machine's own PC speaker where this user may sound it, else on the sound device (or kept in
// time by the system clock where there is neither).
#pragma once

#include <cstdint>
#include <memory>

#include "tone/kernel_speaker.h"

namespace tone {

class Speaker {
 public:
  // The engine's start-up: obtains the tone queue's block (ProgramError 7 when it cannot) and
  // leaves the speaker off and the timer at its standard rate. Chooses where the sound goes,
  // once: a PC speaker found at `places` (KernelSpeaker::find), else the sound device.
  explicit Speaker(const SpeakerPlaces& places = SpeakerPlaces::system());
  // Runs end() if it has not run.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues a tone of `frequency` Hz for `duration` system ticks and returns while it sounds;
  // a request while a tone sounds first waits (without using the CPU) until that tone is all
  // but over. Throws ProgramError 5 for a refused frequency or duration.
  void play(std::int16_t frequency, float duration);
  // Blocks, without spinning, until no tone sounds.
  void wait_silent();
  // The end hook: any tone is cut off at once, the timer and vectors are put back, the block
  // is returned. Harmless to call twice.
  void end();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tone

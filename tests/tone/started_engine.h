// A modelled PC whose tone engine has made its start-up (its queue's block obtained, the speaker
// off, the timer at its standard rate), as the program's Speaker leaves it before the first
// tone. A base of the fixtures that drive the engine.
#pragma once

#include <cstdint>
#include <memory>

#include "tone/pc_hardware.h"
#include "tone/tone_engine.h"

namespace tone_test {

struct StartedEngine {
  StartedEngine() {
    tone::tone_startup(engine, std::make_unique<std::uint8_t[]>(tone::kBlockBytes));
  }

  tone::PcHardware hw;
  tone::ToneEngine engine{hw};
};

}  // namespace tone_test

// The speaker as the answer line and the program's end see it.
#pragma once

namespace tone {

class Beeper {
 public:
  // Blocks, without spinning, until no tone sounds: a bell is not rung over a tone.
  virtual void wait_silent() = 0;
  // Cuts any tone off at once and gives the timer back.
  virtual void silence() = 0;

 protected:
  ~Beeper() = default;
};

}  // namespace tone

// Where an output's bytes go: standard output, the terminal session's screen output, or (in a
// test) a string or a terminal emulator.
#pragma once

#include <string_view>

namespace tone {

class ByteSink {
 public:
  virtual void write(std::string_view bytes) = 0;
  // The reader has gone (a pipe closed at its far end): nothing written reaches anybody now.
  virtual bool closed() const { return false; }

 protected:
  ~ByteSink() = default;
};

}  // namespace tone

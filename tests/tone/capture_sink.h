// A byte sink that hands every write to a function: a string, a terminal emulator, a log.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "tone/byte_sink.h"

namespace tone {

struct CaptureSink final : ByteSink {
  std::function<void(std::string_view)> to;
  CaptureSink() = default;
  explicit CaptureSink(std::function<void(std::string_view)> f) : to(std::move(f)) {}
  void write(std::string_view bytes) override {
    if (to) to(bytes);
  }
};

}  // namespace tone

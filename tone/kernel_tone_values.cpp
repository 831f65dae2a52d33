#include "tone/kernel_tone_values.h"

#include <cstdlib>

namespace tone {

namespace {

using Conversion = std::optional<std::uint32_t> (*)(std::uint32_t);

std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Among the values from `lo` to `hi`, whose counts do not fall as the value grows (`rising`) or
// do not rise (`!rising`), the one whose count is nearest `count`: a binary search for the first
// value whose count reaches past `count`, then the better of it and its neighbour.
std::optional<std::uint32_t> nearest_value(std::uint32_t count, std::uint32_t lo, std::uint32_t hi,
                                           Conversion convert, bool rising) {
  const auto past = [&](std::uint32_t value) {
    const std::uint32_t got = *convert(value);
    return rising ? got >= count : got <= count;
  };
  std::uint32_t first = lo;
  std::uint32_t last = hi + 1;
  while (first < last) {
    const std::uint32_t mid = first + (last - first) / 2;
    if (past(mid)) {
      last = mid;
    } else {
      first = mid + 1;
    }
  }
  std::optional<std::uint32_t> best;
  for (const std::uint32_t value : {first - 1, first}) {
    if (value < lo || value > hi) continue;
    const std::uint32_t got = *convert(value);
    if (!best || distance(got, count) < distance(*convert(*best), count) ||
        (distance(got, count) == distance(*convert(*best), count) && got > *convert(*best))) {
      best = value;
    }
  }
  return best;
}

}  // namespace

std::optional<std::uint32_t> kernel_count_for_event(std::uint32_t hz) {
  if (hz < kKernelLowestHz || hz > kKernelHighestHz) return std::nullopt;
  return kKernelTickRate / hz;
}

std::optional<std::uint32_t> kernel_count_for_kiocsound(std::uint32_t argument) {
  if (argument == 0) return std::nullopt;
  return kernel_count_for_event(kKernelTickRate / argument);
}

std::optional<std::uint32_t> event_value_for_count(std::uint32_t count) {
  if (count < kKernelSmallestCount || count > kKernelLargestCount) return std::nullopt;
  // A higher pitch is a smaller count.
  return nearest_value(count, kKernelLowestHz, kKernelHighestHz, kernel_count_for_event, false);
}

std::optional<std::uint32_t> kiocsound_value_for_count(std::uint32_t count) {
  if (count < kKernelSmallestCount || count > kKernelLargestCount) return std::nullopt;
  // The arguments whose pitch the driver takes: 1193182 / 32766 + 1 to 1193182 / 21.
  return nearest_value(count, kKernelTickRate / kKernelHighestHz + 1,
                       kKernelTickRate / kKernelLowestHz, kernel_count_for_kiocsound, true);
}

}  // namespace tone

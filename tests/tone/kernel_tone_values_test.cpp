// The value sent to the kernel for each timer count the engine uses, through both of the kernel's
// interfaces: its own conversion must give that count, or the nearest count it can give.
#include "tone/kernel_tone_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "tone/tone_engine.h"

namespace {

using tone::kKernelTickRate;

// Every count the kernel can be made to program through one interface, from every value it takes.
template <typename Conversion>
std::set<std::uint32_t> reachable(std::uint32_t last_value, Conversion convert) {
  // Maps each value from 1 to last_value through the kernel's conversion, dropping those it takes
  // as off, into the set of counts this interface can program.
  std::set<std::uint32_t> counts;
  for (std::uint32_t v = 1; v <= last_value; ++v) {
    if (const std::optional<std::uint32_t> c = convert(v)) counts.insert(*c);
  }
  return counts;
}

// lower_bound gives the first reachable count at or above `count`, its predecessor the last below,
// and the smaller gap wins. For 30000 between 29829 and 30594: 594 above, 171 below, giving 171.
// An empty set leaves UINT32_MAX.
std::uint32_t nearest_distance(const std::set<std::uint32_t>& counts, std::uint32_t count) {
  std::uint32_t best = UINT32_MAX;
  const auto above = counts.lower_bound(count);
  if (above != counts.end()) best = *above - count;
  if (above != counts.begin()) best = std::min(best, count - *std::prev(above));
  return best;
}

// Pairs the program's conversion from count to value with the kernel's from value back to count.
struct Interface {
  const char* name;
  std::optional<std::uint32_t> (*value_for)(std::uint32_t);
  std::optional<std::uint32_t> (*kernel_count)(std::uint32_t);
  std::uint32_t last_value;  // the largest value worth trying
};

const Interface kInterfaces[] = {
    {"input event (Hz)", tone::event_value_for_count, tone::kernel_count_for_event, 40000},
    {"KIOCSOUND (count)", tone::kiocsound_value_for_count, tone::kernel_count_for_kiocsound,
     70000},
};

TEST(KernelToneValues, EveryDivisorTheEngineUsesGetsItsCountOrTheNearest) {
  const std::uint32_t first = *tone::tone_divisor(32767);  // 36
  const std::uint32_t last = *tone::tone_divisor(tone::kLowestFrequency);  // 32248
  ASSERT_EQ(first, 36u);
  ASSERT_EQ(last, 32248u);
  for (const Interface& i : kInterfaces) {
    const std::set<std::uint32_t> counts = reachable(i.last_value, i.kernel_count);
    int exact = 0;
    // Every count in the engine's range must be sent as a value that is not off, which the kernel
    // does not take as off, and which lands as near as any reachable count.
    for (std::uint32_t count = first; count <= last; ++count) {
      const std::optional<std::uint32_t> value = i.value_for(count);
      ASSERT_TRUE(value.has_value()) << i.name << ": count " << count << " sent as off";
      const std::optional<std::uint32_t> got = i.kernel_count(*value);
      ASSERT_TRUE(got.has_value()) << i.name << ": count " << count << " sent as " << *value
                                   << ", which the kernel takes as off";
      const std::uint32_t off_by = *got > count ? *got - count : count - *got;
      ASSERT_EQ(off_by, nearest_distance(counts, count))
          << i.name << ": count " << count << " sent as " << *value << " gives " << *got;
      // Exact hits are only reported, not asserted.
      exact += off_by == 0;
    }
    std::printf("%s: %d of %u counts exactly\n", i.name, exact, last - first + 1);
  }
}

TEST(KernelToneValues, TheProgramsPitchesAndTheEdges) {
  // What the kernel programs for the value sent (nullopt: the speaker is turned off).
  struct Case {
    const char* what;
    std::uint32_t count;
    std::optional<std::uint32_t> by_event;
    std::optional<std::uint32_t> by_kiocsound;
  };
  // KIOCSOUND cannot reach count 36 and gives the nearest, 37; 18 and values past the kernel's
  // range turn the speaker off.
  const Case cases[] = {
      {"440 Hz", 2711, 2711, 2711},
      {"1000 Hz", 1193, 1193, 1193},
      {"the highest pitch: only the input event reaches 36", 36, 36, 37},
      {"37 Hz", 32248, 32248, 32248},
      {"between two counts the kernel can give (30594 and 29829)", 30000, 29829, 29829},
      {"the inaudible divisor of frequency 0", 18, std::nullopt, std::nullopt},
      {"below the kernel's smallest count", 35, std::nullopt, std::nullopt},
      {"the kernel's largest count (21 Hz)", 56818, 56818, 56818},
      {"past it", 56819, std::nullopt, std::nullopt},
  };
  // A nullopt value means the speaker is sent off and passes through as nullopt without asking the
  // kernel.
  const auto through = [](std::optional<std::uint32_t> value,
                          std::optional<std::uint32_t> (*kernel)(std::uint32_t)) {
    return value ? kernel(*value) : std::nullopt;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(through(tone::event_value_for_count(c.count), tone::kernel_count_for_event),
              c.by_event)
        << c.what;
    EXPECT_EQ(through(tone::kiocsound_value_for_count(c.count), tone::kernel_count_for_kiocsound),
              c.by_kiocsound)
        << c.what;
  }
  EXPECT_EQ(tone::kernel_count_for_event(20), std::nullopt);
  EXPECT_EQ(tone::kernel_count_for_event(32767), std::nullopt);
  EXPECT_EQ(tone::kernel_count_for_kiocsound(0), std::nullopt);
  EXPECT_EQ(tone::kernel_count_for_kiocsound(36), std::nullopt) << "33143 Hz is above the driver";
  // Both sides count ticks of the same clock, so a count means the same pitch to the engine and to
  // the kernel.
  EXPECT_EQ(kKernelTickRate, tone::kPitClockHz);
}

}  // namespace

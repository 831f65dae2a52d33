// The timer, speaker port and interrupt controller model, on a stepped clock.
#include "tone/pc_hardware.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using tone::PcHardware;
using tone::SpeakerLevel;

// Shorter calls for the tests' port writes.
void out(PcHardware& hw, std::uint16_t port, std::uint8_t value) { tone::port_out(hw, port, value); }

// Channel 2 as the engine sets it up: square wave, low then high byte, speaker connected.
void start_channel2(PcHardware& hw, std::uint16_t count) {
  // The speaker bits are written before the count bytes, so the speaker is connected by the time
  // the high byte completes the count.
  out(hw, tone::kPortPitControl, 0xB6);
  out(hw, tone::kPortSpeaker, tone::kSpeakerGateBit | tone::kSpeakerDataBit);
  out(hw, tone::kPortPitChannel2, count & 0xFF);
  out(hw, tone::kPortPitChannel2, count >> 8);
}

// Lengths of the runs of equal speaker level over the next `clocks` input clocks, the run in
// progress at the start included, the one at the end left out.
std::vector<std::uint32_t> level_runs(PcHardware& hw, std::uint64_t clocks) {
  // Steps the clock one input clock at a time and records each run's length when the level
  // changes. A count of 5 gives runs 3, 2, 3, 2 and so on.
  std::vector<std::uint32_t> runs;
  SpeakerLevel level = tone::speaker_level(hw);
  std::uint32_t length = 0;
  const std::uint64_t end = hw.now + clocks;
  while (hw.now < end) {
    tone::run_until(hw, hw.now + 1);
    ++length;
    const SpeakerLevel next = tone::speaker_level(hw);
    if (next != level) {
      runs.push_back(length);
      length = 0;
      level = next;
    }
  }
  return runs;
}

// Twenty interrupts come exactly kPitFullCount clocks apart. A zero in_service afterwards shows
// that the default handler issued its end of interrupt each time.
TEST(PcHardware, StandardTickEvery65536Clocks) {
  PcHardware hw;
  for (std::uint64_t k = 1; k <= 20; ++k) {
    ASSERT_TRUE(tone::run_until_interrupt(hw, UINT64_MAX));
    EXPECT_EQ(hw.now, k * tone::kPitFullCount) << "interrupt " << k;
  }
  EXPECT_EQ(hw.bios_ticks, 20u);
  EXPECT_EQ(hw.pic.in_service, 0) << "the BIOS handler ends its interrupt";
}

// Reaching the target with no interrupt returns false. An interrupt due exactly at the target is
// taken and returns true, and a second call to the same target finds nothing left.
TEST(PcHardware, RunUntilStopsAtTheTargetAndTakesAnInterruptDueThere) {
  PcHardware hw;
  EXPECT_FALSE(tone::run_until_interrupt(hw, 1000));
  EXPECT_EQ(hw.now, 1000u);
  EXPECT_TRUE(tone::run_until_interrupt(hw, tone::kPitFullCount));
  EXPECT_EQ(hw.now, tone::kPitFullCount);
  EXPECT_FALSE(tone::run_until_interrupt(hw, tone::kPitFullCount));
}

// An odd count gives a high half one clock longer than the low half: 5 splits into 3 and 2, and
// 2711 into 1356 and 1355. Even counts split equally. Four counts' worth of clocks gives eight
// level changes, and six runs are checked.
TEST(PcHardware, SquareWaveHalvesOfOddAndEvenCounts) {
  struct Case {
    std::uint16_t count;
    std::uint32_t high, low;
  };
  for (const Case c : {Case{5, 3, 2}, Case{4, 2, 2}, Case{2711, 1356, 1355}, Case{1193, 597, 596},
                       Case{36, 18, 18}}) {
    PcHardware hw;
    start_channel2(hw, c.count);
    ASSERT_EQ(tone::speaker_level(hw), SpeakerLevel::high) << "count " << c.count;
    const std::vector<std::uint32_t> runs = level_runs(hw, 4ull * c.count);
    ASSERT_GE(runs.size(), 6u) << "count " << c.count;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(runs[i], i % 2 == 0 ? c.high : c.low) << "count " << c.count << " run " << i;
    }
  }
}

// With a single-byte mode, one write sets the count and starts counting. With low-then-high, the
// count stays 0 and counting stays false until the second byte. A written 0x0000 stands for 65536.
TEST(PcHardware, CountBytesFollowTheAccessModeOfTheControlWord) {
  struct Case {
    const char* name;
    std::uint8_t control;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count_after_first, count_after_all;
  };
  const Case cases[] = {
      {"low byte only", 0x96, {0x10}, 0x10, 0x10},
      {"high byte only", 0xA6, {0x10}, 0x1000, 0x1000},
      {"low then high", 0xB6, {0x10, 0x20}, 0, 0x2010},
      {"zero is the full count", 0xB6, {0x00, 0x00}, 0, 65536},
      {"mode 7 is mode 3", 0xBE, {0x05, 0x00}, 0, 5},
  };
  for (const Case& c : cases) {
    PcHardware hw;
    out(hw, tone::kPortPitControl, c.control);
    out(hw, tone::kPortPitChannel2, c.bytes[0]);
    EXPECT_EQ(hw.pit[2].count, c.count_after_first) << c.name;
    EXPECT_EQ(hw.pit[2].counting, c.count_after_first != 0) << c.name;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) out(hw, tone::kPortPitChannel2, c.bytes[i]);
    EXPECT_EQ(hw.pit[2].count, c.count_after_all) << c.name;
    EXPECT_EQ(hw.pit[2].mode, 3) << c.name;
    EXPECT_FALSE(hw.pit[2].high_byte_next) << c.name;
  }
}

// The second control word drops the lone 0x34, so the next two bytes form 0x5678.
TEST(PcHardware, ControlWordResetsTheByteOrder) {
  PcHardware hw;
  out(hw, tone::kPortPitControl, 0xB6);
  out(hw, tone::kPortPitChannel2, 0x34);  // a lone low byte
  out(hw, tone::kPortPitControl, 0xB6);
  out(hw, tone::kPortPitChannel2, 0x78);
  out(hw, tone::kPortPitChannel2, 0x56);
  EXPECT_EQ(hw.pit[2].count, 0x5678u);
}

// A count of 100 gives halves of 50 clocks, and 30 clocks of the high half remain. The new count
// of 10 waits for that half to end, then gives halves of 5.
TEST(PcHardware, NewCountTakesEffectAtTheEndOfTheHalfCycle) {
  PcHardware hw;
  start_channel2(hw, 100);
  tone::run_until(hw, hw.now + 20);  // 30 clocks left of the high half
  out(hw, tone::kPortPitChannel2, 10);
  out(hw, tone::kPortPitChannel2, 0);
  const std::vector<std::uint32_t> runs = level_runs(hw, 100);
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0], 30u);
  EXPECT_EQ(runs[1], 5u);
  EXPECT_EQ(runs[2], 5u);
  EXPECT_EQ(runs[3], 5u);
}

// The bytes 0x00 then 0x08 give a count of 2048. The interrupt still comes at 65536, and each one
// after it comes 2048 clocks later.
TEST(PcHardware, Channel0RateChangeWaitsForTheHalfCycle) {
  PcHardware hw;
  tone::run_until(hw, 40000);  // 25536 clocks into the low half
  out(hw, tone::kPortPitChannel0, 0x00);
  out(hw, tone::kPortPitChannel0, 0x08);
  ASSERT_TRUE(tone::run_until_interrupt(hw, UINT64_MAX));
  EXPECT_EQ(hw.now, 65536u) << "the low half ends as it was, with the rising edge";
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(tone::run_until_interrupt(hw, UINT64_MAX));
    EXPECT_EQ(hw.now, 65536u + 2048u * k);
  }
}

// Three timer edges pass while IRQ 0 is masked and none is taken. After the unmask, a target of
// the current time is enough to take the single pending request.
TEST(PcHardware, MaskedInterruptWaitsForUnmask) {
  PcHardware hw;
  out(hw, tone::kPortPicMask, tone::kIrq0Bit);
  EXPECT_FALSE(tone::run_until_interrupt(hw, 3 * 65536));
  EXPECT_EQ(hw.interrupts_taken, 0u);
  out(hw, tone::kPortPicMask, 0);
  EXPECT_TRUE(tone::run_until_interrupt(hw, hw.now));
  EXPECT_EQ(hw.interrupts_taken, 1u) << "the edges seen while masked count as one request";
}

// Reset at the start of the test that uses it, so a repeated run starts from zero.
int calls_without_eoi = 0;
void handler_without_eoi(PcHardware&, void*) { ++calls_without_eoi; }

// A handler that never sends an end of interrupt leaves IRQ 0 in service, so ten ticks call it
// only once. The non-specific end of interrupt releases the pending request, which is taken at
// once.
TEST(PcHardware, NoSecondTimerInterruptBeforeTheEndOfInterrupt) {
  PcHardware hw;
  calls_without_eoi = 0;
  hw.vectors[tone::kTimerVector] = {handler_without_eoi, nullptr};
  tone::run_until(hw, 10 * 65536);
  EXPECT_EQ(calls_without_eoi, 1);
  out(hw, tone::kPortPicCommand, tone::kPicNonSpecificEoi);
  EXPECT_TRUE(tone::run_until_interrupt(hw, hw.now)) << "the request seen meanwhile is taken";
  EXPECT_EQ(calls_without_eoi, 2);
}

// The speaker is high only with both the gate and data bits set and a count written. Each case
// alone yields silent.
TEST(PcHardware, SpeakerSoundsOnlyWithGateDataBitAndACount) {
  struct Case {
    const char* name;
    std::uint8_t port61;
    bool count_written;
    SpeakerLevel expected;
  };
  const Case cases[] = {
      {"gate and data bit, counting", 0x03, true, SpeakerLevel::high},
      {"data bit only", 0x02, true, SpeakerLevel::silent},
      {"gate only", 0x01, true, SpeakerLevel::silent},
      {"neither", 0x00, true, SpeakerLevel::silent},
      {"no count yet", 0x03, false, SpeakerLevel::silent},
  };
  for (const Case& c : cases) {
    PcHardware hw;
    out(hw, tone::kPortPitControl, 0xB6);
    out(hw, tone::kPortSpeaker, c.port61);
    if (c.count_written) {
      out(hw, tone::kPortPitChannel2, 100);
      out(hw, tone::kPortPitChannel2, 0);
    }
    EXPECT_EQ(tone::speaker_level(hw), c.expected) << c.name;
  }
}

// The two reads differ only in bit 0x20, which follows channel 2's output: set in the high half,
// clear 50 clocks later in the low half.
TEST(PcHardware, Port61KeepsItsLowBitsAndShowsChannel2Output) {
  PcHardware hw;
  start_channel2(hw, 100);
  out(hw, tone::kPortSpeaker, 0xFF);
  EXPECT_EQ(tone::port_in(hw, tone::kPortSpeaker), 0x2F) << "output high while the half is high";
  tone::run_until(hw, hw.now + 50);
  EXPECT_EQ(tone::port_in(hw, tone::kPortSpeaker), 0x0F);
}

// Closing the gate leaves the output true, and 1000 clocks with the gate closed change nothing.
// Opening it restarts the full count of 100, so the runs are 50 and 50.
TEST(PcHardware, ClosingTheGateHoldsTheOutputAndOpeningRestartsTheCount) {
  PcHardware hw;
  start_channel2(hw, 100);
  tone::run_until(hw, hw.now + 70);  // 20 clocks into the low half
  out(hw, tone::kPortSpeaker, tone::kSpeakerDataBit);
  EXPECT_TRUE(hw.pit[2].out);
  tone::run_until(hw, hw.now + 1000);
  out(hw, tone::kPortSpeaker, tone::kSpeakerGateBit | tone::kSpeakerDataBit);
  const std::vector<std::uint32_t> runs = level_runs(hw, 200);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0], 50u);
  EXPECT_EQ(runs[1], 50u);
}

// The clock count splits into whole ticks and a phase. For example, 3*65536+1000 sets 3 ticks, and
// the next interrupt comes 64536 clocks later. Later interrupts then keep the 65536 spacing.
TEST(PcHardware, TimeOfDaySetsTheTickCountAndTheTimersPhase) {
  struct Case {
    std::uint64_t clocks;
    std::uint32_t ticks;
    std::uint64_t next_interrupt_in;
  };
  for (const Case c : {Case{0, 0, 65536}, Case{3 * 65536 + 1000, 3, 64536},
                       Case{3 * 65536 + 40000, 3, 25536}, Case{3 * 65536 + 65535, 3, 1}}) {
    PcHardware hw;
    tone::set_time_of_day(hw, c.clocks);
    EXPECT_EQ(hw.bios_ticks, c.ticks) << c.clocks;
    ASSERT_TRUE(tone::run_until_interrupt(hw, UINT64_MAX));
    EXPECT_EQ(hw.now, c.next_interrupt_in) << c.clocks;
    EXPECT_EQ(hw.bios_ticks, c.ticks + 1) << c.clocks;
    ASSERT_TRUE(tone::run_until_interrupt(hw, UINT64_MAX));
    EXPECT_EQ(hw.now, c.next_interrupt_in + 65536) << c.clocks;
  }
}

// One tick from kBiosTicksPerDay-1 wraps the count to 0 and sets bios_midnight to 1.
TEST(PcHardware, TimeOfDayWrapsAtMidnight) {
  PcHardware hw;
  hw.bios_ticks = tone::kBiosTicksPerDay - 1;
  tone::run_until(hw, 65536);
  EXPECT_EQ(hw.bios_ticks, 0u);
  EXPECT_EQ(hw.bios_midnight, 1);
}

}  // namespace

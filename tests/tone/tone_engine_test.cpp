// The tone engine on the modelled PC with a stepped clock: no threads, no real time.
#include "tone/tone_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tone/program_error.h"

namespace {

using tone::DurationOutcome;
using tone::PcHardware;
using tone::SpeakerLevel;
using tone::ToneEngine;

// The limit given to run_until_interrupt, so only the next interrupt ends the run, never a clock
// count.
constexpr std::uint64_t kForever = UINT64_MAX;

// Each start-up gets its own kBlockBytes block; the unique_ptr hands ownership to the engine, and
// EndHookPutsTheMachineBack sees tone_end leave engine.block null.
std::unique_ptr<std::uint8_t[]> new_block() {
  return std::make_unique<std::uint8_t[]>(tone::kBlockBytes);
}

// Runs to the next timer interrupt and answers its instant.
std::uint64_t next_interrupt(PcHardware& hw) {
  // EXPECT, not ASSERT: gtest's fatal assertions return void and cannot stand in a function that
  // answers a value. If no interrupt comes, the failure is recorded and the test goes on with the
  // current hw.now.
  EXPECT_TRUE(tone::run_until_interrupt(hw, kForever));
  return hw.now;
}

// A waiting request lets exactly one interrupt pass each time, and notes what it saw.
struct StepWait final : tone::ToneWait {
  // play_tone calls these waits until its condition holds. Each call lets exactly one interrupt
  // through, so the number of calls counts the interrupts the request waited for.
  explicit StepWait(ToneEngine& engine) : e(engine) {}
  void until_not_busy() override { step(); }
  void until_room() override { step(); }
  void step() {
    // Recorded before the interrupt, so the first entry is the count when the wait began. In
    // SecondRequestWaits… that gives 599 entries, 600 down to 2.
    seen_remaining.push_back(e.remaining_periods);
    next_interrupt(e.hw);
  }
  // Held by reference: the engine must outlive the wait.
  ToneEngine& e;
  std::vector<std::uint16_t> seen_remaining;
};

// A request that must not wait.
struct NoWait final : tone::ToneWait {
  // ADD_FAILURE is non-fatal and returns, so the request goes on and the test reports the failure
  // after it.
  void until_not_busy() override { ADD_FAILURE() << "the request waited for the tone"; }
  void until_room() override { ADD_FAILURE() << "the request waited for room"; }
};

// Compares only the handler, not its context.
bool on_bios_handler(const PcHardware& hw, std::uint8_t vector) {
  return hw.vectors[vector].handler == tone::bios_timer_tick;
}

class ToneEngineTest : public ::testing::Test {
 protected:
  // Every fixture test starts from a started engine. Tests that need another machine or another
  // spare vector build their own.
  void SetUp() override { tone::tone_startup(e, new_block()); }

  // Only for requests the test knows need neither the tone to end nor room in the ring.
  void play(std::int16_t frequency, float duration) {
    NoWait no_wait;
    tone::play_tone(e, frequency, duration, no_wait);
  }

  // The whole state a finished tone must put back: unhooked, the speaker port's two low bits
  // clear, the BIOS handler in the timer vector, channel 0 at the standard 65536, an empty queue,
  // and IRQ0 unmasked.
  void expect_idle(const char* when) {
    EXPECT_EQ(e.timer_hooked, 0) << when;
    EXPECT_EQ(tone::port_in(hw, tone::kPortSpeaker) & 0x03, 0) << when;
    EXPECT_TRUE(on_bios_handler(hw, tone::kTimerVector)) << when;
    EXPECT_EQ(hw.pit[0].count, 65536u) << when;
    EXPECT_EQ(e.bytes_in_use, 0) << when;
    EXPECT_EQ(e.pending_tones, 0) << when;
    EXPECT_EQ(e.remaining_periods, 0) << when;
    EXPECT_EQ(hw.pic.mask & tone::kIrq0Bit, 0) << when;
    EXPECT_EQ(tone::speaker_level(hw), SpeakerLevel::silent) << when;
  }

  PcHardware hw;
  ToneEngine e{hw};
};

TEST_F(ToneEngineTest, StartsIdleWithTheEarlierHandlerParkedInTheSpareVector) {
  expect_idle("after start-up");
  EXPECT_TRUE(on_bios_handler(hw, tone::kSpareVector));
  // A divider of 8 is what makes the first interrupt of a tone chain to the earlier handler
  // (EveryThirtySecondFastPeriod…).
  EXPECT_EQ(e.chain_divider, 8);
}

TEST(ToneEngineStartup, NoBlockIsOutOfMemory) {
  PcHardware hw;
  ToneEngine e{hw};
  try {
    // A null block must throw ProgramError kErrOutOfMemory rather than go on.
    tone::tone_startup(e, nullptr);
    FAIL() << "start-up went on without its block";
  } catch (const tone::ProgramError& error) {
    EXPECT_EQ(error.number, tone::kErrOutOfMemory);
  }
}

TEST_F(ToneEngineTest, RequestStartsAtTheNextInterruptAndLasts600FastPeriods) {
  const std::uint64_t taken_before = hw.interrupts_taken;
  const std::uint64_t asked_at = hw.now;
  play(440, 18.2f);
  EXPECT_EQ(hw.interrupts_taken, taken_before) << "play returns before the tone begins";
  EXPECT_EQ(hw.now, asked_at);
  EXPECT_EQ(e.timer_hooked, 1);
  EXPECT_EQ(hw.vectors[tone::kTimerVector].handler, tone::tone_tick);
  EXPECT_EQ(tone::port_in(hw, tone::kPortSpeaker) & 0x03, 0x03);
  EXPECT_EQ(hw.pit[0].count, 2048u);
  EXPECT_EQ(e.pending_tones, 1);
  // play hooks the timer and sets the fast rate, but the speaker stays silent until the first
  // interrupt loads channel 2.
  EXPECT_EQ(tone::speaker_level(hw), SpeakerLevel::silent) << "channel 2 has no count yet";

  const std::uint64_t start = next_interrupt(hw);
  EXPECT_EQ(e.remaining_periods, 600);
  EXPECT_EQ(e.pending_tones, 0);
  EXPECT_EQ(hw.pit[2].count, 2711u);
  EXPECT_EQ(tone::speaker_level(hw), SpeakerLevel::high);

  std::uint64_t last = start;
  int interrupts = 0;
  while (e.timer_hooked == 1) {
    ASSERT_NE(tone::speaker_level(hw), SpeakerLevel::silent) << "after interrupt " << interrupts;
    const std::uint64_t at = next_interrupt(hw);
    ASSERT_EQ(at - last, tone::kClocksPerFastPeriod) << "interrupt " << interrupts;
    last = at;
    // Bounds the loop in case the engine never unhooks.
    ASSERT_LE(++interrupts, 600);
  }
  EXPECT_EQ(interrupts, 600);
  // 600 × 2048 = 1228800 clocks, which at 1193182 Hz is 1.0299 s.
  EXPECT_EQ(last - start, 600u * 2048u) << "1.0299 s";
  expect_idle("after the tone");
  // The standard rate is back: one half-cycle of the fast rate, then full periods.
  const std::uint64_t first_slow = next_interrupt(hw);
  // The first gap back at the standard rate is 1024 + 32768 = 33792 clocks; after that each gap is
  // the full 65536.
  EXPECT_EQ(first_slow - last, 1024u + 32768u);
  EXPECT_EQ(next_interrupt(hw) - first_slow, 65536u);
}

TEST_F(ToneEngineTest, SecondRequestWaitsUntilOnePeriodIsLeftAndFollowsWithoutAGap) {
  play(440, 18.2f);
  const std::uint64_t start = next_interrupt(hw);

  StepWait wait(e);
  // The request waits because tone_busy holds while more than one period remains. It stops waiting
  // when one is left and queues the 1000 Hz tone behind it.
  tone::play_tone(e, 1000, 18.2f, wait);
  // The wait saw the first tone count down from 600 and ended as soon as one period was left.
  ASSERT_EQ(wait.seen_remaining.size(), 599u);
  EXPECT_EQ(wait.seen_remaining.front(), 600);
  EXPECT_EQ(wait.seen_remaining.back(), 2);
  EXPECT_EQ(e.remaining_periods, 1);
  EXPECT_EQ(e.pending_tones, 1);
  EXPECT_FALSE(tone::tone_busy(e));
  EXPECT_EQ(hw.pit[2].count, 2711u);

  // Sample the speaker every 16 clocks through the join: never silent, and the new divisor is in
  // channel 2 right after the interrupt that ends the first tone.
  const std::uint64_t join = start + 600u * 2048u;
  while (hw.now < join) {
    ASSERT_NE(tone::speaker_level(hw), SpeakerLevel::silent) << "at clock " << hw.now;
    // min stops the run exactly at the join, where channel 2 must already hold 1193.
    tone::run_until(hw, std::min(hw.now + 16, join));
  }
  EXPECT_EQ(hw.pit[2].count, 1193u);
  EXPECT_EQ(e.remaining_periods, 600);
  EXPECT_EQ(e.pending_tones, 0);
  EXPECT_EQ(e.timer_hooked, 1);

  const std::uint64_t end = join + 600u * 2048u;
  while (e.timer_hooked == 1) {
    ASSERT_NE(tone::speaker_level(hw), SpeakerLevel::silent) << "at clock " << hw.now;
    tone::run_until(hw, hw.now + 16);
  }
  // The loop steps 16 clocks at a time, so it passes the end by at most 16.
  EXPECT_LE(hw.now - end, 16u);
  expect_idle("after both tones");
}

TEST_F(ToneEngineTest, PitchChangesAtTheEndOfTheHalfCycleInProgress) {
  play(440, 1.0f);
  const std::uint64_t start = next_interrupt(hw);
  StepWait wait(e);
  tone::play_tone(e, 1000, 1.0f, wait);
  // A duration of 1.0 gives n = 22, as 0.25 gives 5.5 in DurationBoundaries.
  const std::uint64_t join = start + tone::tone_periods(22) * 2048u;
  // The 440 Hz half-cycle in progress at the join ends at its own length (high 1356, low 1355
  // clocks); then the halves are 1000 Hz ones.
  tone::run_until(hw, join);
  // The tone starts high at start, so the first 1356 clocks of each 2711-clock period are high.
  // For example, into_period 1000 puts the half's end 356 clocks after the join, and into_period
  // 2000 puts it 711 clocks after.
  const std::uint64_t into_period = (join - start) % 2711;
  const std::uint64_t half_end = join - into_period + (into_period < 1356 ? 1356 : 2711);
  std::vector<std::uint64_t> edges;
  SpeakerLevel level = tone::speaker_level(hw);
  while (edges.size() < 4) {
    // Steps one clock at a time, so each edge is recorded at its exact instant.
    tone::run_until(hw, hw.now + 1);
    if (tone::speaker_level(hw) != level) {
      level = tone::speaker_level(hw);
      edges.push_back(hw.now);
    }
  }
  EXPECT_EQ(edges[0], half_end);
  const std::uint64_t next_half = edges[1] - edges[0];
  // A 1193-clock period splits into halves of 597 and 596, and the first half may be either one.
  EXPECT_TRUE(next_half == 597 || next_half == 596) << next_half;
  EXPECT_EQ(edges[3] - edges[1], 1193u);
}

TEST_F(ToneEngineTest, ZeroDurationSilencesAtOnce) {
  play(440, 18.2f);
  for (int k = 0; k < 10; ++k) next_interrupt(hw);
  ASSERT_NE(tone::speaker_level(hw), SpeakerLevel::silent);
  const std::uint64_t taken = hw.interrupts_taken;
  // A frequency of -5 would be refused if it were checked. Silence with no interrupt taken shows
  // that zero duration acts at once.
  play(-5, 0.0f);  // the frequency is not looked at
  EXPECT_EQ(hw.interrupts_taken, taken);
  expect_idle("after a zero duration");
}

TEST_F(ToneEngineTest, ZeroDurationEmptiesTheQueue) {
  // Queued without tone_start, so nothing is hooked. The zero duration must still drop both
  // entries and reset the offsets to 0.
  tone::tone_append(e, tone::kToneKind, 440, 400);
  tone::tone_append(e, tone::kToneKind, 880, 400);
  play(0, 0.0f);
  expect_idle("after a zero duration");
  EXPECT_EQ(e.read_offset, 0);
  EXPECT_EQ(e.write_offset, 0);
}

TEST_F(ToneEngineTest, EveryThirtySecondFastPeriodReachesTheEarlierHandler) {
  // A duration of 1985.93 gives 65535 periods, 65535 × 2048 clocks, about 112.5 s.
  play(440, 1985.93f);  // the longest tone, 112.5 s
  ASSERT_EQ(e.pending_tones, 1);
  const std::uint32_t ticks_before = hw.bios_ticks;
  next_interrupt(hw);
  EXPECT_EQ(hw.bios_ticks, ticks_before + 1) << "the divider starts at 8: the first one chains";
  EXPECT_EQ(e.remaining_periods, 65535);
  const std::uint64_t from = hw.now;
  const std::uint32_t ticks_from = hw.bios_ticks;
  // Chaining every 32nd fast interrupt makes 32 × 2048 = 65536 clocks, one standard tick, so the
  // time of day keeps its rate while the tone sounds.
  for (int k = 1; k <= 31; ++k) next_interrupt(hw);
  EXPECT_EQ(hw.bios_ticks, ticks_from);
  next_interrupt(hw);
  EXPECT_EQ(hw.bios_ticks, ticks_from + 1);

  // Over 100 emulated seconds the time of day counts 18.2065 ticks a second.
  tone::run_until(hw, from + 100ull * tone::kPitClockHz);
  const double expected = 100.0 * tone::kPitClockHz / 65536.0;  // 1820.65
  EXPECT_NEAR(hw.bios_ticks - ticks_from, expected, 1.0);
  // 100 s is less than the 112.5 s tone, so the engine is still hooked here.
  EXPECT_EQ(e.timer_hooked, 1);
}

TEST_F(ToneEngineTest, TimeOfDayDriftsUnderATickPerToneAcrossTones) {
  // Tones and idle stretches in turn. The divider is never reset, so its count goes on from one
  // tone to the next; what the switches between the rates cost is under a tick per tone.
  constexpr int kRounds = 8;
  // The idle gaps grow each round (12345, 24690, … clocks) so that the rate switches fall at
  // different points of the divider's count.
  for (int round = 0; round < kRounds; ++round) {
    play(440, 18.2f);
    while (e.timer_hooked == 1) next_interrupt(hw);
    tone::run_until(hw, hw.now + 12345u * (round + 1));
  }
  const double elapsed_ticks = static_cast<double>(hw.now) / 65536.0;
  // The expected count is the elapsed clocks / 65536, with up to one tick of drift allowed per
  // round.
  EXPECT_NEAR(hw.bios_ticks, elapsed_ticks, kRounds);
}

TEST_F(ToneEngineTest, EndHookPutsTheMachineBack) {
  // The context &hw, the fixture's machine, marks this vector apart from anything the new machine
  // would set itself. That shows tone_end puts back exactly what start-up found.
  const tone::InterruptVector spare_before{tone::bios_timer_tick, &hw};
  PcHardware machine;
  machine.vectors[tone::kSpareVector] = spare_before;
  ToneEngine engine{machine};
  tone::tone_startup(engine, new_block());
  NoWait no_wait;
  tone::play_tone(engine, 440, 18.2f, no_wait);
  for (int k = 0; k < 5; ++k) next_interrupt(machine);
  tone::tone_end(engine);
  EXPECT_EQ(tone::port_in(machine, tone::kPortSpeaker) & 0x03, 0);
  EXPECT_EQ(machine.vectors[tone::kTimerVector].handler, tone::bios_timer_tick);
  EXPECT_EQ(machine.vectors[tone::kTimerVector].context, nullptr);
  EXPECT_EQ(machine.vectors[tone::kSpareVector], spare_before);
  EXPECT_EQ(machine.pit[0].count, 65536u);
  EXPECT_EQ(engine.block, nullptr);
  EXPECT_EQ(engine.timer_hooked, 0);
  const std::uint64_t first = next_interrupt(machine);
  // Back at the standard rate, consecutive interrupts are 65536 clocks apart.
  EXPECT_EQ(next_interrupt(machine) - first, 65536u);
}

TEST_F(ToneEngineTest, DivisorTable) {
  struct Case {
    std::int16_t frequency;
    std::uint16_t divisor;
  };
  // Quotients are truncated: 1193182 / 100 = 11931.8 gives 11931, and / 440 = 2711.8 gives 2711.
  // Zero is accepted, with its own divisor.
  for (const Case c : {Case{37, 32248}, Case{100, 11931}, Case{440, 2711}, Case{1000, 1193},
                       Case{3000, 397}, Case{32767, 36}, Case{0, 18}}) {
    EXPECT_EQ(tone::tone_divisor(c.frequency), c.divisor) << c.frequency << " Hz";
    // A fresh machine for each case, so each first interrupt loads channel 2 from an idle engine.
    PcHardware machine;
    ToneEngine engine{machine};
    tone::tone_startup(engine, new_block());
    NoWait no_wait;
    tone::play_tone(engine, c.frequency, 18.2f, no_wait);
    next_interrupt(machine);
    EXPECT_EQ(machine.pit[2].count, c.divisor) << c.frequency << " Hz";
    EXPECT_EQ(machine.pit[2].reload, c.divisor) << c.frequency << " Hz";
  }
  // 1 and 36 Hz and negative values are refused, while 37 and 0 above are accepted.
  for (const std::int16_t refused : {1, 36, -1, -32768}) {
    EXPECT_FALSE(tone::tone_divisor(refused).has_value()) << refused << " Hz";
  }
}

TEST_F(ToneEngineTest, RefusedFrequencyQueuesNothing) {
  // Each refusal must throw kErrIllegalFunctionCall and leave the engine idle, whatever came
  // before.
  for (const std::int16_t refused : {1, 36, -1, -32768}) {
    try {
      play(refused, 18.2f);
      ADD_FAILURE() << refused << " Hz was accepted";
    } catch (const tone::ProgramError& error) {
      EXPECT_EQ(error.number, tone::kErrIllegalFunctionCall) << refused << " Hz";
    }
    expect_idle("after a refused frequency");
  }
}

TEST(ToneLength, DurationBoundaries) {
  struct Case {
    const char* name;
    float duration;
    DurationOutcome outcome;
    std::uint16_t periods;  // for a tone
  };
  // The largest float below 1/44, so duration × 22 rounds to 0.
  const float below_1_44 = std::nextafter(1.0f / 44, 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"the program's 18.2 ticks", 18.2f, DurationOutcome::tone, 600},
      {"zero", 0.0f, DurationOutcome::stop, 0},
      {"negative zero", -0.0f, DurationOutcome::refused, 0},
      {"negative", -1.0f, DurationOutcome::refused, 0},
      {"below 1/44 tick", below_1_44, DurationOutcome::nothing, 0},
      // 1/44 is not a float: the nearest one lies a hair above the tie, so n rounds to 1.
      {"1/44 tick as a float", 1.0f / 44, DurationOutcome::tone, 1},
      {"0.25: 5.5 ties to 6", 0.25f, DurationOutcome::tone, 9},
      {"0.75: 16.5 ties to 16", 0.75f, DurationOutcome::tone, 24},
      {"1985.93 gives the longest tone", 1985.93f, DurationOutcome::tone, 65535},
      {"above 1985.93", 2000.0f, DurationOutcome::tone, 65535},
      {"65535.4 is accepted", 65535.4f, DurationOutcome::tone, 65535},
      {"65535.5 rounds to 65536", 65535.5f, DurationOutcome::refused, 0},
      {"infinity", inf, DurationOutcome::refused, 0},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), DurationOutcome::refused, 0},
      {"beyond 32 bits", 1e10f, DurationOutcome::refused, 0},
  };
  for (const Case& c : cases) {
    const tone::ToneLength length = tone::tone_length(c.duration);
    EXPECT_EQ(length.outcome, c.outcome) << c.name;
    if (c.outcome == DurationOutcome::tone) {
      EXPECT_EQ(tone::tone_periods(length.n), c.periods) << c.name;
    }
  }
}

TEST_F(ToneEngineTest, RefusedDurationLeavesTheEngineAsItWas) {
  // The first interrupt has just set 600 remaining periods. An unchanged 600 after each refusal
  // shows that the refusal touched neither the sounding tone nor the ring.
  play(440, 18.2f);
  next_interrupt(hw);
  for (const float refused : {-0.0f, -18.2f, 65535.5f}) {
    try {
      play(440, refused);
      ADD_FAILURE() << refused << " was accepted";
    } catch (const tone::ProgramError& error) {
      EXPECT_EQ(error.number, tone::kErrIllegalFunctionCall) << refused;
    }
    EXPECT_EQ(e.timer_hooked, 1) << refused;
    EXPECT_EQ(e.remaining_periods, 600) << refused;
    EXPECT_EQ(e.bytes_in_use, 0) << refused;
  }
}

TEST_F(ToneEngineTest, TinyDurationDoesNothing) {
  play(440, std::nextafter(1.0f / 44, 0.0f));
  expect_idle("after a duration that rounds to no tone");
}

// Busy exactly when either count exceeds 1. A bare engine is enough, since tone_busy is checked
// here only through the two counts.
TEST(ToneBusy, AnswersYesUntilBothCountsAreAtMostOne) {
  struct Case {
    std::uint16_t pending, remaining;
    bool busy;
  };
  PcHardware hw;
  ToneEngine e{hw};
  for (const Case c : {Case{0, 0, false}, Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, false},
                       Case{0, 2, true}, Case{2, 0, true}, Case{1, 2, true}, Case{0, 600, true},
                       Case{1, 601, true}}) {
    e.pending_tones = c.pending;
    e.remaining_periods = c.remaining;
    EXPECT_EQ(tone::tone_busy(e), c.busy) << "pending " << c.pending << ", remaining "
                                          << c.remaining;
  }
}

TEST_F(ToneEngineTest, RingHolds38EntriesAndWrapsAnEntryAcrossItsEnd) {
  // One-period tones (n = 1), each its own pitch: every interrupt starts the next entry.
  std::vector<std::uint16_t> divisors;
  // Frequency 100 + 37i gives every entry a distinct divisor, so each interrupt's load of channel
  // 2 shows which entry it started.
  auto append = [&](int i) {
    const std::int16_t frequency = static_cast<std::int16_t>(100 + 37 * i);
    const tone::AppendResult result = tone::tone_append(e, tone::kToneKind, frequency, 1);
    if (result == tone::AppendResult::done) divisors.push_back(*tone::tone_divisor(frequency));
    return result;
  };
  for (int i = 0; i < 38; ++i) ASSERT_EQ(append(i), tone::AppendResult::done) << "entry " << i;
  // 38 entries of 5 bytes each use 190 bytes. A 39th does not fit, and the wrap at 192 below shows
  // the ring is 192 bytes.
  EXPECT_EQ(e.bytes_in_use, 190);
  EXPECT_EQ(append(38), tone::AppendResult::full);
  EXPECT_EQ(e.pending_tones, 38);

  tone::tone_start(e);
  // The first interrupt takes entry 0 and frees 5 bytes, which is just enough for one more entry.
  next_interrupt(hw);
  EXPECT_EQ(hw.pit[2].count, divisors[0]);
  ASSERT_EQ(e.write_offset, 190);
  ASSERT_EQ(append(38), tone::AppendResult::done);  // bytes 190, 191, 0, 1, 2
  EXPECT_EQ(e.write_offset, 3);
  EXPECT_EQ(append(39), tone::AppendResult::full);

  for (std::size_t i = 1; i < divisors.size(); ++i) {
    next_interrupt(hw);
    ASSERT_EQ(hw.pit[2].count, divisors[i]) << "entry " << i;
    ASSERT_EQ(e.remaining_periods, 1) << "entry " << i;
  }
  // The wrapped entry ended at byte 2, so reading resumes at 3.
  EXPECT_EQ(e.read_offset, 3);
  next_interrupt(hw);
  // With the ring empty, the next interrupt unhooks the engine.
  expect_idle("after the ring ran dry");
}

TEST_F(ToneEngineTest, FullRingRepeatsTheAppendUntilATickMakesRoom) {
  // Kind-0 entries fill the ring without counting as pending tones, so the request does not wait
  // for the tone to be nearly over but finds the ring full.
  for (int i = 0; i < 38; ++i) {
    ASSERT_EQ(tone::tone_append(e, 0, 440, 1), tone::AppendResult::done);
  }
  tone::tone_start(e);
  EXPECT_FALSE(tone::tone_busy(e));
  StepWait wait(e);
  // Kind-0 entries leave tone_busy false, so only until_room is called. One interrupt frees one
  // entry, and the tone then fits, bringing bytes_in_use back to 190.
  tone::play_tone(e, 1000, 18.2f, wait);
  EXPECT_EQ(wait.seen_remaining.size(), 1u);
  EXPECT_EQ(e.pending_tones, 1);
  EXPECT_EQ(e.bytes_in_use, 190);
}

TEST_F(ToneEngineTest, StartWhileSoundingTouchesNoPort) {
  play(440, 18.2f);
  next_interrupt(hw);
  next_interrupt(hw);
  const tone::PitChannel channel0 = hw.pit[0];
  const tone::PitChannel channel2 = hw.pit[2];
  // Two interrupts have passed, so 599 periods remain. A start while sounding must leave both
  // channels' counting state as it was.
  tone::tone_start(e);
  EXPECT_EQ(hw.pit[0].half_left, channel0.half_left);
  EXPECT_EQ(hw.pit[2].half_left, channel2.half_left);
  EXPECT_EQ(hw.pit[2].counting, channel2.counting);
  EXPECT_EQ(hw.pit[2].reload, channel2.reload);
  EXPECT_EQ(e.remaining_periods, 599);
}

}  // namespace

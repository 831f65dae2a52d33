// The part of an IBM PC that the tone engine speaks to, as plain state: the programmable interval
// timer (8253/8254), the speaker port 0x61, the interrupt controller's timer line, the interrupt
// vector table and the BIOS's standard timer tick. Port writes change the state; `run_until`
// moves it on by elapsed input clocks and takes each timer interrupt at its exact instant. Nothing
// here knows about real time or a sound device: whoever drives the clock decides what an input
// clock is worth.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace tone {

// The timer's input clock: 14.31818 MHz / 12.
inline constexpr std::uint32_t kPitClockHz = 1193182;
// A programmed count of 0 reloads the full 16-bit range.
inline constexpr std::uint32_t kPitFullCount = 65536;

// I/O ports.
inline constexpr std::uint16_t kPortPicCommand = 0x20;  // interrupt controller: end of interrupt
inline constexpr std::uint16_t kPortPicMask = 0x21;     // interrupt controller: mask, bit n = IRQ n
inline constexpr std::uint16_t kPortPitChannel0 = 0x40;  // timer channel 0 data: the system tick
inline constexpr std::uint16_t kPortPitChannel2 = 0x42;  // timer channel 2 data: the speaker tone
inline constexpr std::uint16_t kPortPitControl = 0x43;   // timer control word
inline constexpr std::uint16_t kPortSpeaker = 0x61;      // system control port B

// Port 0x61 bits.
inline constexpr std::uint8_t kSpeakerGateBit = 0x01;  // gate of timer channel 2
inline constexpr std::uint8_t kSpeakerDataBit = 0x02;  // channel 2's output goes to the speaker

inline constexpr std::uint8_t kPicNonSpecificEoi = 0x20;  // the command byte for port 0x20
inline constexpr std::uint8_t kIrq0Bit = 0x01;            // IRQ 0 = timer channel 0

// Interrupt numbers.
inline constexpr std::uint8_t kTimerVector = 0x08;  // IRQ 0
inline constexpr std::uint8_t kSpareVector = 0xF0;  // free for programs; the engine parks the
                                                    // earlier timer handler here

// The BIOS's tick count at 0040:006C wraps after 24 hours of standard ticks.
inline constexpr std::uint32_t kBiosTicksPerDay = 0x1800B0;

// One channel of the timer. Only mode 3 (square wave) counts here; it is the mode the BIOS gives
// channel 0 and the one the engine gives channel 2. Other modes hold their output high.
struct PitChannel {
  std::uint8_t mode = 3;
  std::uint8_t access = 3;     // 1 low byte only, 2 high byte only, 3 low then high
  bool high_byte_next = false;  // the flip-flop of low-then-high access: the next data byte is
                                // the count's high byte
  std::uint8_t low_byte = 0;   // the low byte written, waiting for its high byte
  std::uint32_t count = 0;     // the last complete count written, 1..65536; 0 before any
  std::uint32_t reload = 0;    // the count the channel runs on
  std::uint32_t next_reload = 0;  // a count written while running: loaded at the end of the
                                  // half-cycle in progress, as the 8254 does in mode 3; 0 = none
  bool counting = false;  // a count has been loaded since the last control word
  bool gate = true;
  bool out = true;
  std::uint32_t half_left = 0;  // input clocks left of the half-cycle in progress
};

// The 8259 interrupt controller, reduced to its timer line.
struct PicState {
  std::uint8_t mask = 0;        // port 0x21
  std::uint8_t requested = 0;   // IRR: an edge seen and not yet delivered
  std::uint8_t in_service = 0;  // ISR: delivered and not yet ended by an EOI
};

struct PcHardware;

// An interrupt vector: in this machine a handler is a function with its context, not an address.
struct InterruptVector {
  void (*handler)(PcHardware& hw, void* context) = nullptr;
  void* context = nullptr;
  friend bool operator==(const InterruptVector&, const InterruptVector&) = default;
};

struct PcHardware {
  PcHardware();  // as the BIOS leaves the machine: see pc_hardware.cpp

  // Held by the program while it runs with interrupts disabled (cli ... sti, pushf/popf nest like
  // the recursive lock), and by the clock while it moves the machine on and takes an interrupt.
  // So an interrupt never arrives inside the program's cli region, an interrupt handler and the
  // program's cli regions never overlap, and port writes never meet the timer's counting half-way.
  std::recursive_mutex interrupt_flag;

  std::uint64_t now = 0;  // input clocks since power on
  std::array<PitChannel, 3> pit{};
  std::uint8_t port61 = 0;  // bits 0-3 as last written (bits 4-7 read status, not stored)
  PicState pic;
  std::array<InterruptVector, 256> vectors{};
  std::uint32_t bios_ticks = 0;     // 0040:006C, counted by the BIOS timer handler
  std::uint8_t bios_midnight = 0;   // 0040:0070, set when the count wraps
  std::uint64_t interrupts_taken = 0;  // timer interrupts delivered since power on
};

// "cli" for the scope, restoring the earlier state at its end (pushf; cli ... popf).
class InterruptsOff {
 public:
  explicit InterruptsOff(PcHardware& hw) : lock_(hw.interrupt_flag) {}

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// out/in instructions. Ports other than those above read 0xFF and ignore writes.
void port_out(PcHardware& hw, std::uint16_t port, std::uint8_t value);
std::uint8_t port_in(const PcHardware& hw, std::uint16_t port);

// "int n": runs the handler in vector n, if any.
void software_interrupt(PcHardware& hw, std::uint8_t vector);

// The BIOS's timer interrupt handler: counts the time of day and ends the interrupt.
void bios_timer_tick(PcHardware& hw, void* context);

// What the BIOS does at boot from the real-time clock: the tick count of the time of day, and
// channel 0 (at its standard rate) as far into its period as the time lies past the last tick.
void set_time_of_day(PcHardware& hw, std::uint64_t clocks_since_midnight);

// Moves the machine on towards input clock `until`. Stops early, right after one timer interrupt
// has been taken, and answers true then; answers false when it reached `until`. An interrupt due
// at `until` itself is taken. The caller holds `interrupt_flag`.
bool run_until_interrupt(PcHardware& hw, std::uint64_t until);
// The same without stopping at interrupts.
void run_until(PcHardware& hw, std::uint64_t until);

enum class SpeakerLevel { silent, high, low };
// What the speaker does now: silent unless the gate is open, channel 2 is connected and counting
// (a held level moves the cone once and then makes no sound); else channel 2's output.
SpeakerLevel speaker_level(const PcHardware& hw);

}  // namespace tone

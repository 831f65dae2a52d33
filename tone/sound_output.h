// The clock that drives the modelled PC, on a thread of its own. With a sound device (ALSA's
// "default") the samples handed to the device move the machine on, 1193182 / 48000 input clocks
// each, so what is heard and what the engine counts never drift apart; the speaker's wave is
// rendered band-limited from the exact instants of its level changes (SpeakerRenderer). Without
// a device the machine follows the system clock in small steps, with the same timing and no
// sound, or with the kernel's PC speaker following the modelled one (the pitch of each square
// wave and each stop, as the speaker starts it). While no tone sounds the thread sleeps; a tone from idle starts the clock again with
// the timer's first interrupt at the request, on an empty device.
//
// The program's waits (a request waiting for the sounding tone, waiting for silence) block on a
// condition variable that the thread signals after each timer interrupt: they use no CPU.
//
// A stop (SIGTSTP) cuts a sounding tone: the terminal's silence hook, which runs before the
// stop, turns the PC speaker off and marks the stop; the thread, before it renders or sends
// anything more, cuts the tone as the program's own cut does (engine and device), so after the
// continue it is not taken up again. A stop while idle changes nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tone/kernel_speaker.h"
#include "tone/pc_hardware.h"
#include "tone/speaker_renderer.h"
#include "tone/tone_engine.h"

namespace tone {

// The device as opened.
inline constexpr unsigned kSampleRateHz = 48000;
// Samples go to the device 30 ms at a time, and it never holds more than 50 ms (the lead): a
// cut (snd_pcm_drop) is immediate whatever it holds, and a tone from idle starts on an empty
// device, so neither size costs latency. The lead is how far the rendered clock, which the waits
// follow, runs ahead of what is heard; the lead less a period (20 ms) is how late the clock's
// thread may wake before the device runs dry. Fewer, longer periods cost less CPU (the device's
// client wakes up for each); 40 ms periods ran dry now and then on a loaded machine.
inline constexpr unsigned kPeriodFrames = 1440;  // 30 ms
inline constexpr unsigned kBufferFrames = 2880;  // asked for; a device may give more
inline constexpr unsigned kLeadFrames = 2400;    // 50 ms: the most the device is given to hold
// Without a device the machine is brought up to the system clock this often.
inline constexpr std::chrono::milliseconds kSystemClockStep{5};
// How long the clock waits for a request that is about to follow the sounding tone.
inline constexpr std::chrono::milliseconds kRequestWaitLimit{250};

// Input clocks in a span of real time.
std::uint64_t clocks_in(std::chrono::nanoseconds span);

class SoundOutput final : public ToneWait {
 public:
  // With a kernel speaker, the machine follows the system clock and the speaker follows the
  // modelled one; else opens the sound device, or finds there is none (then ALSA prints
  // nothing). Starts the thread.
  SoundOutput(PcHardware& hw, ToneEngine& engine,
              std::unique_ptr<KernelSpeaker> kernel_speaker = nullptr);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Whether the sound device opened at start.
  bool has_device() const { return has_device_; }
  // The kernel's PC speaker, when the sound goes there (null otherwise).
  const KernelSpeaker* kernel_speaker() const { return kernel_speaker_.get(); }

  // Brackets one request of the program, from before its wait to after its tone_start. While
  // one is open, the clock holds still after an interrupt that lets the request go on (the
  // sounding tone has one period left), until the request is done: so the new tone follows
  // without a gap however late the program thread gets to run. A clock that slept while idle is
  // first brought up to the present, so the time of day and the timer's phase are those of a
  // machine that kept running.
  class Request {
   public:
    explicit Request(SoundOutput& output);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

   private:
    SoundOutput& output_;
  };

  // ToneWait; both also return once the output stops or the engine is idle.
  void until_not_busy() override;
  void until_room() override;
  // The speaker was switched off by the program: what the device still holds goes too.
  void cut();
  // Blocks until the engine is idle and the device has played what it held.
  void wait_silent();
  // Stops the thread, drops what the device holds and closes it. Harmless to call twice.
  void shutdown();

 private:
  class Device;

  void run();
  void step_device();
  void step_system_clock();
  // Waits on the condition variable (so a cut or the end is seen at once) until the device
  // takes `frames` more. False when a cut or the end came first, or the device failed.
  bool wait_for_room(std::size_t frames, std::unique_lock<std::mutex>& lock);
  void fall_back_to_system_clock();
  // Whether the silence hook ran (a stop, or the way out) since the thread last dealt with it.
  bool stop_came() const;
  void forget_sounding_tone();
  bool active() const { return engine_.timer_hooked != 0; }
  bool ring_has_room() const { return engine_.bytes_in_use <= kRingFullAbove; }
  void start_run();
  void drop_queued();
  // Moves the machine on to `clock`, telling the renderer (if any) each change of the speaker's
  // level at its instant. Answers whether the engine is idle there.
  bool advance_to(std::uint64_t clock, SpeakerRenderer* renderer);
  void after_interrupt();
  // The kernel speaker takes the modelled speaker's pitch, or goes off. Interrupts are off.
  void follow_speaker();
  void park();
  void catch_up();

  PcHardware& hw_;
  ToneEngine& engine_;
  std::unique_ptr<Device> device_;  // used by the thread only; null without a sound device
  // The real PC speaker; used by the thread only, and by shutdown() once the thread has ended.
  std::unique_ptr<KernelSpeaker> kernel_speaker_;
  bool has_device_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool parked_ = false;           // idle with the clock stopped
  bool draining_ = false;         // idle while the device plays out what it holds
  std::chrono::steady_clock::time_point parked_wall_;
  std::atomic<int> requests_{0};
  std::atomic<int> busy_waiters_{0};  // in until_not_busy
  std::atomic<int> room_waiters_{0};  // in until_room
  std::atomic<bool> cut_requested_{false};
  // Input clocks the machine ran ahead of real time, from starts placed at the timer's next
  // interrupt: an idle clock that catches up skips them, so the time of day keeps its pace.
  std::uint64_t clocks_ahead_ = 0;

  // The thread's own.
  unsigned stops_seen_ = 0;  // the silence hook's runs dealt with
  bool running_ = false;  // a run of samples (or system-clock steps) goes on
  SpeakerRenderer renderer_{kSampleRateHz};
  std::uint64_t run_origin_clock_ = 0;  // the system clock's run: where it began
  std::chrono::steady_clock::time_point run_origin_wall_;
  std::vector<std::int16_t> period_;  // the samples of one device period
  std::chrono::steady_clock::time_point room_expected_at_;  // when the next period should fit

  std::thread thread_;
};

}  // namespace tone

// The clock that drives the modelled PC, on a thread of its own. With a sound device (ALSA's
// "default") every sample handed to the device moves the machine on by 1193182 / 48000 input
// clocks, so what is heard and what the engine counts never drift apart; the sample is the
// speaker's level at its first instant. Without one the machine follows the system clock in
// small steps, with the same timing and no sound. While no tone sounds the thread sleeps.
//
// The program's waits (a request waiting for the sounding tone, waiting for silence) block on a
// condition variable that the thread signals after each timer interrupt: they use no CPU.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tone/pc_hardware.h"
#include "tone/tone_engine.h"

namespace tone {

// The device as opened.
inline constexpr unsigned kSampleRateHz = 48000;
// 40 ms of buffer in 10 ms periods: a cut (snd_pcm_drop) is immediate whatever the buffer
// holds, and a new tone starts on an emptied device, so the size costs no latency; 20 ms
// underran audibly through PulseAudio on a busy virtual machine, 40 ms did not.
inline constexpr unsigned kPeriodFrames = 480;   // 10 ms
inline constexpr unsigned kBufferFrames = 1920;  // 40 ms
inline constexpr std::int16_t kSpeakerAmplitude = 8000;  // the square wave swings +-this; 0 is
                                                         // silence
// Without a device the machine is brought up to the system clock this often.
inline constexpr std::chrono::milliseconds kSystemClockStep{5};
// How long the clock waits for a request that is about to follow the sounding tone.
inline constexpr std::chrono::milliseconds kRequestWaitLimit{250};

// Input clocks from the start of a run of samples to the start of sample `k` (exact: no drift).
std::uint64_t clock_of_sample(std::uint64_t k, unsigned rate_hz);
// Input clocks in a span of real time.
std::uint64_t clocks_in(std::chrono::nanoseconds span);
std::int16_t sample_value(SpeakerLevel level);

class SoundOutput final : public ToneWait {
 public:
  // Opens the device, or finds there is none (then ALSA prints nothing), and starts the thread.
  SoundOutput(PcHardware& hw, ToneEngine& engine);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Whether the sound device opened at start.
  bool has_device() const { return has_device_; }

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

  // When the first period after the clock last woke up was handed to the device (epoch if
  // never): for measuring how soon a play reaches the device.
  std::chrono::steady_clock::time_point woke_write_at() const;

 private:
  class Device;

  void run();
  void step_device(bool woke);
  void step_system_clock();
  void fall_back_to_system_clock();
  bool active() const { return engine_.timer_hooked != 0; }
  bool ring_has_room() const { return engine_.bytes_in_use <= kRingFullAbove; }
  void start_run();
  // Moves the machine on to `clock`; the speaker's level there.
  SpeakerLevel advance_to(std::uint64_t clock);
  void render(std::int16_t* samples, std::size_t frames);
  void after_interrupt();
  void park();
  void catch_up();

  PcHardware& hw_;
  ToneEngine& engine_;
  std::unique_ptr<Device> device_;  // used by the thread only; null without a sound device
  unsigned rate_hz_ = kSampleRateHz;
  bool has_device_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool parked_ = false;           // idle with the clock stopped
  bool draining_ = false;         // idle while the device plays out what it holds
  std::chrono::steady_clock::time_point parked_wall_;
  std::uint64_t parked_clock_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> busy_waiters_{0};  // in until_not_busy
  std::atomic<int> room_waiters_{0};  // in until_room
  std::atomic<bool> cut_requested_{false};
  std::atomic<std::int64_t> woke_write_ns_{0};

  // The thread's own: where the current run of samples (or system-clock steps) began.
  std::uint64_t run_origin_clock_ = 0;
  std::uint64_t run_samples_ = 0;
  std::chrono::steady_clock::time_point run_origin_wall_;
  std::vector<std::int16_t> period_;  // the samples of one device period

  std::thread thread_;
};

}  // namespace tone

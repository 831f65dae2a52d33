// The clock that drives the modelled PC, on a thread of its own. With a sound device (ALSA's
// "default") the samples handed to the device move the machine on, 1193182 / 48000 input clocks
// each, so what is heard and what the engine counts never drift apart; the speaker's wave is
// rendered band-limited from the exact instants of its level changes (SpeakerRenderer). Without
// a device the machine follows the system clock in small steps, with the same timing and no
// sound, or with the kernel's PC speaker following the modelled one (the pitch of each square
// wave and each stop, as the speaker starts it). While no tone sounds the thread sleeps; a tone
// from idle starts the clock again with the timer's first interrupt at the request, on an empty
// device.
//
// The device is kept well filled (few, long writes cost little CPU), so the rendered clock runs
// ahead of what is heard by up to the device's buffer. The program's waits follow what is heard:
// a request that waited for the sounding tone goes in as soon as the rendered clock reaches the
// join (so the tones follow each other without a gap), and returns to the program when the join
// is heard. Those waits block on a condition variable that the thread signals: they use no CPU.
// A cut drops what the device holds (snd_pcm_drop), so the buffer never delays silence.
//
// The thread itself sleeps on a Doorbell, which the program rings for a request, a cut and the
// end, and the terminal's silence hook rings from a signal handler.
//
// A stop (SIGTSTP) cuts a sounding tone: the silence hook, which runs before the stop, turns the
// PC speaker off and rings the thread, which cuts the tone as the program's own cut does (engine
// and device) and answers; the hook waits a moment for that answer, so the device is silent
// before the process stops. After the continue the tone is not taken up again. A stop while idle
// changes nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tone/doorbell.h"
#include "tone/kernel_speaker.h"
#include "tone/pc_hardware.h"
#include "tone/speaker_renderer.h"
#include "tone/tone_engine.h"

namespace tone {

// The device as opened.
inline constexpr unsigned kSampleRateHz = 48000;
// Samples go to the device 200 ms at a time, into a buffer of 400 ms: five wake-ups a second,
// each a write to the sound server, and 200 ms for the thread to be late before the device could
// run dry. Neither size costs latency: a cut drops what the device holds, a tone from idle starts
// on an empty device, and the waits follow what is heard.
inline constexpr unsigned kPeriodFrames = 9600;   // 200 ms
inline constexpr unsigned kBufferFrames = 19200;  // 400 ms, asked for; a device may give more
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
    // Lets the clock go on, then returns once the moment the request went on at (the join, or
    // where the machine stood when it did not wait) is heard, unless a cut came meanwhile.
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
  // Sleeps on the doorbell (so a cut, a stop or the end is seen at once) until the device takes
  // `frames` more. False when a cut, a stop or the end came first, or the device failed.
  bool wait_for_room(std::size_t frames, std::unique_lock<std::mutex>& lock);
  // The thread's sleep: until `done()` holds (true) or `deadline` passes (false), with `lock`
  // released meanwhile.
  template <typename Done>
  bool sleep_until(std::unique_lock<std::mutex>& lock,
                   std::optional<std::chrono::steady_clock::time_point> deadline, Done done);
  // The lock is held.
  void fall_back_to_system_clock();
  // Whether the silence hook ran (a stop, or the way out) since the thread last dealt with it.
  bool stop_came() const;
  // The stops up to now are dealt with (the device holds nothing of a tone they cut): tells the
  // silence hook, which may be waiting for that.
  void acknowledge_stops();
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
  // When the machine's present clock will have been heard; none when the device holds nothing
  // (or there is none), as then it is heard now. The lock is held.
  std::optional<std::chrono::steady_clock::time_point> heard_time_of_now();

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
  // Where what the device holds ends, on the machine's clock and on the system clock: a clock
  // before it is heard that much earlier; while the run goes on (`open`), a clock after it will
  // be heard that much later. Written by the thread after every start and write.
  struct HeardEnd {
    bool known = false;
    bool open = false;
    std::uint64_t clock = 0;
    std::chrono::steady_clock::time_point at;
  };
  HeardEnd heard_end_;
  // The program's request: when the moment it went on at is heard.
  std::optional<std::chrono::steady_clock::time_point> request_heard_at_;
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

  Doorbell doorbell_;      // the thread sleeps on it
  Doorbell stops_dealt_;   // rung by the thread after it dealt with a stop
  std::thread thread_;
};

}  // namespace tone

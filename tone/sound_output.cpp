#include "tone/sound_output.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/exit_guard.h"

namespace tone {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kNanosPerSecond = 1'000'000'000;
constexpr std::chrono::nanoseconds kRoomWaitSlack = std::chrono::milliseconds(1);
// What a sound device holds is heard within this; a reported delay beyond it is not believed.
constexpr std::chrono::seconds kLongestHeardWait{1};

// alsa-lib prints its own lines on a failed open unless told otherwise; a machine without a
// sound card is normal here, not an error.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

// How many times the terminal's silence hook has run: before every stop, and first on every way
// out. A lock-free count, so the hook may run in a signal handler; each output's thread compares
// it with the count it has dealt with.
std::atomic<unsigned> g_stops{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// The output that plays through a sound device, for the hook: its thread's doorbell, the count
// of stops it has dealt with, an eventfd it rings after each, and the thread's id.
std::atomic<int> g_device_doorbell{-1};
std::atomic<unsigned> g_stops_dealt{0};
std::atomic<int> g_stops_dealt_fd{-1};
std::atomic<pid_t> g_clock_thread{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// How long the hook waits for the clock's thread to drop what the device holds. It is at work
// or asleep on its doorbell, so it answers within a millisecond or two on a busy machine.
constexpr int kStopAnswerWaitMs = 50;

// The silence hook: the PC speaker goes off at once. A tone on the sound device is cut by the
// clock's thread (snd_pcm_drop may not be called here): the hook wakes it and waits a moment
// for its answer, since once the process stops nothing would cut what the device holds.
void silence_for_stop() {
  const int saved_errno = errno;
  KernelSpeaker::silence_from_handler();
  const unsigned stop = g_stops.fetch_add(1) + 1;
  const int doorbell = g_device_doorbell.load();
  const int dealt_fd = g_stops_dealt_fd.load();
  // In the clock's own thread (a crash there) nobody else would answer.
  if (doorbell >= 0 && dealt_fd >= 0 && g_clock_thread.load() != ::gettid()) {
    Doorbell::ring_fd(doorbell);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long until = now.tv_sec * 1000LL + now.tv_nsec / 1'000'000 + kStopAnswerWaitMs;
    while (static_cast<int>(g_stops_dealt.load() - stop) < 0) {
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      const long long left = until - (now.tv_sec * 1000LL + now.tv_nsec / 1'000'000);
      if (left <= 0) break;
      pollfd answer{dealt_fd, POLLIN, 0};
      if (::poll(&answer, 1, static_cast<int>(left)) > 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(dealt_fd, &count, sizeof count);
      }
    }
  }
  errno = saved_errno;
}

}  // namespace

std::uint64_t clocks_in(std::chrono::nanoseconds span) {
  if (span.count() <= 0) return 0;
  // A nanosecond is a sample at a rate of 10^9 a second.
  return clock_of_sample(static_cast<std::uint64_t>(span.count()), kNanosPerSecond);
}

// ALSA's "default" playback device: S16_LE, mono, 48 kHz. It tells when what it holds will have
// been heard, from the delay it last reported and what was written since.
class SoundOutput::Device {
 public:
  static std::unique_ptr<Device> open() {
    snd_lib_error_set_handler(quiet_alsa);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    std::unique_ptr<Device> device(new Device(pcm));
    if (!device->configure()) return nullptr;
    return device;
  }

  ~Device() { snd_pcm_close(pcm_); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  unsigned rate_hz() const { return rate_hz_; }
  std::size_t period_frames() const { return period_frames_; }

  // Frames that may be written now without more than the buffer waiting to be heard (a sound
  // server may have taken some of them out of the buffer already: the delay counts those too);
  // negative after a failure the device could not recover from.
  snd_pcm_sframes_t room() {
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP && snd_pcm_prepare(pcm_) < 0) return -1;
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      // An underrun or a suspend: start again where we are.
      if (snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) return -1;
      avail = snd_pcm_avail_update(pcm_);
      if (avail < 0) return -1;
    }
    // A device that has not started yet may not tell its delay: then it is what it holds.
    const snd_pcm_sframes_t delay = read_delay(buffer_frames_ - avail);
    return std::clamp<snd_pcm_sframes_t>(buffer_frames_ - delay, 0, avail);
  }

  // Hands over at most room() frames, so it does not block; how many went, or negative.
  snd_pcm_sframes_t write(const std::int16_t* samples, std::size_t frames) {
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
    if (written > 0) written_since_delay_ += written;
    if (written >= 0 || written == -EAGAIN) return written < 0 ? 0 : written;
    return snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0 ? -1 : 0;
  }

  // When the last frame written will have been heard.
  Clock::time_point heard_end() const {
    return delay_read_at_ + std::chrono::nanoseconds((delay_ + written_since_delay_) *
                                                     kNanosPerSecond / rate_hz_);
  }

  // Starts a device that holds less than its start threshold (the end of a short tone).
  void start() {
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
  }

  // What the device still has to play.
  std::chrono::nanoseconds queued() {
    return std::chrono::nanoseconds(read_delay(0) * kNanosPerSecond / rate_hz_);
  }

  void drop() {
    snd_pcm_drop(pcm_);
    delay_ = 0;
    written_since_delay_ = 0;
    delay_read_at_ = Clock::now();
  }

  void drain() {
    if (snd_pcm_drain(pcm_) < 0) snd_pcm_drop(pcm_);
  }

 private:
  explicit Device(snd_pcm_t* pcm) : pcm_(pcm) {}

  bool configure() {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = kSampleRateHz;
    snd_pcm_uframes_t period = kPeriodFrames;
    snd_pcm_uframes_t buffer = kBufferFrames;
    if (snd_pcm_hw_params_any(pcm_, hw) < 0 ||
        snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm_, hw, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr) < 0 ||
        snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer) < 0 ||
        snd_pcm_hw_params(pcm_, hw) < 0) {
      return false;
    }
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    rate_hz_ = rate;
    period_frames_ = period;
    buffer_frames_ = static_cast<snd_pcm_sframes_t>(buffer);
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    // Start playing with the first period: a play is heard as soon as it is written.
    return snd_pcm_sw_params_current(pcm_, sw) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm_, sw, period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm_, sw, period) >= 0 && snd_pcm_sw_params(pcm_, sw) >= 0;
  }

  // The device's delay (`otherwise` when it cannot tell), noted with the time it was read.
  snd_pcm_sframes_t read_delay(snd_pcm_sframes_t otherwise) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0) delay = otherwise;
    delay_ = std::max<snd_pcm_sframes_t>(delay, 0);
    delay_read_at_ = Clock::now();
    written_since_delay_ = 0;
    return delay_;
  }

  snd_pcm_t* pcm_;
  unsigned rate_hz_ = kSampleRateHz;
  std::size_t period_frames_ = kPeriodFrames;
  snd_pcm_sframes_t buffer_frames_ = kBufferFrames;
  snd_pcm_sframes_t delay_ = 0;
  Clock::time_point delay_read_at_;
  snd_pcm_sframes_t written_since_delay_ = 0;
};

SoundOutput::SoundOutput(PcHardware& hw, ToneEngine& engine,
                         std::unique_ptr<KernelSpeaker> kernel_speaker)
    : hw_(hw),
      engine_(engine),
      device_(kernel_speaker ? nullptr : Device::open()),
      kernel_speaker_(std::move(kernel_speaker)) {
  has_device_ = device_ != nullptr;
  if (device_) renderer_ = SpeakerRenderer(device_->rate_hz());
  parked_ = true;
  parked_wall_ = Clock::now();
  stops_seen_ = g_stops.load();
  // Harmless with no output alive, so it stays once set.
  platform::exit_guard::set_silence_hook(silence_for_stop);
  // Signals that ask to end, stop or resize are for the program's thread: the clock's thread
  // starts with them blocked. A fault is handled in the thread it happens in (the terminal is
  // put back from there), on a signal stack of the thread's own.
  const sigset_t program_signals = platform::exit_guard::helper_thread_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &program_signals, &before);
  thread_ = std::thread([this] {
    platform::exit_guard::give_thread_signal_stack();
    if (device_) {
      g_clock_thread = ::gettid();
      g_stops_dealt = stops_seen_;
      g_stops_dealt_fd = stops_dealt_.fd();
      g_device_doorbell = doorbell_.fd();
    }
    run();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

SoundOutput::~SoundOutput() { shutdown(); }

void SoundOutput::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  doorbell_.ring();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The hook no longer waits for a thread that is gone (unless another output took its place).
  int mine = doorbell_.fd();
  if (mine >= 0 && g_device_doorbell.compare_exchange_strong(mine, -1)) g_stops_dealt_fd = -1;
  if (device_) {
    device_->drop();
    device_.reset();
  }
  if (kernel_speaker_) kernel_speaker_->off();
}

SoundOutput::Request::Request(SoundOutput& output) : output_(output) {
  std::lock_guard<std::mutex> lock(output_.mutex_);
  ++output_.requests_;
  // Only while idle: a tone started by an earlier request is the thread's to play, not to skip.
  if (output_.parked_ && !output_.active()) output_.catch_up();
  // A request that does not wait goes on where the machine stands: while the device still
  // holds the end of a tone, that is heard when the device has played it.
  output_.request_heard_at_ = output_.heard_time_of_now();
}

SoundOutput::Request::~Request() {
  std::unique_lock<std::mutex> lock(output_.mutex_);
  --output_.requests_;
  lock.unlock();
  output_.doorbell_.ring();
  lock.lock();
  if (const auto heard_at = output_.request_heard_at_) {
    // A device that tells a delay far beyond its buffer does not hold up the program for long.
    const Clock::time_point until = std::min(*heard_at, Clock::now() + kLongestHeardWait);
    output_.changed_.wait_until(lock, until, [&] { return output_.stopping_; });
  }
}

// The conditions are the engine's state, read again under the lock after each wake-up, so a
// change made just before the wait began is not missed.
void SoundOutput::until_not_busy() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++busy_waiters_;
  changed_.wait(lock, [&] { return !tone_busy(engine_) || stopping_ || !active(); });
  --busy_waiters_;
  // The clock holds still at the interrupt that let the request go on: the join.
  request_heard_at_ = heard_time_of_now();
}

std::optional<Clock::time_point> SoundOutput::heard_time_of_now() {
  if (!heard_end_.known) return std::nullopt;
  std::uint64_t clock = 0;
  {
    InterruptsOff off(hw_);
    clock = hw_.now;
  }
  // After the end of a run the machine went on in silence that the device was not given.
  if (!heard_end_.open) clock = std::min(clock, heard_end_.clock);
  const auto after = static_cast<std::int64_t>(clock - heard_end_.clock);
  return heard_end_.at + std::chrono::nanoseconds(after * std::int64_t{kNanosPerSecond} /
                                                  static_cast<std::int64_t>(kPitClockHz));
}

void SoundOutput::until_room() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++room_waiters_;
  changed_.wait(lock, [&] { return ring_has_room() || stopping_ || !active(); });
  --room_waiters_;
}

void SoundOutput::wait_silent() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || (parked_ && !active()); });
}

void SoundOutput::cut() {
  cut_requested_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing of what a request waited for is left to hear.
    request_heard_at_.reset();
  }
  doorbell_.ring();
}

// The clock stood still while idle; a machine that kept running would be this far on, less
// what earlier starts ran ahead.
void SoundOutput::catch_up() {
  const Clock::time_point now = Clock::now();
  std::uint64_t clocks = clocks_in(now - parked_wall_);
  const std::uint64_t owed = std::min(clocks, clocks_ahead_);
  clocks -= owed;
  clocks_ahead_ -= owed;
  {
    InterruptsOff off(hw_);
    run_until(hw_, hw_.now + clocks);
  }
  parked_wall_ = now;
}

void SoundOutput::park() {
  parked_ = true;
  parked_wall_ = Clock::now();
  heard_end_.known = false;
}

// A tone has started from idle: the machine goes on to the timer's next interrupt (at most one
// slow half-cycle and one fast one away), which begins the tone, and the clock starts there. The
// timer's phase when a tone starts is one a real PC could be in, and nothing is heard or waited
// for in front of the tone.
void SoundOutput::start_run() {
  constexpr std::uint64_t kLongestToFirstInterrupt = kPitFullCount + kClocksPerFastPeriod;
  bool interrupted = false;
  {
    InterruptsOff off(hw_);
    const std::uint64_t from = hw_.now;
    interrupted = run_until_interrupt(hw_, from + kLongestToFirstInterrupt);
    clocks_ahead_ += hw_.now - from;
    follow_speaker();
    run_origin_clock_ = hw_.now;
    run_origin_wall_ = Clock::now();
    renderer_.restart(hw_.now);
  }
  if (device_) {
    // The run starts where what the device still holds ends (nothing, or a tone's last part).
    const Clock::time_point heard_at = Clock::now() + device_->queued();
    std::lock_guard<std::mutex> lock(mutex_);
    heard_end_ = HeardEnd{true, true, renderer_.clock_of_next_sample(), heard_at};
  }
  running_ = true;
  if (interrupted) after_interrupt();
}

// What the device holds is dropped at once, and what was rendered and not yet written with it;
// the wave is silent from here.
void SoundOutput::drop_queued() {
  if (device_) device_->drop();
  if (kernel_speaker_) kernel_speaker_->off();
  renderer_.silence();
  running_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  heard_end_.known = false;
}

bool SoundOutput::stop_came() const { return g_stops.load() != stops_seen_; }

void SoundOutput::acknowledge_stops() {
  if (g_device_doorbell.load() != doorbell_.fd()) return;
  g_stops_dealt = stops_seen_;
  stops_dealt_.ring();
}

// Cut as the program cuts a tone: after the continue the tone is not taken up again, and a
// request that waited for it goes on with a tone of its own.
void SoundOutput::forget_sounding_tone() {
  stops_seen_ = g_stops.load();
  InterruptsOff off(hw_);
  // After the end hook the engine is no longer the output's to reset.
  if (active()) tone_stop(engine_);
}

void SoundOutput::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    const bool stopped = stop_came();
    if (cut_requested_.exchange(false) || stopped) {
      draining_ = false;
      lock.unlock();
      if (stopped) forget_sounding_tone();
      drop_queued();
      if (stopped) acknowledge_stops();
      lock.lock();
      continue;
    }
    const auto woken = [&] { return stopping_ || active() || cut_requested_ || stop_came(); };
    if (!active() && !running_) {
      if (draining_) {
        // What the device holds plays out; a tone that starts meanwhile joins it.
        if (sleep_until(lock, Clock::now() + device_->queued(), woken)) continue;
        draining_ = false;
        lock.unlock();
        device_->drain();
        lock.lock();
        continue;
      }
      if (!parked_) {
        park();
        changed_.notify_all();
      }
      sleep_until(lock, std::nullopt, woken);
      // A stop while idle cut nothing: the tone that wakes the clock is a new one.
      stops_seen_ = g_stops.load();
      acknowledge_stops();
      continue;
    }
    parked_ = false;
    const bool starting = !running_;
    lock.unlock();
    if (starting) start_run();
    if (device_) {
      step_device();
    } else {
      step_system_clock();
    }
    lock.lock();
    draining_ = device_ != nullptr && !running_;
  }
}

void SoundOutput::step_device() {
  const std::size_t frames = device_->period_frames();
  {
    // The machine moves on only when the device takes what it renders at once: so the clock
    // runs ahead of what is heard by no more than the buffer.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wait_for_room(frames, lock)) return;
  }
  period_.resize(frames);
  const bool idle = advance_to(renderer_.clock_needed_for(frames), &renderer_);
  // Stopped while the period was rendered: none of it goes out.
  if (stop_came()) return;
  // When the engine has gone idle, the run ends where its last step has settled: the device is
  // left holding sound only, so a tone that follows soon joins it without silence in front.
  const std::size_t count = idle ? std::min(frames, renderer_.frames_until_rest()) : frames;
  renderer_.take(period_.data(), count);
  const bool ended = idle && renderer_.frames_until_rest() == 0;
  if (ended) running_ = false;
  const std::int16_t* samples = period_.data();
  for (std::size_t left = count; left > 0;) {
    const snd_pcm_sframes_t written = device_->write(samples, left);
    if (written < 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      fall_back_to_system_clock();
      return;
    }
    samples += written;
    left -= static_cast<std::size_t>(written);
  }
  if (ended) device_->start();
  std::lock_guard<std::mutex> lock(mutex_);
  heard_end_ = HeardEnd{true, !ended, renderer_.clock_of_next_sample(), device_->heard_end()};
}

template <typename Done>
bool SoundOutput::sleep_until(std::unique_lock<std::mutex>& lock,
                              std::optional<Clock::time_point> deadline, Done done) {
  while (!done()) {
    if (deadline && Clock::now() >= *deadline) return false;
    lock.unlock();
    doorbell_.sleep_until(deadline);
    lock.lock();
  }
  return true;
}

bool SoundOutput::wait_for_room(std::size_t frames, std::unique_lock<std::mutex>& lock) {
  const auto interrupted = [&] { return stopping_ || cut_requested_.load() || stop_came(); };
  // Until the device has played what the missing room takes, and a little more: a sound
  // server's clock is read in steps, so waking right on time often finds it short.
  const auto time_of = [&](std::int64_t frames_missing) {
    return std::chrono::nanoseconds(frames_missing * kNanosPerSecond / device_->rate_hz()) +
           kRoomWaitSlack;
  };
  // The last write told when the next period would fit: no need to ask the device before.
  sleep_until(lock, room_expected_at_, interrupted);
  for (;;) {
    if (interrupted()) return false;
    const snd_pcm_sframes_t room = device_->room();
    if (room < 0) {
      fall_back_to_system_clock();
      return false;
    }
    const auto wanted = static_cast<std::int64_t>(frames);
    if (room >= wanted) {
      room_expected_at_ = Clock::now() + time_of(2 * wanted - room);
      return true;
    }
    sleep_until(lock, Clock::now() + time_of(wanted - room), interrupted);
  }
}

// The device failed for good: go on in time without sound, from where the machine is. The lock
// is held.
void SoundOutput::fall_back_to_system_clock() {
  device_.reset();
  heard_end_.known = false;
  InterruptsOff off(hw_);
  run_origin_clock_ = hw_.now;
  run_origin_wall_ = Clock::now();
}

void SoundOutput::step_system_clock() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    sleep_until(lock, Clock::now() + kSystemClockStep,
                [&] { return stopping_ || cut_requested_.load() || stop_came(); });
  }
  if (stop_came()) return;
  const bool idle =
      advance_to(run_origin_clock_ + clocks_in(Clock::now() - run_origin_wall_), nullptr);
  if (idle) running_ = false;
}

// Interrupts are taken one at a time, each followed by after_interrupt() outside the machine's
// lock. The last level and the engine's idleness are read in the same locked step, so an idle
// engine always comes with a silent speaker.
bool SoundOutput::advance_to(std::uint64_t clock, SpeakerRenderer* renderer) {
  for (;;) {
    {
      InterruptsOff off(hw_);
      const bool interrupted = run_speaker_until_interrupt(hw_, clock, renderer);
      follow_speaker();
      if (!interrupted) return !active();
    }
    after_interrupt();
  }
}

void SoundOutput::follow_speaker() {
  if (!kernel_speaker_) return;
  if (speaker_level(hw_) == SpeakerLevel::silent || stop_came()) {
    kernel_speaker_->off();
  } else {
    kernel_speaker_->sound(hw_.pit[2].reload);
  }
}

void SoundOutput::after_interrupt() {
  // Waiters are woken only when what they wait for has come: a request waiting through a long
  // tone is woken once, not at each of its 582 interrupts a second.
  const bool busy = tone_busy(engine_);
  const bool wake = (!busy && (busy_waiters_ > 0 || requests_ > 0)) ||
                    (room_waiters_ > 0 && ring_has_room());
  if (!wake) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.notify_all();
  if (requests_ > 0 && !busy) {
    sleep_until(lock, Clock::now() + kRequestWaitLimit, [&] {
      return requests_ == 0 || stopping_ || cut_requested_.load() || stop_came();
    });
  }
}

}  // namespace tone

#include "tone/sound_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include "platform/exit_guard.h"

namespace tone {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kNanosPerSecond = 1'000'000'000;

// alsa-lib prints its own lines on a failed open unless told otherwise; a machine without a
// sound card is normal here, not an error.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::uint64_t clock_of_sample(std::uint64_t k, unsigned rate_hz) {
  // Whole seconds apart so the product stays far from overflow however long a run lasts.
  const std::uint64_t seconds = k / rate_hz;
  const std::uint64_t rest = k % rate_hz;
  return seconds * kPitClockHz + rest * kPitClockHz / rate_hz;
}

std::uint64_t clocks_in(std::chrono::nanoseconds span) {
  if (span.count() <= 0) return 0;
  // A nanosecond is a sample at a rate of 10^9 a second.
  return clock_of_sample(static_cast<std::uint64_t>(span.count()), kNanosPerSecond);
}

std::int16_t sample_value(SpeakerLevel level) {
  switch (level) {
    case SpeakerLevel::high:
      return kSpeakerAmplitude;
    case SpeakerLevel::low:
      return -kSpeakerAmplitude;
    case SpeakerLevel::silent:
      break;
  }
  return 0;
}

// ALSA's "default" playback device: S16_LE, mono, 48 kHz, a short buffer in short periods.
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

  // Hands frames over, blocking while the buffer is full; starts a stopped device first.
  bool write(const std::int16_t* samples, std::size_t frames) {
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP && snd_pcm_prepare(pcm_) < 0) return false;
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
      if (written < 0) {
        // An underrun or a suspend: start again where we are.
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      samples += written;
      frames -= static_cast<std::size_t>(written);
    }
    return true;
  }

  // What the device still has to play.
  std::chrono::nanoseconds queued() {
    snd_pcm_sframes_t frames = 0;
    if (snd_pcm_delay(pcm_, &frames) < 0 || frames <= 0) return {};
    return std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * kNanosPerSecond / rate_hz_);
  }

  void drop() { snd_pcm_drop(pcm_); }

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
    rate_hz_ = rate;
    period_frames_ = period;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    // Start playing with the first period: a play is heard as soon as it is written.
    return snd_pcm_sw_params_current(pcm_, sw) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm_, sw, period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm_, sw, period) >= 0 && snd_pcm_sw_params(pcm_, sw) >= 0;
  }

  snd_pcm_t* pcm_;
  unsigned rate_hz_ = kSampleRateHz;
  std::size_t period_frames_ = kPeriodFrames;
};

SoundOutput::SoundOutput(PcHardware& hw, ToneEngine& engine)
    : hw_(hw), engine_(engine), device_(Device::open()) {
  has_device_ = device_ != nullptr;
  if (device_) rate_hz_ = device_->rate_hz();
  {
    InterruptsOff off(hw_);
    parked_clock_ = hw_.now;
  }
  parked_ = true;
  parked_wall_ = Clock::now();
  // Signals that ask to end, stop or resize are for the program's thread: the clock's thread
  // starts with them blocked. A fault is handled in the thread it happens in (the terminal is
  // put back from there), on a signal stack of the thread's own.
  const sigset_t program_signals = platform::exit_guard::helper_thread_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &program_signals, &before);
  thread_ = std::thread([this] {
    platform::exit_guard::give_thread_signal_stack();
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
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (device_) {
    device_->drop();
    device_.reset();
  }
}

SoundOutput::Request::Request(SoundOutput& output) : output_(output) {
  std::lock_guard<std::mutex> lock(output_.mutex_);
  ++output_.requests_;
  // Only while idle: a tone started by an earlier request is the thread's to play, not to skip.
  if (output_.parked_ && !output_.active()) output_.catch_up();
}

SoundOutput::Request::~Request() {
  {
    std::lock_guard<std::mutex> lock(output_.mutex_);
    --output_.requests_;
  }
  output_.changed_.notify_all();
}

// The conditions are the engine's state, read again under the lock after each wake-up, so a
// change made just before the wait began is not missed.
void SoundOutput::until_not_busy() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++busy_waiters_;
  changed_.wait(lock, [&] { return !tone_busy(engine_) || stopping_ || !active(); });
  --busy_waiters_;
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
  { std::lock_guard<std::mutex> lock(mutex_); }
  changed_.notify_all();
}

std::chrono::steady_clock::time_point SoundOutput::woke_write_at() const {
  return Clock::time_point(std::chrono::nanoseconds(woke_write_ns_.load()));
}

// The clock stood still while idle; a machine that kept running would be this far on.
void SoundOutput::catch_up() {
  const Clock::time_point now = Clock::now();
  {
    InterruptsOff off(hw_);
    run_until(hw_, hw_.now + clocks_in(now - parked_wall_));
    parked_clock_ = hw_.now;
  }
  parked_wall_ = now;
}

void SoundOutput::park() {
  parked_ = true;
  parked_wall_ = Clock::now();
  InterruptsOff off(hw_);
  parked_clock_ = hw_.now;
}

void SoundOutput::start_run() {
  InterruptsOff off(hw_);
  run_origin_clock_ = hw_.now;
  run_samples_ = 0;
  run_origin_wall_ = Clock::now();
}

void SoundOutput::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!active()) {
      if (draining_) {
        // What the device holds plays out; a tone that starts meanwhile joins it.
        const std::chrono::nanoseconds left = device_->queued();
        changed_.wait_for(lock, left, [&] { return stopping_ || active() || cut_requested_; });
        if (stopping_ || active()) continue;
        draining_ = false;
        lock.unlock();
        if (cut_requested_.exchange(false)) {
          device_->drop();
        } else {
          device_->drain();
        }
        lock.lock();
        continue;
      }
      cut_requested_ = false;
      if (!parked_) {
        park();
        changed_.notify_all();
      }
      changed_.wait(lock, [&] { return stopping_ || active(); });
      continue;
    }
    const bool woke = parked_;
    if (parked_) {
      parked_ = false;
      start_run();
    }
    lock.unlock();
    if (device_) {
      step_device(woke);
    } else {
      step_system_clock();
    }
    lock.lock();
    draining_ = device_ != nullptr && !active();
  }
}

void SoundOutput::step_device(bool woke) {
  period_.resize(device_->period_frames());
  render(period_.data(), period_.size());
  if (cut_requested_.exchange(false)) device_->drop();
  if (!device_->write(period_.data(), period_.size())) {
    fall_back_to_system_clock();
    return;
  }
  if (woke) {
    woke_write_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         Clock::now().time_since_epoch())
                         .count();
  }
}

// The device failed for good: go on in time without sound.
void SoundOutput::fall_back_to_system_clock() {
  device_.reset();
  start_run();
}

void SoundOutput::step_system_clock() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_until(lock, Clock::now() + kSystemClockStep, [&] { return stopping_; });
  }
  cut_requested_ = false;  // nothing is queued ahead of the clock
  advance_to(run_origin_clock_ + clocks_in(Clock::now() - run_origin_wall_));
}

// Interrupts are taken one at a time, each followed by after_interrupt() outside the machine's
// lock; the level is read in the same locked step that reached `clock`.
SpeakerLevel SoundOutput::advance_to(std::uint64_t clock) {
  for (;;) {
    {
      InterruptsOff off(hw_);
      if (!run_until_interrupt(hw_, clock)) return speaker_level(hw_);
    }
    after_interrupt();
  }
}

void SoundOutput::render(std::int16_t* samples, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] =
        sample_value(advance_to(run_origin_clock_ + clock_of_sample(run_samples_, rate_hz_)));
    ++run_samples_;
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
    changed_.wait_for(lock, kRequestWaitLimit, [&] { return requests_ == 0 || stopping_; });
  }
}

}  // namespace tone

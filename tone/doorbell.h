// A wake-up for a thread that sleeps in poll(): ringing is one write to an eventfd, so a signal
// handler may ring it too, which it may not do with a condition variable. The sleeper checks
// what it waits for, sleeps until rung or a deadline, and checks again: a ring that comes
// between the check and the sleep is not lost (the eventfd stays readable until read).
#pragma once

#include <chrono>
#include <optional>

namespace tone {

class Doorbell {
 public:
  using Clock = std::chrono::steady_clock;

  Doorbell();
  ~Doorbell();
  Doorbell(const Doorbell&) = delete;
  Doorbell& operator=(const Doorbell&) = delete;

  // The descriptor ring_fd() takes; -1 when none could be made (then sleeps last at most a few
  // milliseconds, and the sleeper looks again).
  int fd() const { return fd_; }
  void ring() const { ring_fd(fd_); }
  // Async-signal-safe.
  static void ring_fd(int fd);
  // Sleeps until rung or until `deadline` (none: until rung), and forgets the rings it saw.
  void sleep_until(std::optional<Clock::time_point> deadline) const;

 private:
  int fd_;
};

}  // namespace tone

#include "tone/doorbell.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tone {

namespace {

// Without a descriptor a sleeper cannot be woken early: it looks again this often.
constexpr std::chrono::milliseconds kBlindSleep{5};

}  // namespace

Doorbell::Doorbell() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Doorbell::~Doorbell() {
  if (fd_ >= 0) ::close(fd_);
}

void Doorbell::ring_fd(int fd) {
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // A full counter (2^64 - 2 rings unread) cannot happen; EINTR only delays the ring.
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Doorbell::sleep_until(std::optional<Clock::time_point> deadline) const {
  std::optional<Clock::duration> left;
  if (deadline) left = std::max(*deadline - Clock::now(), Clock::duration::zero());
  if (fd_ < 0) left = std::min<Clock::duration>(left.value_or(kBlindSleep), kBlindSleep);
  timespec ts{};
  if (left) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*left).count();
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  pollfd bell{fd_, POLLIN, 0};
  if (::ppoll(&bell, fd_ >= 0 ? 1 : 0, left ? &ts : nullptr, nullptr) > 0) {
    std::uint64_t rings = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &rings, sizeof rings);
  }
}

}  // namespace tone
